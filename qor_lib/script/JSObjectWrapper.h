#pragma once

#include "script/Scriptable.h"

#include <JavaScriptCore/JavaScript.h>

// An engine object (an array, a plain object, a callback function) seen by
// native code as a scriptable object.  The object and the global context it
// came from stay alive while the wrapper lives; the wrapper's last reference
// may go on any thread.
class JSObjectWrapper : public QorScriptableBase
{
public:
    // A wrapper made without a context or object holds neither and handles nothing.
    JSObjectWrapper(JSContextRef context, JSObjectRef object);
    ~JSObjectWrapper() override;

    JSObjectRef GetObject() const { return m_Object; }
    JSGlobalContextRef GetGlobalContext() const { return m_Global; }

    bool HasProperty(const std::wstring& name) override;
    bool GetProperty(const std::wstring& name, QorVariant& out) override;
    bool PutProperty(const std::wstring& name, QorVariant& value) override;
    // Calls the property's function with no this-object.
    bool CallMethod(const std::wstring& name, size_t argc, const QorVariant* args,
                    QorVariant& result) override;
    QorVariant CallFunctionObject(size_t argc, const QorVariant* args) override;
    bool IsCallable() override;

private:
    JSGlobalContextRef m_Global = nullptr;
    JSObjectRef m_Object = nullptr;
};

// A new wrapper (count 0) for an engine object.
JSObjectWrapper* CreateQorScriptableWrapper(JSContextRef context, JSObjectRef object);

// The wrapped engine object when the object is a wrapper, else null.
JSObjectRef IsJSObject(QorScriptable* object);
