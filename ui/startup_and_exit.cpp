// The window's first and last steps, which the main sequence calls itself
// around the event loop: StartUp sets the window up from the settings file
// and the photo, StoreSettingsAtExit writes the settings back.
#include "main_window.h"

void TMainWindow::StartUp(TObject*)
{
    ApplyStoredSettings();  // each value fires its control's event already
    LoadStartupPhoto();
    ShowPhotoFigures(this);
    // The first recomputation that sees the photo's ratio.
    RecomputeMeasures(this);
}

// Nothing here catches a failed write: the main sequence reports it and ends
// the program with 1.
void TMainWindow::StoreSettingsAtExit(TObject*) { StoreSettings(); }
