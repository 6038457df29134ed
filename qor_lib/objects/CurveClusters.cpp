#include "objects/CurveClusters.h"

#include "kernel/CurveClusterSplines.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>

namespace
{
// A cluster as the chain of its members' segment splines, for the kernel-level forms.
struct FlatChain
{
    std::vector<IwBSplineCurve*> splines;
    CurveIndexCluster cluster;
};

FlatChain Flatten(const CurveCluster& c)
{
    FlatChain flat;
    auto add = [&](IwBSplineCurve* spline, bool reversed)
    {
        flat.cluster.entries.push_back({flat.splines.size(), reversed});
        flat.splines.push_back(spline);
    };
    for (const CurveClusterSegment& member : c.members)
    {
        if (const auto* curve = dynamic_cast<const Curve*>(member.object))
        {
            const std::size_t count = curve->GetSegmentCount();
            for (std::size_t k = 0; k < count; ++k)
                add(curve->GetSegment(member.reversed ? count - 1 - k : k)->GetCurve(), member.reversed);
        }
        else if (const auto* segment = dynamic_cast<const CurveSegment*>(member.object))
            add(segment->GetCurve(), member.reversed);
    }
    flat.cluster.planar = c.planar;
    flat.cluster.closed = c.closed;
    flat.cluster.planePoint = c.planePoint;
    flat.cluster.planeNormal = c.planeNormal;
    return flat;
}

// A new curve of the copies (it takes them over), appended to `out`.
void AppendCurveOf(std::vector<IwBSplineCurve*>& copies, std::vector<Curve*>& out)
{
    if (copies.empty())
        return;
    if (Curve* curve = CreateCurve(copies))
        out.push_back(curve);
}
}

void CurveCluster::swap(CurveCluster& other)
{
    std::swap(*this, other);
}

void CurveCluster::GetControlPoints(std::vector<BasePoint3D<double>>& out) const
{
    const FlatChain flat = Flatten(*this);
    ::GetControlPoints(flat.cluster, flat.splines.data(), out);
}

void CurveCluster::CalculateIsPlanar()
{
    FlatChain flat = Flatten(*this);
    ::CalculateIsPlanar(flat.cluster, flat.splines.data());
    planar = flat.cluster.planar;
    planePoint = flat.cluster.planePoint;
    planeNormal = flat.cluster.planeNormal;
}

bool CurveCluster::IsPolyline() const
{
    return !members.empty() && std::all_of(members.begin(), members.end(), [](const CurveClusterSegment& m) {
        if (const auto* curve = dynamic_cast<const Curve*>(m.object))
            return curve->IsPolyline();
        const auto* segment = dynamic_cast<const CurveSegment*>(m.object);
        return segment && segment->IsLine();
    });
}

void CurveCluster::GetOriginalCurves(std::vector<Curve*>& out) const
{
    out.reserve(out.size() + members.size());
    for (const CurveClusterSegment& member : members)
        if (auto* curve = dynamic_cast<Curve*>(member.object))
            out.push_back(curve);
}

void CurveCluster::GetOrderedSplines(std::vector<IwBSplineCurve*>& splines, std::vector<bool>& reversed) const
{
    const FlatChain flat = Flatten(*this);
    ::GetOrderedSplines(flat.cluster, flat.splines.data(), splines, reversed);
}

void CurveCluster::CopyAllSplines(std::vector<IwBSplineCurve*>& out) const
{
    const FlatChain flat = Flatten(*this);
    ::CopyAllSplines(flat.cluster, flat.splines.data(), out);
}

IwBSplineCurve* CurveCluster::CreateJoinedSpline() const
{
    const FlatChain flat = Flatten(*this);
    return ::CreateJoinedSpline(flat.cluster, flat.splines.data());
}

IwBSplineCurve* CurveCluster::BuildSingle2dNurb(const BaseParamPlane<double>& frame) const
{
    const FlatChain flat = Flatten(*this);
    return ::BuildSingle2dNurb(flat.cluster, flat.splines.data(), frame);
}

void CurveCluster::DecomposeIntoCurveSegments(std::list<CurveClusterSegment>& out) const
{
    for (const CurveClusterSegment& member : members)
        if (const auto* curve = dynamic_cast<const Curve*>(member.object))
        {
            const std::size_t count = curve->GetSegmentCount();
            for (std::size_t k = 0; k < count; ++k)
                out.push_back({curve->GetSegment(member.reversed ? count - 1 - k : k), member.reversed});
        }
}

std::vector<IwBSplineCurve*> GetJoinedSplines(const std::vector<Curve*>& curves)
{
    std::vector<IwBSplineCurve*> joined;
    joined.reserve(curves.size());
    for (const Curve* curve : curves)
        joined.push_back(curve ? curve->GetJoinedSpline() : nullptr);
    return joined;
}

CurveCluster ToCurveCluster(const CurveIndexCluster& c, const std::vector<Curve*>& curves)
{
    CurveCluster cluster;
    for (const ClusterIndexEntry& entry : c.entries)
        cluster.members.push_back({curves[entry.index], entry.reversed});
    cluster.planar = c.planar;
    cluster.closed = c.closed;
    cluster.planePoint = c.planePoint;
    cluster.planeNormal = c.planeNormal;
    return cluster;
}

void CalculateCurveClusters(const std::vector<Curve*>& curves, std::list<CurveCluster>& out)
{
    const std::vector<IwBSplineCurve*> joined = GetJoinedSplines(curves);
    std::list<CurveIndexCluster> indexed;
    CalculateIndexedClusters(joined.data(), joined.size(), indexed);
    for (const CurveIndexCluster& c : indexed)
        out.push_back(ToCurveCluster(c, curves));
}

BasePoint3D<double> GetStartPoint(const GeomObjectBase* object)
{
    if (const auto* curve = dynamic_cast<const Curve*>(object))
        return curve->GetStartPoint();
    if (const auto* segment = dynamic_cast<const CurveSegment*>(object))
        return segment->GetStartPoint();
    return {};
}

BasePoint3D<double> GetEndPoint(const GeomObjectBase* object)
{
    if (const auto* curve = dynamic_cast<const Curve*>(object))
        return curve->GetEndPoint();
    if (const auto* segment = dynamic_cast<const CurveSegment*>(object))
        return segment->GetEndPoint();
    return {};
}

void CreateJoinedCurves(const std::vector<Curve*>& curves, std::vector<Curve*>& out)
{
    std::list<CurveCluster> clusters;
    CalculateCurveClusters(curves, clusters);
    for (const CurveCluster& cluster : clusters)
    {
        std::vector<IwBSplineCurve*> copies;
        cluster.CopyAllSplines(copies);
        AppendCurveOf(copies, out);
    }
}

void CreateJoinedCurves(IwBSplineCurve* const* splines, std::size_t count, std::vector<Curve*>& out)
{
    std::list<CurveIndexCluster> clusters;
    CalculateIndexedClusters(splines, count, clusters);
    for (const CurveIndexCluster& cluster : clusters)
    {
        std::vector<IwBSplineCurve*> copies;
        ::CopyAllSplines(cluster, splines, copies);
        AppendCurveOf(copies, out);
    }
}

void CreateJoinedCurves(const std::vector<IwBSplineCurve*>& splines, std::vector<Curve*>& out)
{
    CreateJoinedCurves(splines.data(), splines.size(), out);
}
