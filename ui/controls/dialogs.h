#pragma once
// The window's standard dialogs. Execute() runs them modally through the
// platform seams and, where the user confirms or cancels, returns whether the
// user confirmed. A dialog has no widget of its own between uses; it belongs
// to its owner, the window, and goes with it.
#include <QColor>
#include <QMarginsF>
#include <QString>
#include <functional>

#include "component.h"

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(QObject* owner) : TComponent(owner) {}

    // Pairs of description and pattern, "|"-separated: "jpeg|*.jpg".
    QString Filter;
    // Offered when the dialog opens; the confirmed full path afterwards.
    QString FileName;
    // Longer confirmed paths count as cancelled: the settings file could not
    // hold them whole.
    static constexpr int kMaxPathBytes = 2047;

    bool Execute();
};

class TColorDialog : public TComponent {
public:
    explicit TColorDialog(QObject* owner) : TComponent(owner) {}

    // Invalid until a colour has been confirmed: the first time, the dialog
    // opens with no colour chosen in advance.
    QColor Color;

    bool Execute();
};

class TSaveDialog : public TComponent {
public:
    explicit TSaveDialog(QObject* owner) : TComponent(owner) {}

    QString Title;
    // Pairs of description and pattern, as TOpenDialog's.
    QString Filter;
    // Offered when the dialog opens, a full path that names the folder too;
    // the confirmed full path afterwards.
    QString FileName;
    // What the dialog adds to a name typed without an extension.
    QString DefaultExt;

    bool Execute();
};

class QPrinter;

// The preview of a printout on the system's printers, from which the user
// prints or goes back.
class TPrintPreviewDialog : public TComponent {
public:
    explicit TPrintPreviewDialog(QObject* owner) : TComponent(owner) {}

    // The least margins of every page, in millimetres; a printer that needs
    // more keeps its own.
    QMarginsF Margins{10, 10, 10, 10};

    // Paints every page on the printer: for the preview, and again for the
    // printout. Runs through the one guard.
    std::function<void(QPrinter& printer)> OnPaintRequest;

    // On a printer of the system's, or a PDF printer when it has none: A4
    // then, portrait either way, with Margins applied.
    void Execute();
};
