/*
 * Runs Qt's event loop until the main window closes or EndEventLoop is called.
 */
#include "event_loop.h"

#include <QApplication>

#include "form.h"

void RunEventLoop(TForm& mainForm)
{
    mainForm.OnClosed = EndEventLoop;
    mainForm.Show();
    QApplication::exec();
}

void EndEventLoop() { QCoreApplication::exit(0); }
