#include "event_loop.h"

#include <QApplication>

#include "form.h"

void RunEventLoop(TForm& mainForm)
{
    mainForm.onClosed = EndEventLoop;
    mainForm.Show();
    QApplication::exec();
}

void EndEventLoop() { QCoreApplication::exit(0); }
