// What the window reads from the settings file as it starts and writes back
// as it ends.
#include "number_text.h"
#include "passepartout.h"
#include "settings_file.h"
#include "settings_location.h"

namespace {

QString FromFile(const std::string& bytes) { return QString::fromLocal8Bit(bytes.c_str()); }
std::string ToFile(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

// Each value takes effect as soon as it is read: a field whose text changes
// recomputes, and a lock that changes runs its click, before the next read.
void TForm1::FormCreate(TObject*)
{
    {
        const TSettingsFile settings(SettingsFilePath());
        SetTop(settings.ReadInteger("Form", "top", 100));
        SetLeft(settings.ReadInteger("Form", "venstre", 380));
        SetWidth(settings.ReadInteger("Form", "bredde", 720));
        SetHeight(settings.ReadInteger("Form", "højde", 630));
        PpWidth->SetText(FromFile(settings.ReadString("Pap", "bredde", "400")));
        PpHeight->SetText(FromFile(settings.ReadString("Pap", "højde", "400")));
        BWidth->SetText(FromFile(settings.ReadString("Udskæring", "bredde", "280")));
        BHeight->SetText(FromFile(settings.ReadString("Udskæring", "højde", "280")));
        Lock->SetChecked(settings.ReadBool("Indstilling", "lås forhold", true));
        BilledFil = settings.ReadString("Foto", "billedfil", "");
    }
    LoadStartupPhoto(*Image1);
    UpdateFields(this);
    BtnSetPanelClick(this);
}

// A write that fails raises an error that nothing here catches: the writes
// after it are skipped and the program ends with the application error report.
void TForm1::FormDestroy(TObject*)
{
    TSettingsFile settings(SettingsFilePathToWrite());
    settings.WriteString("Pap", "bredde", ToFile(PpWidth->Text()));
    settings.WriteString("Pap", "højde", ToFile(PpHeight->Text()));
    settings.WriteString("Udskæring", "bredde", ToFile(BWidth->Text()));
    settings.WriteString("Udskæring", "højde", ToFile(BHeight->Text()));
    settings.WriteString("Foto", "billedfil", BilledFil);
    settings.WriteBool("Indstilling", "lås forhold", Lock->Checked());
    settings.WriteInteger("Form", "højde", Height());
    settings.WriteInteger("Form", "bredde", Width());
    settings.WriteInteger("Form", "top", Top());
    settings.WriteInteger("Form", "venstre", Left());
}
