/*
 * Keeps one B-rep's converted shape together with an intersector loaded from it, and answers line
 * queries against that pair. A null shape is the one mark of a failed set-up: the constructor
 * clears it on an OCCT exception, and each query tests it first. A query overwrites the
 * intersector's last results, so queries on one object must not overlap.
 */
#include "platform/kernel/IwBrepLineIntersector.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Standard_Failure.hxx>
#include <gp_Lin.hxx>

#include <cmath>

struct IwBrepLineIntersector::Impl
{
    TopoDS_Shape shape;
    IntCurvesFace_ShapeIntersector intersector;
};

IwBrepLineIntersector::IwBrepLineIntersector(const IwBrep& brep, double tolerance)
    : m_impl(std::make_unique<Impl>())
{
    try
    {
        m_impl->shape = ToOcctShape(brep);
        if (!m_impl->shape.IsNull())
            m_impl->intersector.Load(m_impl->shape, std::max(tolerance, 1e-12));
    }
    catch (const Standard_Failure&)
    {
        m_impl->shape.Nullify();
    }
}

IwBrepLineIntersector::~IwBrepLineIntersector() = default;

bool IwBrepLineIntersector::IsReady() const
{
    return !m_impl->shape.IsNull();
}

bool IwBrepLineIntersector::NearestHit(const IwPoint3d& origin, const IwVector3d& direction, double reach,
                                       IwPoint3d& hit)
{
    if (!IsReady() || direction.Length() < 1e-12 || !(reach > 0))
        return false;
    try
    {
        IntCurvesFace_ShapeIntersector& intersector = m_impl->intersector;
        // gp_Dir scales the direction to unit length, so line parameters are distances: direction
        // (0, 0, 5) with reach 10 still searches 10 units each way.
        intersector.Perform(
            gp_Lin(gp_Pnt(origin.x, origin.y, origin.z), gp_Dir(direction.x, direction.y, direction.z)),
            -reach, reach);
        if (!intersector.IsDone())
            return false;
        int best = 0;
        // Hits count from 1, which leaves 0 free for none; parameters -3 and 2 pick 2.
        for (int i = 1; i <= intersector.NbPnt(); ++i)
            if (best == 0 || std::abs(intersector.WParameter(i)) < std::abs(intersector.WParameter(best)))
                best = i;
        if (best == 0)
            return false;
        const gp_Pnt& point = intersector.Pnt(best);
        hit = {point.X(), point.Y(), point.Z()};
        return true;
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
}
