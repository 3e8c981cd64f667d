// The small commands: the ratio lock, the usage text, the web log and the
// mat's colour.
#include <QUrl>

#include "controls/platform_seams.h"
#include "passepartout.h"

void TForm1::LockClick(TObject*)
{
    // While locked, the opening height follows the photo and is not typed.
    BHeight->SetEnabled(!Lock->Checked());
    BtnSetPanelClick(this);
}

void TForm1::Button1Click(TObject*) { Memo1->SetVisible(!Memo1->Visible()); }

// "Bloggen" opens the web log; whether the desktop manages is not checked.
void TForm1::Label1Click(TObject*) { Seams().openUrl(QUrl(QString::fromLatin1(kWebLogAddress))); }

// A click on the mat picks its colour. Nothing else changes.
void TForm1::Panel1Click(TObject*)
{
    if (ColorDialog1->Execute())
        Panel1->SetColor(ColorDialog1->Color);
}
