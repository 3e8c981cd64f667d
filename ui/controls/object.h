#pragma once
// The root of everything that can raise an event, and the event type itself:
// a handler gets the object that raised the event.
#include <functional>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;
