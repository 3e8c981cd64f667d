#pragma once
// The event loop: it shows the main window and handles events until the
// window is closed, the session ends, or a termination signal arrives.
class TForm;

// Shows the window and handles events until EndEventLoop is called; closing
// the window calls it.
void RunEventLoop(TForm& mainForm);

// Ends every running event loop, a modal dialog's included. Without a running
// loop it does nothing.
void EndEventLoop();
