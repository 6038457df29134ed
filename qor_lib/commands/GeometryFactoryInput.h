#pragma once

// The typed inputs through which command scripts drive a geometry factory: points, frames, numbers,
// strings, document objects, object lists and script lists.  Each input converts the values it is given to
// its kind, refuses objects of the wrong class, and counts its accepted values in a revision, so that the
// factory can tell which inputs changed since it last calculated.  Main thread only.

#include "script/Scriptable.h"
#include "script/Variant.h"

#include <string>

enum FactoryInput_Type : int32_t
{
    FactoryInput_None = 0,
    FactoryInput_Point = 1,
    FactoryInput_CoordinateFrame = 2,
    FactoryInput_Bool = 3,
    FactoryInput_Double = 4,
    FactoryInput_Int = 5,
    FactoryInput_String = 6,
    FactoryInput_Object = 7,
    FactoryInput_ObjectList = 8,
    FactoryInput_List = 9,
};

class GeometryFactoryInputBase : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(GeometryFactoryInputBase)
public:
    // Undefined when accepted, else the error value; an accepted value raises the revision even when it
    // equals the old one.
    virtual QorVariant SetValue(const QorVariant& value) = 0;
    // The value, or the "Operation failed" error while the input has none.
    virtual QorVariant GetValue() = 0;

    FactoryInput_Type GetType() const { return m_Type; }
    const std::wstring& GetName() const { return m_Name; }
    void SetName(const std::wstring& name) { m_Name = name; }
    bool HasValue() const { return m_bHasValue; }
    int32_t GetRevision() const { return m_Revision; }
    int32_t GetUpdateRevision() const { return m_UpdateRevision; }
    // The factory starts a calculation with this input as it is now.
    void SetUpdateRevision() { m_UpdateRevision = m_Revision; }
    // A new input counts as changed.
    bool HasChanged() const { return m_Revision != m_UpdateRevision; }

    QorVariant get_type();
    QorVariant get_name();
    void put_name(QorVariant& value);
    QorVariant setValue(MethodArgs& args);
    QorVariant getValue(MethodArgs& args);

protected:
    explicit GeometryFactoryInputBase(FactoryInput_Type type) : m_Type(type) {}
    // Called by SetValue of every input class when it accepts a value.
    void Accepted()
    {
        m_bHasValue = true;
        ++m_Revision;
    }
    QorVariant NoValue() const;

private:
    bool m_bHasValue = false;
    const FactoryInput_Type m_Type;
    std::wstring m_Name;
    int32_t m_Revision = 1;
    int32_t m_UpdateRevision = 0;
};

// A new input of the kind (count 0; the caller takes the first reference), without value and name; null
// for a kind outside 1 to 9.
GeometryFactoryInputBase* CreateInput(FactoryInput_Type type);
// "point", "coordinateframe", "bool", "double", "int", "string", "object", "objectlist", "list"; null
// outside 1 to 9.
const wchar_t* InputTypeToString(FactoryInput_Type type);
// The kind whose name equals the text ignoring case; FactoryInput_None when none does.
FactoryInput_Type InputTypeFromString(const std::wstring& text);
