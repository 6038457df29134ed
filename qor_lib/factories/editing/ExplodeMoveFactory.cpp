/*
 * Moves each object by a translation only, so that its box centre ends at the factor times its old
 * distance from the origin; sizes stay as they are. Face pieces of a lone B-rep are kept between
 * passes, so changing the factor repeats only the placement, not the splitting.
 */
#include "factories/editing/ExplodeMoveFactory.h"

#include "kernel/FaceCopy.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Face.h"
#include "runtime/BoundingBox.h"

namespace
{
BasePoint3D<double> Centre(const BoundingBox& box)
{
    return (box.min + box.max) * 0.5;
}
} // namespace

bool ExplodeMoveFactory::TransformObjects(const ObjectVector& originals, ObjectVector& created)
{
    createdToOriginal.clear();
    double factor = 0;
    if (!GetDoubleInput(1, factor))
        return false;

    // Splitting happens only in interactive use and only while no pieces are held.
    if (!IsNonInteractiveCalculation() && originals.size() == 1 && originals.front()->GetType() == GeomObject_BRep &&
        explodedFaces.empty())
    {
        const BRep* brep = static_cast<const BRep*>(originals.front().Get());
        brep->PrepareGeometryFactoryInput();
        for (const CRefPtr<Face>& face : brep->GetFaces())
            if (IwBrep* copy = CopyFace(face->GetIwFace()))
                if (BRep* piece = CreateBRep(copy, nullptr))
                    explodedFaces.emplace_back(piece);
        explodedSource = originals.front();
    }
    // The pieces are used only if the input is still the very B-rep they were cut from; otherwise
    // the originals are moved.
    const bool exploded = !explodedFaces.empty() && originals.size() == 1 && originals.front() == explodedSource;
    const ObjectVector& objects = exploded ? explodedFaces : originals;

    BasePoint3D<double> origin;
    // Without a picked origin, the centre of the box around all the objects is used.
    if (!GetPointInput(2, origin))
    {
        BoundingBox all;
        for (const CRefPtr<GeomObjectBase>& object : objects)
            if (BoundingBox box; object->GetBoundingBox(box) && box.valid)
                all.Union(box);
        // Without any box there is no centre to move from.
        if (!all.valid)
            return true;
        origin = Centre(all);
    }
    AddUIPoint(origin);

    bool brepProxies = false;
    bool curveProxies = false;
    CreateProxiesSetup(objects, brepProxies, curveProxies);
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        BoundingBox box;
        if (!object->GetBoundingBox(box) || !box.valid)
            continue;
        const BasePoint3D<double> centre = Centre(box);
        // With origin 0 and centre 10, a factor of 1.5 gives 0 + 10 * 1.5 - 10 = 5. A factor of 1
        // gives no shift, and 0 brings every centre onto the origin.
        const BasePoint3D<double> shift = origin + (centre - origin) * factor - centre;
        // The face pieces stand for the B-rep they came from, which they replace.
        ApplyXForm(object, Translation(shift), Translation(-shift), brepProxies, curveProxies, created,
                   exploded ? explodedSource.Get() : nullptr);
    }
    return true;
}
