#pragma once

#include "script/PropertyChange.h"
#include "script/RefCounted.h"

#include <string>

class PageObjectTable;
class QorScriptable;

// A page function subscribed with watch(object, name, function) to the
// changes of one property of a native object.  It is owned by the object's
// change source, so it goes with the object; the page's table drops it when
// the page goes.  It holds the function only, never the object, so a watch
// keeps nothing alive beyond the page.
class PageWatch : public PropertyChangeEventReceiver
{
public:
    PageWatch(PageObjectTable& table, const std::wstring& name, QorScriptable* callback);
    ~PageWatch() override;

    // Calls the function with the property's name when that property (or any,
    // for an empty name) changed.
    void OnChanged(const std::wstring& name) override;

private:
    PageObjectTable& m_Table;
    std::wstring m_Name;
    std::wstring m_Key;
    CRefPtr<QorScriptable> m_Callback;
};
