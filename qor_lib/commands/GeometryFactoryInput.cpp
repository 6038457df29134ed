#include "commands/GeometryFactoryInput.h"

#include "database/ObjectList.h"
#include "objects/GeomObjectBase.h"
#include "script/CoordinateFrameOM.h"
#include "script/List.h"
#include "script/MethodArgs.h"

#include <cwctype>

namespace
{
// The inputs that hold a plain value, converted from whatever they are given; they accept everything.
template <class T, FactoryInput_Type K> class ValueInput : public GeometryFactoryInputBase
{
public:
    ValueInput() : GeometryFactoryInputBase(K) {}

    QorVariant SetValue(const QorVariant& value) override
    {
        m_Value = Convert(value);
        Accepted();
        return {};
    }

    QorVariant GetValue() override { return HasValue() ? QorVariant(m_Value) : NoValue(); }

private:
    static T Convert(const QorVariant& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return value.ToBool();
        else if constexpr (std::is_same_v<T, double>)
            return value.ToDouble();
        else if constexpr (std::is_same_v<T, int32_t>)
            return value.ToInt32();
        else
            return value.ToString();
    }

    T m_Value{};
};

using BoolInput = ValueInput<bool, FactoryInput_Bool>;
using DoubleInput = ValueInput<double, FactoryInput_Double>;
using IntInput = ValueInput<int32_t, FactoryInput_Int>;
using StringInput = ValueInput<std::wstring, FactoryInput_String>;

// The inputs that hold an object of one class (any script object for points).  Undefined or null clears
// the object and counts as a value; an object of another class, or a value that is no object, is refused
// and the input left as it was.
template <class T, FactoryInput_Type K> class ObjectInputBase : public GeometryFactoryInputBase
{
public:
    ObjectInputBase() : GeometryFactoryInputBase(K) {}

    QorVariant SetValue(const QorVariant& value) override
    {
        if (value.IsUndefined() || (value.IsObject() && !value.ToObject()))
        {
            m_Value.Reset();
        }
        else
        {
            T* object = value.IsObject() ? dynamic_cast<T*>(value.ToObject()) : nullptr;
            if (!object)
                return ThrowInvalidArgument(0);
            m_Value = object;
        }
        Accepted();
        return {};
    }

    QorVariant GetValue() override
    {
        return HasValue() ? QorVariant(static_cast<QorScriptable*>(m_Value.Get())) : NoValue();
    }

private:
    CRefPtr<T> m_Value;
};

constexpr const wchar_t* c_TypeNames[] = {L"point",  L"coordinateframe", L"bool",       L"double", L"int",
                                          L"string", L"object",          L"objectlist", L"list"};
} // namespace

QOR_SCRIPTABLE_MEMBERS(GeometryFactoryInputBase, QorScriptableBase)
{
    using I = GeometryFactoryInputBase;
    table.Getter(L"type", &I::get_type);
    table.Property(L"name", &I::get_name, &I::put_name);
    table.Method(L"setValue", &I::setValue);
    table.Method(L"getValue", &I::getValue);
}

QorVariant GeometryFactoryInputBase::NoValue() const
{
    return ThrowOperationFailed();
}

QorVariant GeometryFactoryInputBase::get_type()
{
    return static_cast<int32_t>(m_Type);
}

QorVariant GeometryFactoryInputBase::get_name()
{
    return m_Name;
}

void GeometryFactoryInputBase::put_name(QorVariant& value)
{
    m_Name = value.ToString();
}

QorVariant GeometryFactoryInputBase::setValue(MethodArgs& args)
{
    QorVariant value;
    if (!args.GetArg(0, value))
        return ThrowRequiredArgMissing(0, value);
    return SetValue(value);
}

QorVariant GeometryFactoryInputBase::getValue(MethodArgs&)
{
    return GetValue();
}

GeometryFactoryInputBase* CreateInput(FactoryInput_Type type)
{
    switch (type)
    {
    case FactoryInput_Point:
        return new ObjectInputBase<QorScriptable, FactoryInput_Point>;
    case FactoryInput_CoordinateFrame:
        return new ObjectInputBase<QorCoordinateFrame, FactoryInput_CoordinateFrame>;
    case FactoryInput_Bool:
        return new BoolInput;
    case FactoryInput_Double:
        return new DoubleInput;
    case FactoryInput_Int:
        return new IntInput;
    case FactoryInput_String:
        return new StringInput;
    case FactoryInput_Object:
        return new ObjectInputBase<GeomObjectBase, FactoryInput_Object>;
    case FactoryInput_ObjectList:
        return new ObjectInputBase<ObjectList, FactoryInput_ObjectList>;
    case FactoryInput_List:
        return new ObjectInputBase<QorList, FactoryInput_List>;
    default:
        return nullptr;
    }
}

const wchar_t* InputTypeToString(FactoryInput_Type type)
{
    if (type < FactoryInput_Point || type > FactoryInput_List)
        return nullptr;
    return c_TypeNames[type - 1];
}

FactoryInput_Type InputTypeFromString(const std::wstring& text)
{
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    for (int32_t type = FactoryInput_Point; type <= FactoryInput_List; ++type)
        if (lower == c_TypeNames[type - 1])
            return static_cast<FactoryInput_Type>(type);
    return FactoryInput_None;
}
