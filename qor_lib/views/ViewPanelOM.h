#pragma once

// The script object of a view panel.  It holds a guarded pointer: scripts may keep it after the panel is
// gone, and every member then does nothing (getters answer undefined, getViewport null).

#include "script/Scriptable.h"

#include <QPointer>

class QorVariant;
class MethodArgs;
class ViewPanel;

class ViewPanelOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ViewPanelOM)

public:
    explicit ViewPanelOM(ViewPanel* panel);

    // Null once the panel is gone.
    ViewPanel* GetViewPanel() const;

    QorVariant get_mode();
    void put_mode(QorVariant& value);
    QorVariant get_hideViewControls();
    void put_hideViewControls(QorVariant& value);
    QorVariant reverseView(MethodArgs& args);
    QorVariant setSize(MethodArgs& args);
    QorVariant getViewport(MethodArgs& args);

private:
    QPointer<ViewPanel> m_Panel;
};
