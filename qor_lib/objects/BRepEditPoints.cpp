// The edit points of a B-rep object and the new object made from moved edit points.

#include "objects/BRepEditPoints.h"

#include "objects/BRep.h"
#include "objects/Face.h"

#include "kernel/BrepCleanup.h"
#include "kernel/BrepUVRebuild.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/NLibRecords.h"
#include "kernel/SurfaceUtilities.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurfaceAnalytics.h"

#include <memory>

namespace
{
// The face's surface with the control points taken from the moved edit points through its grid.
IwBSplineSurface* MovedSurface(const Face& face, const std::vector<BasePoint3D<double>>& points)
{
    const IwSurface* surface = face.GetIwFace() ? face.GetIwFace()->GetSurface() : nullptr;
    const std::vector<int32_t>& grid = face.GetEditPointGrid();
    // A null result makes UpdateEditPoints leave that face's surface as copied; the grid is empty
    // when no consistent edit points could be built.
    if (!surface || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE) || grid.empty())
        return nullptr;
    std::vector<BasePoint3D<double>> net(grid.size());
    // Entry k of the grid names the edit point that places control point k, so faces that share an
    // edit point get the same position: with grid {1, 4, 3, 5}, net[0] is points[1]. The indices
    // are not checked here; UpdateEditPoints compares the list lengths first.
    for (size_t k = 0; k < grid.size(); ++k)
        net[k] = points[size_t(grid[k])];
    // A plain B-spline surface: a copy would keep the class of an analytic surface.
    std::unique_ptr<IwBSplineSurface> moved;
    {
        NLibScope scope;
        const NLibSurface* record =
            my_create_nlib_surface(static_cast<const IwBSplineSurface*>(surface), scope.Workspace());
        if (!record || !GetIwContext())
            return nullptr;
        moved.reset(IwBSplineSurface::CreateFromRecord(*GetIwContext(), *record));
    }
    if (!moved)
        return nullptr;
    const int unclamp = PeriodicUnclampDirection(face);
    if (unclamp >= 0)
    {
        // The grid was gathered from the unclamped net, so the surface is unclamped before the
        // points are set and clamped again afterwards. Setting them on the clamped net would put
        // them on different control points.
        if (!UnclampSurface(moved.get(), unclamp) || !SetControlPoints(moved.get(), net) ||
            !ClampSurface(moved.get()))
            return nullptr;
    }
    else if (!SetControlPoints(moved.get(), net))
    {
        return nullptr;
    }
    return moved.release();
}

// A face that was analytic, or a moved net that is a flat bilinear patch, keeps or regains an exact form
// where the kernel recognises one; otherwise the moved surface itself.
IwSurface* WithAnalytics(const IwSurface& old, IwBSplineSurface* moved)
{
    const bool wasAnalytic = old.GetType() != IW_TYPE_BSPLINE_SURFACE || old.IsAnalytic();
    const bool flatBilinear = moved->GetDegreeU() == 1 && moved->GetDegreeV() == 1 && IsPlanar(moved);
    IwSurface* analytic = nullptr;
    // The caller owns exactly one surface either way: the moved one when no exact form is wanted
    // or found, otherwise the analytic one, with the moved one deleted.
    if ((!wasAnalytic && !flatBilinear) || !GetIwContext() ||
        IwCopyAndAddAnalytics(*GetIwContext(), *moved, analytic) != IW_SUCCESS || !analytic)
        return moved;
    delete moved;
    return analytic;
}
} // namespace

void BRep::InitializeEditPoints() const
{
    if (m_editPointsMade)
        return;
    // Set before the work, so a build that fails is not repeated on each later query; the lists
    // just stay empty.
    m_editPointsMade = true;
    if (!m_isDeformableCopy)
    {
        m_deformableCopy = CreateDeformableBRep(this);
        if (m_deformableCopy)
        {
            // Marked before its own initialization, which would otherwise try to make a deformable
            // copy of the copy. The points and grids then live on the copy and this object's own
            // stay empty.
            m_deformableCopy->m_isDeformableCopy = true;
            m_deformableCopy->InitializeEditPoints();
            return;
        }
    }
    std::vector<EditPoint> points;
    std::vector<std::vector<int32_t>> grids;
    // Grid k belongs to m_faces[k], so differing counts store nothing and the object has no edit
    // points.
    if (!BuildEditPointGrids(m_brep, points, grids) || grids.size() != m_faces.size())
        return;
    for (size_t k = 0; k < m_faces.size(); ++k)
        m_faces[k]->m_editPointGrid = std::move(grids[k]);
    m_editPoints = std::move(points);
}

