/*
 * Puts a native object into a frame's page and runs a script there that reports layout changes
 * through it to a callback.
 */
#include "script/PageLayoutWatch.h"

#include "script/PageScript.h"
#include "script/Scriptable.h"
#include "script/Variant.h"

#include "platform/webkit/LayoutWatch.h"

#include <QWebFrame>

// The page's script holds it and calls changed().
class PageLayoutWatch : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(PageLayoutWatch)
public:
    explicit PageLayoutWatch(std::function<void()> changed) : m_Changed(std::move(changed)) {}

    QorVariant changed(MethodArgs&)
    {
        // An empty std::function would throw when called.
        if (m_Changed)
            m_Changed();
        return QorVariant();
    }

private:
    std::function<void()> m_Changed;
};

QOR_SCRIPTABLE_MEMBERS(PageLayoutWatch, QorScriptableBase)
{
    table.Method(L"changed", &PageLayoutWatch::changed);
}

void InstallPageLayoutWatch(QWebFrame* frame, std::function<void()> changed)
{
    if (!frame)
        return;
    // This reference holds the new object until the page has it. The global is set before the
    // script runs, so the object is already there.
    CRefPtr<PageLayoutWatch> watch(new PageLayoutWatch(std::move(changed)));
    SetGlobal(frame, L"__qorLayout", QorVariant(watch.Get()));
    frame->evaluateJavaScript(QString::fromLatin1(c_LayoutWatchScript));
}
