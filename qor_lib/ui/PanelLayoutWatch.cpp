#include "ui/PanelLayoutWatch.h"

#include "script/PageScript.h"
#include "script/Variant.h"
#include "ui/UIPanel.h"

#include "platform/webkit/LayoutWatch.h"

#include <QWebFrame>

QOR_SCRIPTABLE_MEMBERS(PanelLayoutWatch, QorScriptableBase)
{
    table.Method(L"changed", &PanelLayoutWatch::changed);
}

void PanelLayoutWatch::InstallInPage(QWebFrame* frame, UIPanel* panel)
{
    CRefPtr<PanelLayoutWatch> watch(new PanelLayoutWatch(panel));
    SetGlobal(frame, L"__qorLayout", QorVariant(watch.Get()));
    frame->evaluateJavaScript(QString::fromLatin1(c_LayoutWatchScript));
}

QorVariant PanelLayoutWatch::changed(MethodArgs&)
{
    if (m_Panel)
        m_Panel->ScheduleLayoutUpdated();
    return QorVariant();
}
