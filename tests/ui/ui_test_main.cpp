// Runs the window tests headless: one QApplication and one application object
// for the whole run, as the program has.
#include <QApplication>
#include <gtest/gtest.h>

#include "controls/application.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);
    TApplication application;
    application.SetTitle(QStringLiteral("Kvadrel"));
    return RUN_ALL_TESTS();
}
