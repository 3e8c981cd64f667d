#include "application.h"

#include <QApplication>

#include "event_loop.h"

TApplication::TApplication()
    : terminationRequests_([this] {
          if (OnTerminationRequest)
              OnTerminationRequest();
          else
              EndEventLoop();
      })
{
    // The loop ends when the main window is closed, not when the last window
    // of any kind goes.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::SetTitle(const QString& title) { QCoreApplication::setApplicationName(title); }
