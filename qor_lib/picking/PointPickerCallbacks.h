#pragma once

// Script-callable objects that let native code sit in a point picker's function lists (bound functions,
// snap functions).  Scripts can see these objects and keep them, so neither holds a plain pointer that
// could outlive its picker or target: each checks a weak handle before every call and does nothing once
// the owner is gone.  Neither keeps its owner alive.  Main thread only.

#include "picking/PointPicker.h"
#include "script/Scriptable.h"
#include "script/Variant.h"

#include <functional>
#include <memory>

// Calls a native function with the picker it was made for.
class TargetFuncWrapper : public QorScriptableBase
{
public:
    TargetFuncWrapper(PointPicker* picker, PointPicker::NativeFunc function);

    bool IsCallable() override { return true; }
    // Calls the function with the picker while the picker lives; always undefined.
    QorVariant CallFunctionObject(size_t argc, const QorVariant* args) override;

private:
    PointPicker* m_Picker;
    std::weak_ptr<void> m_PickerAlive;
    PointPicker::NativeFunc m_Function;
};

// Calls a member function of a native object with the picker passed as the first argument.  The target
// hands out a weak handle to itself (its life token), checked before each call.
template <class T> class PointPickerCallbackThunk : public QorScriptableBase
{
public:
    using Member = void (T::*)(PointPicker*);

    PointPickerCallbackThunk(T* target, std::weak_ptr<void> targetAlive, Member member)
        : m_Target(target), m_TargetAlive(std::move(targetAlive)), m_Member(member)
    {
    }

    bool IsCallable() override { return true; }
    // Nothing unless the first argument is a live point picker and the target still lives; always
    // undefined.
    QorVariant CallFunctionObject(size_t argc, const QorVariant* args) override
    {
        if (argc < 1 || !args[0].IsObject() || !m_Target || !m_Member || m_TargetAlive.expired())
            return {};
        PointPicker* picker = AsPointPicker(args[0].ToObject());
        if (!picker)
            return {};
        // The picker stays alive through the call even when the member lets go of it.
        CRefPtr<PointPicker> hold(picker);
        (m_Target->*m_Member)(picker);
        return {};
    }

private:
    T* m_Target;
    std::weak_ptr<void> m_TargetAlive;
    Member m_Member;
};
