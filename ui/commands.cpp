// The small commands: the ratio lock, the usage text, the web log and the
// mat's colour.
#include <QUrl>

#include "controls/platform_seams.h"
#include "main_window.h"

void TMainWindow::ToggleRatioLock(TObject*)
{
    // While locked, the opening height follows the photo and is not typed.
    openingHeightEdit->SetEnabled(!lockRatioCheck->Checked());
    RecomputeMeasures(this);
}

void TMainWindow::ToggleUsageText(TObject*) { usageMemo->SetVisible(!usageMemo->Visible()); }

// "Bloggen" opens the web log; whether the desktop manages is not checked.
void TMainWindow::OpenWebLog(TObject*) { Seams().openUrl(QUrl(QString::fromLatin1(kWebLogAddress))); }

// A click on the mat picks its colour. Nothing else changes.
void TMainWindow::PickMatColour(TObject*)
{
    if (matColourDialog->Execute())
        matPanel->SetColor(matColourDialog->Color);
}
