// The window's first and last steps, which the main sequence calls itself
// around the event loop: FormCreate sets the window up from the settings file
// and the photo, FormDestroy writes the settings back.
#include "passepartout.h"

void TForm1::FormCreate(TObject*)
{
    ApplyStoredSettings();  // each value fires its control's event already
    LoadStartupPhoto();
    UpdateFields(this);
    // The first recomputation that sees the photo's ratio.
    BtnSetPanelClick(this);
}

// Nothing here catches a failed write: the main sequence reports it and ends
// the program with 1.
void TForm1::FormDestroy(TObject*) { StoreSettings(); }
