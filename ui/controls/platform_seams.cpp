#include "platform_seams.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>

#include "dialogs.h"
#include "error_reports.h"
#include "popup_menu.h"

namespace {

void ShowErrorBox(const QString& caption, const QString& text, bool ownedByWindow)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    ownedByWindow ? QApplication::activeWindow() : nullptr);
    box.exec();
}

// "jpeg|*.jpg|bitmap|*.bmp" becomes Qt's "jpeg (*.jpg)" entries; the dialog
// shows only the descriptions, as the filter text asks.
QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        result << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return result;
}

// Qt's dialogs keep their memory in the user's QtProject settings, which every
// Qt program shares: the file dialog its history, last folder and view, the
// colour dialog its custom colours (read when it is first used, written back
// whenever a dialog goes after they changed). This program writes no file but
// Kvadrel.ini, and its dialogs remember only until it ends, so Qt's settings
// are sent where nothing can be read from or written to (below a file, not a
// folder) before the first dialog. Qt then keeps the custom colours in memory
// for the run, starting without any. The platform's own dialogs are not used:
// they keep memories of their own (recent files, colours) outside Qt's reach.
void KeepDialogMemoryInTheRun()
{
    static const bool done = [] {
        const QString nowhere = QStringLiteral("/dev/null/kvadrel-keeps-no-qt-settings");
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(format, scope, nowhere);
        }
        return true;
    }();
    (void)done;
}

bool RunOpenDialog(TOpenDialog& dialog)
{
    KeepDialogMemoryInTheRun();
    QFileDialog box(QApplication::activeWindow());
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setNameFilters(QtNameFilters(dialog.Filter));
    if (!dialog.FileName.isEmpty())
        box.selectFile(dialog.FileName);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    const QString chosen = box.selectedFiles().constFirst();
    if (chosen.toLocal8Bit().size() > TOpenDialog::kMaxPathBytes)
        return false;
    dialog.FileName = chosen;
    return true;
}

bool RunColorDialog(TColorDialog& dialog)
{
    KeepDialogMemoryInTheRun();
    QColorDialog box(QApplication::activeWindow());
    box.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.Color.isValid())
        box.setCurrentColor(dialog.Color);
    if (box.exec() != QDialog::Accepted)
        return false;
    dialog.Color = box.selectedColor();
    return true;
}

bool RunSaveDialog(TSaveDialog& dialog)
{
    KeepDialogMemoryInTheRun();
    QFileDialog box(QApplication::activeWindow(), dialog.Title);
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setNameFilters(QtNameFilters(dialog.Filter));
    // Added before the dialog asks whether to replace a file, so that it asks
    // about the file that will be written.
    box.setDefaultSuffix(dialog.DefaultExt);
    if (!dialog.FileName.isEmpty())
        box.selectFile(dialog.FileName);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.FileName = box.selectedFiles().constFirst();
    return true;
}

void RunPrintPreviewDialog(TPrintPreviewDialog& dialog, QPrinter& printer)
{
    QPrintPreviewDialog box(&printer, QApplication::activeWindow());
    QObject::connect(&box, &QPrintPreviewDialog::paintRequested, &box, [&dialog](QPrinter* target) {
        Guard([&] {
            if (dialog.OnPaintRequest)
                dialog.OnPaintRequest(*target);
        });
    });
    box.exec();
}

int RunPopupMenu(const TPopupMenu& menu, QPoint screenPosition)
{
    QMenu box(QApplication::activeWindow());
    for (const TMenuItem& item : menu.Items) {
        QAction* action = box.addAction(item.caption);
        // Shown beside the caption; the window's own shortcut runs the key.
        action->setShortcut(item.shortCut);
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    const QAction* chosen = box.exec(screenPosition);
    return chosen ? static_cast<int>(box.actions().indexOf(chosen)) : -1;
}

void OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace

TPlatformSeams RealSeams()
{
    return {ShowErrorBox, RunOpenDialog, RunColorDialog, RunSaveDialog, RunPrintPreviewDialog, RunPopupMenu, OpenUrl};
}

TPlatformSeams& Seams()
{
    static TPlatformSeams seams = RealSeams();
    return seams;
}
