// The yardstick of the start-up benchmark: a Qt Widgets window of Kvadrel's
// size with 20 labels and 20 line edits, set up the plainest way and shown.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(720, 630);
    for (int i = 0; i < 20; ++i) {
        const int left = 30 + (i % 2) * 320;
        const int top = 20 + (i / 2) * 28;
        auto* label = new QLabel(QStringLiteral("Felt %1:").arg(i + 1), &window);
        label->move(left, top + 4);
        auto* edit = new QLineEdit(QString::number(100 + i), &window);
        edit->setGeometry(left + 90, top, 60, 21);
    }
    window.show();
    return application.exec();
}
