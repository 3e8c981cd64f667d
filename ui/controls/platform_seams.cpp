#include "platform_seams.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

#include "dialogs.h"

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

bool RunOpenDialog(TOpenDialog& dialog)
{
    QFileDialog box(QApplication::activeWindow());
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setOption(QFileDialog::DontConfirmOverwrite);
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
    static bool firstUse = true;
    if (firstUse) {
        // Qt remembers custom colours from earlier runs; each run starts without any.
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, QColor(Qt::white));
        firstUse = false;
    }
    QColorDialog box(QApplication::activeWindow());
    if (dialog.Color.isValid())
        box.setCurrentColor(dialog.Color);
    if (box.exec() != QDialog::Accepted)
        return false;
    dialog.Color = box.selectedColor();
    return true;
}

void OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace

PlatformSeams RealSeams() { return {ShowErrorBox, RunOpenDialog, RunColorDialog, OpenUrl}; }

PlatformSeams& Seams()
{
    static PlatformSeams seams = RealSeams();
    return seams;
}
