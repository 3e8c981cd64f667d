#pragma once
// The services that a person answers or that leave the program: the error box,
// the dialogs, the popup menu and the shell's "open". The window reaches them
// only through here, so tests can answer them without a person.
#include <QColor>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <functional>

class QPrinter;
class TOpenDialog;
class TColorDialog;
class TSaveDialog;
class TPrintPreviewDialog;
class TPopupMenu;

struct TPlatformSeams {
    // A modal box with a stop icon and an OK button; owned by the active window,
    // or by none for the report that ends the program.
    std::function<void(const QString& caption, const QString& text, bool ownedByWindow)> errorBox;
    // Each returns true when the user confirmed, having filled in the dialog's result.
    std::function<bool(TOpenDialog& dialog)> openDialog;
    std::function<bool(TColorDialog& dialog)> colorDialog;
    std::function<bool(TSaveDialog& dialog)> saveDialog;
    // Shows the pages that dialog.OnPaintRequest paints on the printer, and
    // prints them if the user asks.
    std::function<void(TPrintPreviewDialog& dialog, QPrinter& printer)> printPreviewDialog;
    // The index of the item chosen, or -1 when the menu was dismissed.
    std::function<int(const TPopupMenu& menu, QPoint screenPosition)> popupMenu;
    // Hands an address to the desktop; the result is not used.
    std::function<void(const QUrl& url)> openUrl;
};

// The seams in use; they start as the real services.
TPlatformSeams& Seams();

// The real services, for restoring after a test.
TPlatformSeams RealSeams();
