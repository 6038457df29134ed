#pragma once

#include "script/Scriptable.h"

#include <QString>

#include <memory>
#include <vector>

class PageScriptChannel;

// A page script object (a window, an element, a callback) seen by native code
// as a scriptable object.  The page keeps the object while the wrapper lives;
// once the page is replaced or its frame gone, the wrapper handles nothing.
// The wrapper does not keep the page's channel: native objects holding page
// callbacks never keep the page's table of native objects alive.
class PageObjectWrapper : public QorScriptableBase
{
public:
    PageObjectWrapper(const std::shared_ptr<PageScriptChannel>& channel, double id, bool function);
    ~PageObjectWrapper() override;

    std::shared_ptr<PageScriptChannel> GetChannel() const { return m_Channel.lock(); }
    double GetId() const { return m_Id; }
    // Whether the page that made the object is still there.
    bool IsCurrent() const;

    bool HasProperty(const std::wstring& name) override;
    bool GetProperty(const std::wstring& name, QorVariant& out) override;
    bool PutProperty(const std::wstring& name, QorVariant& value) override;
    // Calls the property's function with no this-object.
    bool CallMethod(const std::wstring& name, size_t argc, const QorVariant* args,
                    QorVariant& result) override;
    QorVariant CallFunctionObject(size_t argc, const QorVariant* args) override;
    bool IsCallable() override { return m_Function; }

    // The names of the object's enumerable properties.
    std::vector<std::wstring> GetPropertyNames() const;

private:
    // The channel while the object's page is current, else null.
    std::shared_ptr<PageScriptChannel> CurrentChannel() const;
    bool Evaluate(const QString& script, QorVariant& out) const;

    std::weak_ptr<PageScriptChannel> m_Channel;
    int m_Generation;
    double m_Id;
    bool m_Function;
};
