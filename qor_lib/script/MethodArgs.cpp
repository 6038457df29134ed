/*
 * Converts the arguments of a script call to native types and builds the error variants that
 * script members return. A member calls GetArg with a variable of the type it wants and, on false,
 * passes the same variable to ThrowRequiredArgMissing, so that overloading picks both the
 * conversion and the type word of the message.
 */
#include "script/MethodArgs.h"

#include "script/CoordinateFrameOM.h"
#include "script/PointOM.h"
#include "script/Variant.h"

bool MethodArgs::GetArg(size_t index, bool& out) const
{
    if (index >= m_Count)
        return false;
    out = m_Args[index].ToBool();
    return true;
}

bool MethodArgs::GetArg(size_t index, double& out) const
{
    if (index >= m_Count)
        return false;
    out = m_Args[index].ToDouble();
    return true;
}

bool MethodArgs::GetArg(size_t index, int& out) const
{
    if (index >= m_Count)
        return false;
    out = m_Args[index].ToInt32();
    return true;
}

bool MethodArgs::GetArg(size_t index, unsigned int& out) const
{
    if (index >= m_Count)
        return false;
    // The value goes through a signed 32-bit integer, so an argument of -1 arrives as 4294967295.
    out = static_cast<unsigned int>(m_Args[index].ToInt32());
    return true;
}

bool MethodArgs::GetArg(size_t index, std::wstring& out) const
{
    if (index >= m_Count)
        return false;
    out = m_Args[index].ToString();
    return true;
}

bool MethodArgs::GetArg(size_t index, QorScriptable*& out) const
{
    if (index >= m_Count)
        return false;
    // For an argument that holds no object, out is set to null before false is returned; only a
    // missing argument leaves it as it was.
    out = m_Args[index].ToObject();
    return out != nullptr;
}

bool MethodArgs::GetArg(size_t index, QorVariant& out) const
{
    if (index >= m_Count)
        return false;
    // Nothing is converted, so an argument that is present succeeds whatever its kind, null
    // included.
    out = m_Args[index];
    return true;
}

bool MethodArgs::GetArg(size_t index, BasePoint3D<double>& out) const
{
    // Numbers, strings and other plain values are turned away here; whether an object is
    // point-like is left to PointFromInterface.
    if (index >= m_Count || !m_Args[index].IsObject())
        return false;
    return PointFromInterface(out, m_Args[index].ToObject());
}

bool MethodArgs::GetArg(size_t index, BaseParamPlane<double>& out) const
{
    if (index >= m_Count || !m_Args[index].IsObject())
        return false;
    return PlaneFromCoordinateFrame(out, m_Args[index].ToObject());
}

namespace
{

QorVariant MakeException(const std::wstring& text)
{
    // The error is an ordinary return value: callers must hand it back, since nothing unwinds the
    // C++ stack.
    QorVariant error;
    error.Exception(text);
    return error;
}

} // namespace

QorVariant ThrowInvalidIndex(int index, size_t length)
{
    return MakeException(L"Invalid index: " + std::to_wstring(index) + L"   length = " +
                         std::to_wstring(length));
}

QorVariant ThrowInvalidArgument(int index)
{
    // Widened before the 1 is added, because the largest int plus 1 would overflow. Index 0 reads
    // as "Invalid function argument 1".
    return MakeException(L"Invalid function argument " + std::to_wstring(static_cast<long long>(index) + 1));
}

QorVariant ThrowInvalidArgument()
{
    return MakeException(L"Invalid function argument");
}

QorVariant ThrowOperationFailed()
{
    return MakeException(L"Operation failed");
}

QorVariant ThrowOutOfMemory()
{
    return MakeException(L"Out of memory");
}

QorVariant ThrowRequiredArgMissingMsg(size_t index, const wchar_t* type)
{
    // Index 1 with the type "number" gives "Required function argument 2 (number) missing."
    return MakeException(L"Required function argument " + std::to_wstring(index + 1) + L" (" + type +
                         L") missing.");
}

QorVariant ThrowRequiredArgMissing(size_t index)
{
    // Without a second parameter the message says "boolean", as the bool overload does.
    return ThrowRequiredArgMissingMsg(index, L"boolean");
}

QorVariant ThrowRequiredArgMissing(size_t index, bool)
{
    return ThrowRequiredArgMissingMsg(index, L"boolean");
}

QorVariant ThrowRequiredArgMissing(size_t index, double)
{
    return ThrowRequiredArgMissingMsg(index, L"number");
}

QorVariant ThrowRequiredArgMissing(size_t index, int)
{
    return ThrowRequiredArgMissingMsg(index, L"integer");
}

QorVariant ThrowRequiredArgMissing(size_t index, unsigned int)
{
    return ThrowRequiredArgMissingMsg(index, L"integer");
}

QorVariant ThrowRequiredArgMissing(size_t index, const std::wstring&)
{
    return ThrowRequiredArgMissingMsg(index, L"string");
}

QorVariant ThrowRequiredArgMissing(size_t index, QorScriptable*)
{
    return ThrowRequiredArgMissingMsg(index, L"object");
}

QorVariant ThrowRequiredArgMissing(size_t index, const QorVariant&)
{
    return ThrowRequiredArgMissingMsg(index, L"variant");
}

QorVariant ThrowRequiredArgMissing(size_t index, const BasePoint3D<double>&)
{
    return ThrowRequiredArgMissingMsg(index, L"point");
}

QorVariant ThrowRequiredArgMissing(size_t index, const BaseParamPlane<double>&)
{
    return ThrowRequiredArgMissingMsg(index, L"coordinate frame");
}
