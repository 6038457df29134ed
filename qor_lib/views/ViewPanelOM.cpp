#include "views/ViewPanelOM.h"

#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "views/ViewLinks.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"
#include "views/ViewportOM.h"

#include <QString>

namespace
{
// The viewport a tab name stands for: either side of an ortho view, or "3d".
Viewport* ViewportByName(const ViewPanel& panel, const std::wstring& name, bool with3D)
{
    const QString text = QString::fromStdWString(name);
    auto is = [&](const char* word) { return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    if (is("top") || is("bottom"))
        return panel.GetTopViewport();
    if (is("front") || is("back"))
        return panel.GetFrontViewport();
    if (is("right") || is("left"))
        return panel.GetRightViewport();
    if (with3D && is("3d"))
        return panel.Get3DViewport();
    return nullptr;
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(ViewPanelOM, QorScriptableBase)
{
    table.Property(L"mode", &ViewPanelOM::get_mode, &ViewPanelOM::put_mode);
    table.Property(L"hideViewControls", &ViewPanelOM::get_hideViewControls, &ViewPanelOM::put_hideViewControls);
    table.Method(L"reverseView", &ViewPanelOM::reverseView);
    table.Method(L"setSize", &ViewPanelOM::setSize);
    table.Method(L"getViewport", &ViewPanelOM::getViewport);
}

ViewPanelOM::ViewPanelOM(ViewPanel* panel) : m_Panel(panel)
{
}

ViewPanel* ViewPanelOM::GetViewPanel() const
{
    return m_Panel.data();
}

QorVariant ViewPanelOM::get_mode()
{
    if (!m_Panel)
        return {};
    const wchar_t* name = ViewPanel::UnparseViewMode(m_Panel->GetViewMode());
    return name ? QorVariant(name) : QorVariant();
}

void ViewPanelOM::put_mode(QorVariant& value)
{
    if (!m_Panel)
        return;
    const ViewPanel::ViewMode mode = ViewPanel::ParseViewMode(value.ToString());
    if (mode == ViewPanel::ViewMode_None)
        value = ThrowInvalidArgument();
    else
        m_Panel->SetViewMode(mode);
}

QorVariant ViewPanelOM::get_hideViewControls()
{
    return m_Panel ? QorVariant(m_Panel->GetHideViewControls()) : QorVariant();
}

void ViewPanelOM::put_hideViewControls(QorVariant& value)
{
    if (m_Panel)
        m_Panel->SetHideViewControls(value.ToBool());
}

QorVariant ViewPanelOM::reverseView(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissing(0, name);
    if (m_Panel)
        if (Viewport* viewport = ViewportByName(*m_Panel, name, false))
            viewport->SetReversed(!viewport->IsReversed());
    return {};
}

QorVariant ViewPanelOM::setSize(MethodArgs& args)
{
    int width = 0, height = 0;
    if (!args.GetArg(0, width))
        return ThrowRequiredArgMissing(0, width);
    if (!args.GetArg(1, height))
        return ThrowRequiredArgMissing(1, height);
    if (!m_Panel)
        return {};
    const ViewLinks& links = GetViewLinks();
    QWidget* parent = m_Panel->parentWidget();
    if ((width <= 0 || height <= 0) && parent && links.layOutPanelWindow && links.layOutPanelWindow(parent))
        return {};
    m_Panel->resize(width, height);
    return {};
}

QorVariant ViewPanelOM::getViewport(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissing(0, name);
    Viewport* viewport = m_Panel ? ViewportByName(*m_Panel, name, true) : nullptr;
    return QorVariant(static_cast<QorScriptable*>(viewport ? viewport->GetScriptObject() : nullptr));
}
