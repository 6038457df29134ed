#pragma once

#include "script/RefCounted.h"

#include <cstdint>
#include <string>

class QorScriptable;

// The one value type that crosses between scripts and native code.  A value of
// kind exception carries a script error: the engine binding throws its text
// in the script.  The variant owns its text and holds one reference to its object.
class QorVariant
{
public:
    enum Kind : int32_t
    {
        KindUndefined = 0,
        KindBool = 1,
        KindInt32 = 2,
        KindDouble = 3,
        KindString = 4,
        KindObject = 5,
        KindException = 6,
    };

    QorVariant() = default;
    QorVariant(bool value) { *this = value; }
    QorVariant(int32_t value) { *this = value; }
    QorVariant(double value) { *this = value; }
    QorVariant(const wchar_t* text) { *this = text; }
    QorVariant(const std::wstring& text) { *this = text; }
    // A null object is a valid value: the script's null.
    QorVariant(QorScriptable* object) { *this = object; }
    QorVariant(const QorVariant& other) { *this = other; }
    QorVariant(QorVariant&& other) noexcept;
    // Only text and objects hold anything; most values crossing to scripts are neither.
    ~QorVariant()
    {
        if (m_Kind >= KindString)
            Clear();
    }

    void Clear();

    QorVariant& operator=(bool value);
    QorVariant& operator=(int32_t value);
    QorVariant& operator=(double value);
    QorVariant& operator=(const wchar_t* text);
    QorVariant& operator=(const std::wstring& text);
    QorVariant& operator=(QorScriptable* object);
    QorVariant& operator=(const QorVariant& other);
    QorVariant& operator=(QorVariant&& other) noexcept;

    // Makes this an exception value with the text.
    void Exception(const std::wstring& text);

    Kind GetKind() const { return m_Kind; }
    bool IsUndefined() const { return m_Kind == KindUndefined; }
    bool IsException() const { return m_Kind == KindException; }
    bool IsObject() const { return m_Kind == KindObject; }
    // The text of a string or exception value, else empty.
    const std::wstring& GetText() const;

    bool ToBool() const;
    int32_t ToInt32() const;
    double ToDouble() const;
    std::wstring ToString() const;
    // The object of an object value (possibly null), else null; no reference is added.
    QorScriptable* ToObject() const;

    // Sets out to the object when it is of class T, else to null; true when non-null.
    template <class T> bool ToClass(CRefPtr<T>& out) const
    {
        T* object = dynamic_cast<T*>(ToObject());
        out = object;
        return object != nullptr;
    }

private:
    void SetText(Kind kind, const wchar_t* text, size_t length);

    Kind m_Kind = KindUndefined;
    union
    {
        bool m_Bool;
        int32_t m_Int32;
        double m_Double;
        std::wstring* m_Text;
        QorScriptable* m_Object = nullptr;
    };
};
