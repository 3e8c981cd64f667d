#pragma once
// The application object: the program's title and icon, and, for as long as
// it lives, the orderly end of the event loop on a termination request.
#include "object.h"
#include "termination_requests.h"

class QIcon;
class QString;

class TApplication : public TObject {
public:
    // Needs the QApplication.
    TApplication();

    // The title names the program on the desktop and captions the error boxes
    // of the event loop. Qt keeps it as the application name.
    void SetTitle(const QString& title);
    void SetIcon(const QIcon& icon);

private:
    TerminationRequests terminationRequests_;
};