bool BRep::HasEditPoints() const
{
    return !GetEditPoints().empty();
}

const std::vector<EditPoint>& BRep::GetEditPoints() const
{
    InitializeEditPoints();
    return m_deformableCopy ? m_deformableCopy->m_editPoints : m_editPoints;
}

std::vector<EditPoint>* BRep::GetSelectableEditPoints()
{
    InitializeEditPoints();
    // The same list that GetEditPoints reads, so selection flags set through this pointer decide
    // what TransformEditPoints moves.
    return m_deformableCopy ? &m_deformableCopy->m_editPoints : &m_editPoints;
}

void BRep::UpdateEditPoints(const std::vector<BasePoint3D<double>>& points, CRefPtr<GeomObjectBase>& result,
                            const BaseMatrix<double>* transform) const
{
    // A failed update assigns null here, whereas TransformEditPoints leaves its result untouched.
    result = UpdateEditPoints(points, transform);
}

BRep* BRep::UpdateEditPoints(const std::vector<BasePoint3D<double>>& points,
                             const BaseMatrix<double>* transform) const
{
    InitializeEditPoints();
    if (m_deformableCopy)
    {
        BRep* moved = m_deformableCopy->UpdateEditPoints(points, transform);
        // The nested call takes its properties from the deformable copy, so this object's are
        // copied over them.
        if (moved)
            moved->CopyPropertiesFrom(this);
        return moved;
    }
    // A list of another length would read past the points or leave surfaces half moved.
    if (m_editPoints.empty() || points.size() != m_editPoints.size())
        return nullptr;
    std::unique_ptr<IwBrep> copy(NewIwBrep(m_brep));
    if (!copy)
        return nullptr;
    RemoveCompositeEdges(copy.get());
    IwTArray<IwFace*> copiedFaces;
    copy->GetFaces(copiedFaces);
    // Faces are paired by index, which relies on the copied B-rep listing its faces in the order
    // of m_faces.
    for (size_t k = 0; k < m_faces.size() && k < copiedFaces.GetSize(); ++k)
    {
        IwBSplineSurface* moved = MovedSurface(*m_faces[k], points);
        if (!moved)
            continue;
        IwSurface* surface = WithAnalytics(*m_faces[k]->GetIwFace()->GetSurface(), moved);
        // A surface that was not accepted still belongs to this function.
        if (!ReplaceSurface(copiedFaces[k], surface))
            delete surface;
    }
    // Vertices and edges are recomputed from the trims on the new surfaces, so this has to follow
    // the loop that replaces them.
    UpdateVerticesFromUVCurves(copy.get());
    UpdateEdgesFromUVCurves(copy.get());
    CreateOptions options;
    options.propertiesSource = this;
    return Create(copy.release(), options);
}

bool BRep::NeedsEditPointTransform() const
{
    // Returns before GetEditPoints, so a hidden set of points is not built just to answer this.
    if (!IsShowingPoints())
        return false;
    size_t selected = 0;
    const std::vector<EditPoint>& points = GetEditPoints();
    for (const EditPoint& point : points)
        if (point.flags & EditPoint::Selected)
            ++selected;
    // True only for a partial selection: 3 of 8 points gives true, 0 or 8 of 8 gives false.
    return selected > 0 && selected < points.size();
}

void BRep::TransformEditPoints(const BaseMatrix<double>& m, CRefPtr<GeomObjectBase>& result) const
{
    const std::vector<EditPoint>& points = GetEditPoints();
    std::vector<BasePoint3D<double>> moved;
    moved.reserve(points.size());
    // Unselected points are passed on unchanged at their own index, because UpdateEditPoints needs
    // the full list in order.
    for (const EditPoint& point : points)
        moved.push_back((point.flags & EditPoint::Selected) ? m.TransformNoW(point.point) : point.point);
    if (BRep* object = UpdateEditPoints(moved, &m))
        result = object;
}
