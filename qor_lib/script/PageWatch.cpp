#include "script/PageWatch.h"

#include "script/PageObjectTable.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "script/Scriptable.h"
#include "script/Variant.h"

PageWatch::PageWatch(PageObjectTable& table, const std::wstring& name, QorScriptable* callback)
    : PropertyChangeEventReceiver(true), m_Table(table), m_Name(name), m_Key(LowerCaseScriptName(name)),
      m_Callback(callback)
{
    m_Table.m_Watches.insert(this);
}

PageWatch::~PageWatch()
{
    m_Table.m_Watches.erase(this);
}

void PageWatch::OnChanged(const std::wstring& name)
{
    if (!name.empty() && LowerCaseScriptName(name) != m_Key)
        return;
    // The function may drop this watch; keep what the call needs.
    CRefPtr<QorScriptable> callback = m_Callback;
    const QorVariant argument(m_Name);
    const QorVariant outcome = callback->CallFunctionObject(1, &argument);
    // A change announcement has no caller to throw to: a failed function is shown.
    if (outcome.IsException())
    {
        ScriptErrorInfo error;
        error.message = outcome.GetText();
        DisplayScriptError(error, std::wstring());
    }
}
