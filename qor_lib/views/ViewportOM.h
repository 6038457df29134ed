#pragma once

// The script object of one viewport.  It holds a guarded pointer: scripts may keep it after the viewport is
// gone, and every member then answers as for no viewport.

#include "script/Scriptable.h"

#include <QPointer>

class Viewport;
class QorVariant;

class ViewportOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ViewportOM)

public:
    explicit ViewportOM(Viewport* viewport);

    // Null once the viewport is gone.
    Viewport* GetViewport() const;

    // Announces "projection" and then "fieldOfViewAngle" to the property-change listeners.
    void ProjectionChanged();

    // The viewport's name; "" when it is gone.
    QorVariant get_name();

private:
    QPointer<Viewport> m_Viewport;
};
