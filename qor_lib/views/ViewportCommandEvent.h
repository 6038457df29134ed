#pragma once

// A request for an interactive navigation, posted to a viewport so that it starts from the event loop
// after the script call that asked for it has returned (the view-controls overlay's buttons).

#include "views/Viewport.h"

#include <QEvent>

// The event type, registered with the toolkit on first use.
QEvent::Type GetViewportCommandEventType();

class ViewportCommandEvent : public QEvent
{
public:
    explicit ViewportCommandEvent(ViewportCommand_Type command)
        : QEvent(GetViewportCommandEventType()), m_Command(command)
    {
    }
    ViewportCommand_Type GetCommand() const { return m_Command; }

private:
    ViewportCommand_Type m_Command;
};
