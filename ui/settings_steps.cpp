// What the window reads from the settings file as it starts and writes back
// as it ends.
#include "passepartout.h"
#include "settings_file.h"

namespace {

QString FromFile(const std::string& bytes) { return QString::fromLocal8Bit(bytes.c_str()); }
std::string ToFile(const QString& text) { return text.toLocal8Bit().toStdString(); }

void SetStoredText(TForm1& form, TEdit& field, const std::string& bytes)
{
    const QString shown = FromFile(bytes);
    form.storedTexts[&field] = {bytes, shown};
    field.SetText(shown);
}

// A text that did not change since it was read goes back as it was read, so
// that a run the user did not touch it in never alters it.
std::string TextToStore(const TForm1& form, const TEdit& field)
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
void TForm1::ApplyStoredSettings()
{
    TForm1& form = *this;
    const TSettingsFile settings(settingsPlace_.pathToRead());
    form.SetTop(settings.ReadInteger("Form", "top", 100));
    form.SetLeft(settings.ReadInteger("Form", "venstre", 380));
    form.SetWidth(settings.ReadInteger("Form", "bredde", 720));
    form.SetHeight(settings.ReadInteger("Form", "højde", 630));
    SetStoredText(form, *form.PpWidth, settings.ReadString("Pap", "bredde", "400"));
    SetStoredText(form, *form.PpHeight, settings.ReadString("Pap", "højde", "400"));
    SetStoredText(form, *form.BWidth, settings.ReadString("Udskæring", "bredde", "280"));
    SetStoredText(form, *form.BHeight, settings.ReadString("Udskæring", "højde", "280"));
    form.Lock->SetChecked(settings.ReadBool("Indstilling", "lås forhold", true));
    state.photoFile = settings.ReadString("Foto", "billedfil", "");
}

// The ten values go into the file together, in this order, in one rewrite:
// two copies of the program that end at once leave the values of one of
// them, never a mix. A failure leaves the file as it was.
void TForm1::StoreSettings() const
{
    const TForm1& form = *this;
    TSettingsFile settings(settingsPlace_.pathToWrite());
    settings.WriteString("Pap", "bredde", TextToStore(form, *form.PpWidth));
    settings.WriteString("Pap", "højde", TextToStore(form, *form.PpHeight));
    settings.WriteString("Udskæring", "bredde", TextToStore(form, *form.BWidth));
    settings.WriteString("Udskæring", "højde", TextToStore(form, *form.BHeight));
    settings.WriteString("Foto", "billedfil", state.photoFile);
    settings.WriteBool("Indstilling", "lås forhold", form.Lock->Checked());
    settings.WriteInteger("Form", "højde", form.Height());
    settings.WriteInteger("Form", "bredde", form.Width());
    settings.WriteInteger("Form", "top", form.Top());
    settings.WriteInteger("Form", "venstre", form.Left());
    settings.UpdateFile();
}
