// Transform, mirror and clone of B-rep objects: new kernel geometry, the old display meshes moved along.

#include "objects/BRep.h"

#include "kernel/KernelConstruction.h"
#include "objects/BRepTransform.h"
#include "platform/kernel/IwBrep.h"
#include "runtime/DisplayMesh.h"

#include <new>

namespace
{
// motion: what moved the copy in place; null when it was not moved in place.
void WrapWithMeshes(IwBrep* brep, const BRep& source, bool inPlace, const BaseMatrix<double>* motion,
                    std::vector<DisplayMeshList>* meshes, CRefPtr<GeomObjectBase>& result)
{
    BRep::CreateOptions options;
    options.propertiesSource = &source;
    options.meshes = meshes;
    options.facesAlreadySplit = true;
    if (inPlace)
    {
        options.inPlaceSource = &source;
        options.inPlaceMotion = motion;
    }
    if (BRep* object = BRep::Create(brep, options))
        result = object;
}
} // namespace

void BRep::Transform(const BaseMatrix<double>& m, const BaseMatrix<double>& m2, TransformMode_t mode,
                     CRefPtr<GeomObjectBase>& result) const
{
    if (mode == 1 && NeedsEditPointTransform())
    {
        TransformEditPoints(m, result);
        return;
    }
    IwBrep* copy = NewIwBrep(m_brep);
    if (!copy)
        return;
    bool inPlace = false;
    if (!::Transform(copy, m, &inPlace))
    {
        delete copy;
        return;
    }
    CreateWithTransformedMesh(copy, m, m2, inPlace, result);
}

void BRep::Mirror(const BasePoint3D<double>& point, const BasePoint3D<double>& normal,
                  CRefPtr<GeomObjectBase>& result) const
{
    BaseMatrix<double> mirror;
    mirror.Mirror(point, normal);
    if (NeedsEditPointTransform())
    {
        TransformEditPoints(mirror, result);
        return;
    }
    BaseMatrix<double> transpose = mirror;
    transpose.Transpose();
    Transform(mirror, transpose, 0, result);
}

void BRep::CreateWithTransformedMesh(IwBrep* brep, const BaseMatrix<double>& m, const BaseMatrix<double>& m2,
                                     bool movedInPlace, CRefPtr<GeomObjectBase>& result) const
{
    if (m.IsFlattening() || m2.IsFlattening())
    {
        WrapWithMeshes(brep, *this, movedInPlace, &m, nullptr, result);
        return;
    }
    std::vector<DisplayMeshList> meshes;
    try
    {
        CopyFaceMeshes(meshes);
    }
    catch (const std::bad_alloc&)
    {
        delete brep;
        return;
    }
    const bool reverse = m.Determinant() < 0;
    for (DisplayMeshList& list : meshes)
    {
        TransformMeshList(list, m, m2);
        if (reverse)
            ReverseMeshListFaces(list);
    }
    WrapWithMeshes(brep, *this, movedInPlace, &m, &meshes, result);
}

void BRep::Clone(CRefPtr<GeomObjectBase>& result) const
{
    IwBrep* copy = NewIwBrep(m_brep);
    if (!copy)
        return;
    std::vector<DisplayMeshList> meshes;
    try
    {
        CopyFaceMeshes(meshes);
    }
    catch (const std::bad_alloc&)
    {
        delete copy;
        return;
    }
    WrapWithMeshes(copy, *this, true, nullptr, &meshes, result);
}
