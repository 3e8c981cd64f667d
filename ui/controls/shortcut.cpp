#include "shortcut.h"

#include <QShortcut>
#include <QWidget>

#include "error_reports.h"

TShortcut::TShortcut(QWidget* window, const QKeySequence& keys) : TComponent(window), keys_(keys)
{
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    // Tied to this object: once it goes, the key does nothing.
    QObject::connect(shortcut, &QShortcut::activated, this, [this] {
        Guard([this] {
            if (OnExecute)
                OnExecute(this);
        });
    });
}
