#pragma once
// A part of the window that the program names: a control or a dialog. It
// belongs to a Qt object and goes with it, through Qt's parent tree: a control
// with its own widget, a dialog with the window. So each has one owner, and
// the window's class holds plain pointers to them.
#include <QObject>

#include "object.h"

class TComponent : public QObject, public TObject {
public:
    explicit TComponent(QObject* owner) : QObject(owner) {}
};
