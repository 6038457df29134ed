#pragma once

// What the boolean tests share: OCCT solids as document B-reps, a boolean factory run on object lists, and
// OCCT's own boolean of the same shapes to compare the results with.

#include "../drawing/DrawingFixture.h"
#include "editing/OcctPeer.h"

#include "database/ObjectList.h"
#include "objects/BRep.h"

#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

class BooleanTest : public DrawingTest
{
protected:
    using Objects = std::vector<GeomObjectBase*>;

    // The factory with the lists as its first inputs; its calculation's results, and whether it failed in
    // part.
    struct Run
    {
        GeometryFactoryBase::ObjectVector removed, created;
        bool partialFailure = false;
    };
    static Run RunBoolean(const wchar_t* name, const std::vector<Objects>& lists, bool option = false);
    // The total volume and area of the created B-reps, and whether OCCT's checker takes each of them.
    static peer::MassProperties Measure(const GeometryFactoryBase::ObjectVector& created, bool& valid);
    // Whether there are created objects and OCCT's checker takes each as a B-rep: Measure's verdict
    // without the integration.
    static bool AllValid(const GeometryFactoryBase::ObjectVector& created);
};

// OCCT's own boolean (0 union, 1 intersection, 2 difference) of the shapes.
TopoDS_Shape OcctBoolean(const TopoDS_Shape& a, const TopoDS_Shape& b, int operation);
// Document B-reps of OCCT shapes, kept alive by the caller's references.
CRefPtr<BRep> Solid(const TopoDS_Shape& shape);
