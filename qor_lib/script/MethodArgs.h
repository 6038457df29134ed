#pragma once

#include <cstddef>
#include <string>

class QorScriptable;
class QorVariant;
template <typename T> struct BasePoint3D;
template <typename T> struct BaseParamPlane;

// The arguments of one script method call; it does not own them.  Each GetArg
// returns false, leaving out untouched, when the argument is not there.
class MethodArgs
{
public:
    MethodArgs(size_t count, const QorVariant* args) : m_Count(count), m_Args(args) {}

    size_t GetCount() const { return m_Count; }
    const QorVariant* GetArgs() const { return m_Args; }

    bool GetArg(size_t index, bool& out) const;
    bool GetArg(size_t index, double& out) const;
    bool GetArg(size_t index, int& out) const;
    bool GetArg(size_t index, unsigned int& out) const;
    bool GetArg(size_t index, std::wstring& out) const;
    // No reference is added; false for the script's null.
    bool GetArg(size_t index, QorScriptable*& out) const;
    bool GetArg(size_t index, QorVariant& out) const;
    // Read from a point-like (frame-like) object; other arguments leave out untouched.
    bool GetArg(size_t index, BasePoint3D<double>& out) const;
    bool GetArg(size_t index, BaseParamPlane<double>& out) const;

private:
    size_t m_Count;
    const QorVariant* m_Args;
};

// The fixed error values of script members.  Argument numbers in the texts
// count from 1.
QorVariant ThrowInvalidIndex(int index, size_t length);
QorVariant ThrowInvalidArgument(int index);
QorVariant ThrowInvalidArgument();
QorVariant ThrowOperationFailed();
QorVariant ThrowOutOfMemory();
QorVariant ThrowRequiredArgMissingMsg(size_t index, const wchar_t* type);

// The second parameter only selects the type word of the message.
QorVariant ThrowRequiredArgMissing(size_t index);
QorVariant ThrowRequiredArgMissing(size_t index, bool);
QorVariant ThrowRequiredArgMissing(size_t index, double);
QorVariant ThrowRequiredArgMissing(size_t index, int);
QorVariant ThrowRequiredArgMissing(size_t index, unsigned int);
QorVariant ThrowRequiredArgMissing(size_t index, const std::wstring&);
QorVariant ThrowRequiredArgMissing(size_t index, QorScriptable*);
QorVariant ThrowRequiredArgMissing(size_t index, const QorVariant&);
QorVariant ThrowRequiredArgMissing(size_t index, const BasePoint3D<double>&);
QorVariant ThrowRequiredArgMissing(size_t index, const BaseParamPlane<double>&);
