#pragma once

#include "runtime/Point.h"
#include "script/MethodArgs.h"
#include "script/Scriptable.h"
#include "script/Variant.h"

#include <functional>

// A native object scripts can reach, with one member of each kind.
class Probe : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(Probe)
public:
    QorVariant get_value() { return m_Value; }
    void put_value(QorVariant& value) { m_Value = value; }
    QorVariant get_broken() { return ThrowOperationFailed(); }
    void put_checked(QorVariant& value)
    {
        if (value.ToDouble() < 0)
            value = ThrowInvalidArgument(0);
        else
            m_Value = value;
    }
    // The kind of the first argument and whether it is true.
    QorVariant kindOf(MethodArgs& args)
    {
        QorVariant arg;
        if (!args.GetArg(0, arg))
            return ThrowRequiredArgMissing(0, arg);
        return QorVariant(std::to_wstring(arg.GetKind()) + (arg.ToBool() ? L" true" : L" false"));
    }
    QorVariant keep(MethodArgs& args)
    {
        args.GetArg(0, m_Kept);
        return QorVariant();
    }
    QorVariant giveBack(MethodArgs&) { return m_Kept; }
    QorVariant nothing(MethodArgs&) { return QorVariant(); }
    QorVariant pointText(MethodArgs& args)
    {
        BasePoint3D<double> point{};
        if (!args.GetArg(0, point))
            return ThrowRequiredArgMissing(0, point);
        return QorVariant(QorVariant(point.x).ToString() + L"," + QorVariant(point.y).ToString() + L"," +
                          QorVariant(point.z).ToString());
    }
    QorVariant ping(MethodArgs&)
    {
        if (m_OnPing)
            m_OnPing();
        return QorVariant(true);
    }

    // Calls the kept function with no arguments.
    QorVariant fire(MethodArgs&)
    {
        QorScriptable* function = m_Kept.ToObject();
        return function ? function->CallFunctionObject(0, nullptr) : QorVariant();
    }
    // Runs a command script with this object as "qor"; its error is thrown on.
    QorVariant run(MethodArgs& args);

    QorVariant m_Value;
    QorVariant m_Kept;
    std::function<void()> m_OnPing;
};
