#pragma once

// "arraygrid": copies the objects on a three-dimensional grid whose cell is the rectangle or box drawn with
// the box command's inputs (from a corner), so many copies along each of the cell frame's axes.  The cell
// shows as a wireframe while the user draws it.  The originals stay; the copies are not selected.

#include "factories/drawing/BoxFactoryBase.h"

class ArrayGridFactory : public BoxFactoryBase
{
public:
    ArrayGridFactory();
    static const wchar_t* GetFactoryName() { return L"arraygrid"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
