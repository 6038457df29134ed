#pragma once

// The script list: an ordered sequence of values of any kind that native methods return and accept,
// with indexed access from scripts.  The list owns copies of its values (objects in it hold
// references); it never grows through an index.

#include "script/Scriptable.h"
#include "script/Variant.h"

#include <deque>
#include <vector>

class MethodArgs;

class QorList : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(QorList)
public:
    std::deque<QorVariant>& Items() { return m_Items; }
    const std::deque<QorVariant>& Items() const { return m_Items; }

    QorVariant get_length();
    QorVariant item(MethodArgs& args);
    QorVariant clear(MethodArgs& args);
    QorVariant add(MethodArgs& args);
    QorVariant remove(MethodArgs& args);
    // Calls the named method with the remaining arguments on every item that holds an object.
    QorVariant callMethod(MethodArgs& args);

    bool HasDynamicMembers() override { return true; }
    bool HasIndexedProperty(uint32_t index) override;
    bool GetIndexedProperty(uint32_t index, QorVariant& out) override;
    bool PutIndexedProperty(uint32_t index, QorVariant& value) override;

private:
    // The index of argument 0 when it names an item, else the error to return.
    bool ItemIndexArg(MethodArgs& args, size_t& index, QorVariant& error) const;

    std::deque<QorVariant> m_Items;
};

// A new empty list (count 0).
QorList* CreateList();

// Sizes out to the list's length (new places false) and copies every item that is a bool; places
// of other items keep their value.  Nothing for a null list.
void GetBoolList(QorList* list, std::vector<bool>& out);
