#pragma once

// One step of the undo history.  Running a unit applies what it recorded and files its inverse (the values
// it overwrites) through the undo manager, which puts the inverse on the other list.  Units are owned by
// the list or parent that holds them.  Main thread only.

#include <cstdint>
#include <string>

class IUndoUnit
{
public:
    virtual ~IUndoUnit() = default;
    virtual void Exec() = 0;
    virtual std::wstring GetDescription() const { return std::wstring(); }
    // The bytes the unit accounts for against the history's memory budget.
    virtual uint64_t GetDataSize() const { return 0; }
};
