#pragma once
// The application object: the program's title, and, for as long as it lives,
// the requests from outside to end the program. The icon is the main
// window's (TForm::SetIcon).
#include <functional>

#include "object.h"
#include "termination_requests.h"

class QString;

class TApplication : public TObject {
public:
    // Needs the QApplication.
    TApplication();

    // The title names the program on the desktop and captions the error boxes
    // of the event loop. Qt keeps it as the application name.
    void SetTitle(const QString& title);

    // What a termination request (a termination signal, the end of the
    // session) does; it runs inside the request's own handler. Unless set,
    // it ends the event loop as closing the main window does.
    std::function<void()> OnTerminationRequest;

private:
    TTerminationRequests terminationRequests_;
};
