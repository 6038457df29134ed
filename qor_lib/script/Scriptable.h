#pragma once

#include "script/PropertyChange.h"
#include "script/RefCounted.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QorVariant;
class MethodArgs;

// Guards the first building of every class's member table.  Recursive because
// building a table builds its base class's table first.
extern std::recursive_mutex g_ScriptableFuncDataMutex;

// The interface of every native object that scripts can see.  Property reads,
// writes and calls made by scripts arrive here, and native code uses the same
// interface to read objects it did not create.  Members are published in a
// per-class table whose names match without regard to the case of ASCII letters.
class QorScriptable
{
public:
    using PropertyChangeEventSource = ::PropertyChangeEventSource;
    using PropertyChangeEventReceiver = ::PropertyChangeEventReceiver;

    using Getter = QorVariant (QorScriptable::*)();
    using Setter = void (QorScriptable::*)(QorVariant&);
    using Method = QorVariant (QorScriptable::*)(MethodArgs&);

    // One class's script members, keyed by lower-cased name.
    struct FuncData
    {
        FuncData();

        void Clear();
        // Adds every entry of base whose name this table does not hold yet.
        void InsertFrom(const FuncData& base);

        std::unordered_map<std::wstring, Getter> getters;
        std::unordered_map<std::wstring, Setter> setters;
        std::unordered_map<std::wstring, Method> methods;
        // The name each member was declared with, for listings that show names
        // (pages build their view of a native object from them).
        std::unordered_map<std::wstring, std::wstring> names;
    };

    static const FuncData s_EmptyFuncData;

    QorScriptable(const QorScriptable&) = delete;
    QorScriptable& operator=(const QorScriptable&) = delete;
    virtual ~QorScriptable() = default;

    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual const FuncData& ScriptableGetFuncData();
    virtual bool HasProperty(const std::wstring& name);
    // True when the name was handled; out then holds the value (possibly an exception value).
    virtual bool GetProperty(const std::wstring& name, QorVariant& out);
    // True when handled; a setter reports failure by turning value into an exception value.
    virtual bool PutProperty(const std::wstring& name, QorVariant& value);
    // True when a method of that name ran.
    virtual bool CallMethod(const std::wstring& name, size_t argc, const QorVariant* args,
                            QorVariant& result);
    virtual bool HasIndexedProperty(uint32_t index);
    virtual bool GetIndexedProperty(uint32_t index, QorVariant& out);
    virtual bool PutIndexedProperty(uint32_t index, QorVariant& value);
    // Objects that stand for a callable override this; others return undefined.
    virtual QorVariant CallFunctionObject(size_t argc, const QorVariant* args);
    // Whether the object stands for a callable: scripts then see it as a function.
    virtual bool IsCallable() { return false; }
    // Whether scripts may find names beyond the class table (a property bag, a
    // wrapped script object) or indexed items: such objects are asked for every
    // name, the others have their members resolved once per class.  By default,
    // objects without a class table of their own.
    virtual bool HasDynamicMembers() { return &ScriptableGetFuncData() == &s_EmptyFuncData; }
    // Properties beyond the class table that pages see too: a page learns an object's members when it first
    // meets the object and asks for no further names.
    virtual std::vector<std::wstring> GetDynamicPropertyNames() { return {}; }

    // A new callable bound to this object and method, with no reference taken:
    // its receiver takes the first one.
    QorScriptable* MakeFunctionObject(Method method);

    PropertyChangeEventSource& GetPropertyChangeEventSource() { return m_PropertyChangeSource; }
    int32_t GetCallDepth() const { return m_CallDepth; }

protected:
    QorScriptable() = default;

    // Builds a class's table once: the base class's members first, then the
    // class's own, which replace inherited ones of the same name.  Other
    // threads read the table without locking once the flag is set.
    template <class BaseTable, class Declare>
    static const FuncData& BuildFuncData(FuncData& table, std::atomic<bool>& built, BaseTable baseTable,
                                         Declare declare)
    {
        if (built.load(std::memory_order_acquire))
            return table;
        std::lock_guard<std::recursive_mutex> lock(g_ScriptableFuncDataMutex);
        if (!built.load(std::memory_order_relaxed))
        {
            table.Clear();
            table.InsertFrom(baseTable());
            declare(table);
            built.store(true, std::memory_order_release);
        }
        return table;
    }

