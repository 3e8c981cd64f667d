// What the window reads from the settings file as it starts and writes back
// as it ends.
#include "main_window.h"
#include "settings_file.h"

namespace {

QString FromFile(const std::string& bytes) { return QString::fromLocal8Bit(bytes.c_str()); }
std::string ToFile(const QString& text) { return text.toLocal8Bit().toStdString(); }

void SetStoredText(TMainWindow& form, TEdit& field, const std::string& bytes)
{
    const QString shown = FromFile(bytes);
    form.storedTexts[&field] = {bytes, shown};
    field.SetText(shown);
}

// A text that did not change since it was read goes back as it was read, so
// that a run the user did not touch it in never alters it.
std::string TextToStore(const TMainWindow& form, const TEdit& field)
{
    const QString text = field.Text();
    const auto stored = form.storedTexts.find(&field);
    if (stored != form.storedTexts.end() && stored->second.shown == text)
        return stored->second.bytes;
    return ToFile(text);
}

}  // namespace

// One read of the file; each value takes effect as soon as it is read: a
// field whose text changes recomputes, and a lock that changes runs its
// click, before the next value.
void TMainWindow::ApplyStoredSettings()
{
    const TSettingsFile settings(settingsPlace_.pathToRead());
    SetTop(settings.ReadInteger("Form", "top", 100));
    SetLeft(settings.ReadInteger("Form", "venstre", 380));
    SetWidth(settings.ReadInteger("Form", "bredde", 720));
    SetHeight(settings.ReadInteger("Form", "højde", 630));
    SetStoredText(*this, *matWidthEdit, settings.ReadString("Pap", "bredde", "400"));
    SetStoredText(*this, *matHeightEdit, settings.ReadString("Pap", "højde", "400"));
    SetStoredText(*this, *openingWidthEdit, settings.ReadString("Udskæring", "bredde", "280"));
    SetStoredText(*this, *openingHeightEdit, settings.ReadString("Udskæring", "højde", "280"));
    lockRatioCheck->SetChecked(settings.ReadBool("Indstilling", "lås forhold", true));
    state.photoFile = settings.ReadString("Foto", "billedfil", "");
}

// The ten values go into the file together, in this order, in one rewrite:
// two copies of the program that end at once leave the values of one of
// them, never a mix. A failure leaves the file as it was.
void TMainWindow::StoreSettings() const
{
    TSettingsFile settings(settingsPlace_.pathToWrite());
    settings.WriteString("Pap", "bredde", TextToStore(*this, *matWidthEdit));
    settings.WriteString("Pap", "højde", TextToStore(*this, *matHeightEdit));
    settings.WriteString("Udskæring", "bredde", TextToStore(*this, *openingWidthEdit));
    settings.WriteString("Udskæring", "højde", TextToStore(*this, *openingHeightEdit));
    settings.WriteString("Foto", "billedfil", state.photoFile);
    settings.WriteBool("Indstilling", "lås forhold", lockRatioCheck->Checked());
    settings.WriteInteger("Form", "højde", Height());
    settings.WriteInteger("Form", "bredde", Width());
    settings.WriteInteger("Form", "top", Top());
    settings.WriteInteger("Form", "venstre", Left());
    settings.UpdateFile();
}
