/*
 * Keeps the script list's values in a deque and exposes them to scripts in two ways: named members
 * registered in the member table, and access by number through the indexed-property overrides. The
 * methods item and remove pass their argument through ItemIndexArg, which gives either a checked
 * index or the error to return. Errors travel as variants, in the return value or in out, and not
 * as C++ exceptions.
 */
#include "script/List.h"

#include "script/MethodArgs.h"

QOR_SCRIPTABLE_MEMBERS(QorList, QorScriptableBase)
{
    table.Getter(L"length", &QorList::get_length);
    table.Method(L"item", &QorList::item);
    table.Method(L"clear", &QorList::clear);
    table.Method(L"add", &QorList::add);
    table.Method(L"remove", &QorList::remove);
    table.Method(L"callMethod", &QorList::callMethod);
}

QorVariant QorList::get_length()
{
    return static_cast<int32_t>(m_Items.size());
}

bool QorList::ItemIndexArg(MethodArgs& args, size_t& index, QorVariant& error) const
{
    int value = 0;
    if (!args.GetArg(0, value))
    {
        // Only the type of value matters here: int picks the overload whose message says
        // "integer".
        error = ThrowRequiredArgMissing(0, value);
        return false;
    }
    // With 3 items, 0 to 2 pass and 3 gives "Invalid index: 3   length = 3".
    if (value < 0 || static_cast<size_t>(value) >= m_Items.size())
    {
        error = ThrowInvalidIndex(value, m_Items.size());
        return false;
    }
    index = static_cast<size_t>(value);
    return true;
}

QorVariant QorList::item(MethodArgs& args)
{
    size_t index = 0;
    QorVariant error;
    if (!ItemIndexArg(args, index, error))
        return error;
    return m_Items[index];
}

QorVariant QorList::clear(MethodArgs&)
{
    m_Items.clear();
    return QorVariant();
}

QorVariant QorList::add(MethodArgs& args)
{
    QorVariant value;
    if (!args.GetArg(0, value))
        return ThrowRequiredArgMissing(0, value);
    m_Items.push_back(value);
    return QorVariant();
}

QorVariant QorList::remove(MethodArgs& args)
{
    size_t index = 0;
    QorVariant error;
    if (!ItemIndexArg(args, index, error))
        return error;
    // Later items move down by one, so after removing index 1 the old item 2 answers to index 1.
    m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(index));
    return QorVariant();
}

QorVariant QorList::callMethod(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissing(0, name);
    // A called method may change this list; the calls go to the items it held when called.
    const std::deque<QorVariant> items = m_Items;
    for (const QorVariant& item : items)
    {
        if (QorScriptable* object = item.ToObject())
        {
            QorVariant ignored;
            // Argument 0 is the name, so a call with 3 arguments passes on 2, starting at the
            // second. Results are dropped and do not stop the loop.
            object->CallMethod(name, args.GetCount() - 1, args.GetArgs() + 1, ignored);
        }
    }
    return QorVariant();
}

bool QorList::HasIndexedProperty(uint32_t index)
{
    return index < m_Items.size();
}

bool QorList::GetIndexedProperty(uint32_t index, QorVariant& out)
{
    // True is returned even for a bad index, with the error in out; PageObjectTable::Get avoids
    // that error by asking HasIndexedProperty first.
    if (index < m_Items.size())
        out = m_Items[index];
    else
        out = ThrowInvalidIndex(static_cast<int>(index), m_Items.size());
    return true;
}

bool QorList::PutIndexedProperty(uint32_t index, QorVariant& value)
{
    if (index < m_Items.size())
        m_Items[index] = value;
    else
        value = ThrowInvalidIndex(static_cast<int>(index), m_Items.size());
    return true;
}

QorList* CreateList()
{
    return new QorList;
}

void GetBoolList(QorList* list, std::vector<bool>& out)
{
    if (!list)
        return;
    const std::deque<QorVariant>& items = list->Items();
    // With out {true} and the items "x", false, true, this gives {true, false, false} and the loop
    // then {true, false, true}: the string leaves its place alone.
    out.resize(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].GetKind() == QorVariant::KindBool)
            out[i] = items[i].ToBool();
    }
}