    friend class ScriptCallDepthScope;

private:
    int32_t m_CallDepth = 0;
    PropertyChangeEventSource m_PropertyChangeSource;
};

// Counts a method call running on an object for as long as it runs.
class ScriptCallDepthScope
{
public:
    explicit ScriptCallDepthScope(QorScriptable& object) : m_Object(object) { ++m_Object.m_CallDepth; }
    ~ScriptCallDepthScope() { --m_Object.m_CallDepth; }
    ScriptCallDepthScope(const ScriptCallDepthScope&) = delete;
    ScriptCallDepthScope& operator=(const ScriptCallDepthScope&) = delete;

private:
    QorScriptable& m_Object;
};

// Most script-visible classes: a scriptable object with the atomic count.
class QorScriptableBase : public QorScriptable, public QorRefCounted
{
public:
    int32_t AddRef() override { return QorRefCounted::AddRef(); }
    int32_t Release() override { return QorRefCounted::Release(); }

protected:
    QorScriptableBase() = default;
    ~QorScriptableBase() override { GetPropertyChangeEventSource().DisconnectAll(); }
};

// Maps the ASCII letters A to Z to lower case and keeps every other character,
// so that script names match without regard to letter case.
std::wstring LowerCaseScriptName(std::wstring_view name);

// True when the name is a decimal unsigned 32-bit number (leading zeros allowed).
bool IsIndex(const std::wstring& name, uint32_t& index);

// Collects one class's members while its table is built.  Accessors behind
// properties are named get_ and put_ followed by the property name.
template <class T> class ScriptMemberTable
{
public:
    explicit ScriptMemberTable(QorScriptable::FuncData& data) : m_Data(data) {}

    void Getter(std::wstring_view name, QorVariant (T::*getter)())
    {
        m_Data.getters[Key(name)] = static_cast<QorScriptable::Getter>(getter);
    }
    void Setter(std::wstring_view name, void (T::*setter)(QorVariant&))
    {
        m_Data.setters[Key(name)] = static_cast<QorScriptable::Setter>(setter);
    }
    void Property(std::wstring_view name, QorVariant (T::*getter)(), void (T::*setter)(QorVariant&))
    {
        Getter(name, getter);
        Setter(name, setter);
    }
    void Method(std::wstring_view name, QorVariant (T::*method)(MethodArgs&))
    {
        m_Data.methods[Key(name)] = static_cast<QorScriptable::Method>(method);
    }

private:
    std::wstring Key(std::wstring_view name)
    {
        std::wstring key = LowerCaseScriptName(name);
        m_Data.names[key] = name;
        return key;
    }

    QorScriptable::FuncData& m_Data;
};

// In the class body of a class with script members.
#define QOR_SCRIPTABLE_CLASS(Class)                                                                          \
public:                                                                                                      \
    const FuncData& ScriptableGetFuncData() override;                                                        \
    static FuncData s_##Class##ScriptableFuncData;                                                           \
    static std::atomic<bool> s_##Class##ScriptableFuncDataInitialized;                                       \
                                                                                                             \
private:                                                                                                     \
    static void DeclareScriptMembers(ScriptMemberTable<Class>& table);

// In the class's source file, followed by the body that declares its members
// through `table`, in order.  Base is the direct base class.
#define QOR_SCRIPTABLE_MEMBERS(Class, Base)                                                                  \
    QorScriptable::FuncData Class::s_##Class##ScriptableFuncData;                                            \
    std::atomic<bool> Class::s_##Class##ScriptableFuncDataInitialized{false};                                \
    const QorScriptable::FuncData& Class::ScriptableGetFuncData()                                            \
    {                                                                                                        \
        return BuildFuncData(                                                                                \
            s_##Class##ScriptableFuncData, s_##Class##ScriptableFuncDataInitialized,                         \
            [this]() -> const FuncData& { return this->Base::ScriptableGetFuncData(); },                     \
            [](FuncData& data)                                                                               \
            {                                                                                                \
                ScriptMemberTable<Class> table(data);                                                        \
                DeclareScriptMembers(table);                                                                 \
            });                                                                                              \
    }                                                                                                        \
    void Class::DeclareScriptMembers(ScriptMemberTable<Class>& table)
