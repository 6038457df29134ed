#pragma once

// What a panel's page calls when its layout may have changed (see
// platform/webkit/LayoutWatch.h); the panel then checks its measured sizes.

#include "script/Scriptable.h"

#include <QPointer>

class QWebFrame;
class UIPanel;

class PanelLayoutWatch : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(PanelLayoutWatch)
public:
    // Gives the frame's new page its watch, reporting to the panel.
    static void InstallInPage(QWebFrame* frame, UIPanel* panel);

    QorVariant changed(MethodArgs& args);

private:
    explicit PanelLayoutWatch(UIPanel* panel) : m_Panel(panel) {}

    QPointer<UIPanel> m_Panel;
};
