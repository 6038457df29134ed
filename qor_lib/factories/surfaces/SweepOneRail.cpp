#include "factories/surfaces/SweepOneRail.h"

#include "factories/surfaces/SweepFactory.h"
#include "factories/surfaces/SweepMitering.h"
#include "factories/surfaces/SweepRailPreparation.h"
#include "kernel/BrepSewing.h"
#include "kernel/KernelConstruction.h"
#include "objects/ArcLength.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveIntersections.h"
#include "objects/CurveOrientation.h"
#include "objects/CurvePlanarity.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSweepProfile.h"
#include "runtime/Plane.h"
#include "runtime/Units.h"
#include "factories/surfaces/SurfaceInputs.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;
using OwnedCurves = std::vector<std::unique_ptr<IwBSplineCurve>>;

struct ProfileSortEntry
{
    CRefPtr<Curve> profile;
    double parameter;
};

SweepRail ToSweepRail(const Curve& rail)
{
    SweepRail sweepRail;
    for (size_t i = 0; i < rail.GetSegmentCount(); ++i)
        sweepRail.segments.push_back(rail.GetSegment(i)->GetCurve());
    sweepRail.closed = rail.IsClosed();
    return sweepRail;
}

bool BuildRailFrames(const Curve& rail, bool flat, const P3& flatDirection, FrameInfo& frames)
{
    frames = FrameInfo();
    if (flat)
    {
        BuildDirectionalFrames(flatDirection, frames);
        return true;
    }
    return BuildFreeformFrames(ToSweepRail(rail), frames, nullptr);
}

// Whether the section is closed and planar, as a cap needs.
bool IsClosedPlanarSection(const IwBSplineCurve* section)
{
    return section && IsPlanar(section) && section->IsClosed();
}

// The copy of the curve carried from one frame onto another.
CRefPtr<Curve> Carried(const Curve* curve, const BaseParamPlane<double>& from, const BaseParamPlane<double>& to)
{
    BaseMatrix<double> matrix;
    matrix.FrameToFrame(from, to);
    return CRefPtr<Curve>(curve->Transform(matrix));
}
} // namespace

bool GetRailFrame(const Curve& rail, const FrameInfo& frames, double t, BaseParamPlane<double>& frame)
{
    const int index = rail.FindSegmentIndex(t);
    if (index < 0)
        return false;
    frame = GetFrame(*rail.GetSegment(index)->GetCurve(), t, static_cast<size_t>(index), frames);
    return true;
}

bool OneRailSweeper::Initialize(const FrameInfo& frames, const Curve* rail, const Curve* scalingRail,
                                const std::vector<IwBSplineCurve*>& sections, std::vector<double>& parameters,
                                const std::vector<double>& extraParameters)
{
    SweeperBase::Initialize(rail, nullptr, scalingRail, sections, parameters, extraParameters);
    m_Frames = &frames;
    for (size_t i = 0; i < GetProfileCount(); ++i)
    {
        BaseParamPlane<double> frame;
        if (!GetRailFrame(*rail, frames, parameters[i], frame))
            return false;
        m_ProfileFrames[&GetProfile(i)] = frame;
    }
    return true;
}

bool OneRailSweeper::SetCurrentProfile(const IwSweepProfile& profile)
{
    const auto found = m_ProfileFrames.find(&profile);
    if (found == m_ProfileFrames.end())
        return false;
    m_CurrentFrame = found->second;
    return true;
}

IwBSplineCurve* OneRailSweeper::CreateTransformedProfile(const IwSweepProfile& profile, double t)
{
    const BaseParamPlane<double> frame =
        GetFrame(*m_Rail1->GetSegment(m_SegmentIndex)->GetCurve(), t, m_SegmentIndex, *m_Frames);
    std::unique_ptr<IwBSplineCurve> copy(NewIwBSplineCurve(profile.GetCurve()));
    BaseMatrix<double> matrix;
    matrix.FrameToFrame(m_CurrentFrame, frame);
    TransformCurve(copy.get(), matrix);
    if (m_ScalingRail &&
        !ApplyScalingRail(copy.get(), frame, m_ScalingRail->GetJoinedSpline(), !m_MaintainHeight, false))
        return nullptr;
    return copy.release();
}

bool ApplyScalingRail(IwBSplineCurve* profile, const BaseParamPlane<double>& frame, const IwBSplineCurve* scalingRail,
                      bool scaleAll, bool keepAxes)
{
    if (!profile || !scalingRail)
        return true;
    const P3 origin = frame.origin;
    std::vector<double> crossings;
    IntersectCurvePlane(scalingRail, BasePlane<double>(origin, frame.zaxis), crossings);
    if (crossings.empty())
        return true;
    P3 nearest;
    double best = -1;
    for (double c : crossings)
    {
        const P3 s = PointAt(*scalingRail, c);
        if (best < 0 || s.DistanceTo(origin) < best)
        {
            best = s.DistanceTo(origin);
            nearest = s;
        }
    }
    P3 d = nearest - origin;
    // A scaling rail on the rail would flatten the section into the rail: the sweep fails there instead.
    if (d.Length() <= GetTolerance())
        return false;
    d.Normalize();
    P3 n = d.Cross(frame.zaxis);
    if (n.LengthSq() < 1e-24)
        return true;
    n.Normalize();
    IntersectCurvePlane(profile, BasePlane<double>(origin, n), crossings = {});
    double farthest = -1;
    for (double c : crossings)
    {
        const P3 p = PointAt(*profile, c);
        if ((p - origin).Dot(d) >= 0 && (p - origin).LengthSq() > farthest)
            farthest = (p - origin).LengthSq();
    }
    if (farthest < 0)
        return true;
    const double toProfile = std::sqrt(farthest), toRail = nearest.DistanceTo(origin);
    if (toProfile <= 1e-12)
        return true;
    const double ratio = toRail / toProfile;
    BaseParamPlane<double> scaling = frame;
    if (!keepAxes)
    {
        scaling.yaxis = d;
        scaling.xaxis = d.Cross(frame.zaxis).Normalized();
    }
    const double s = scaleAll ? ratio : 1.0;
    BaseMatrix<double> matrix;
    matrix.Scaling(scaling, s, ratio, s);
    TransformCurve(profile, matrix);
    return true;
}

void SweepFactory::Do1RailSweep(const CRefPtr<Curve>& workingRail, Curve* selectedRail, Curve* scalingRail,
                                std::vector<Curve*>& profiles, bool capEnds, MakeCompatible_Type makeCompatibleType,
                                int numPoints, bool autoPosition, const BaseParamPlane<double>& autoPositionPlane,
                                ObjectVector&, ObjectVector& created)
{
    std::wstring twist;
    if (!GetStringInput(5, twist))
        return;
    const bool flat = QString::fromStdWString(twist).toLower() == "flat";
    CRefPtr<Curve> rail = workingRail;

    bool pointyStart = false, pointyEnd = false;
    std::wstring pointy;
    if (!rail->IsClosed() && GetStringInput(4, pointy))
    {
        const QString text = QString::fromStdWString(pointy).toLower();
        pointyStart = text == "pointystart" || text == "pointystartandend";
        pointyEnd = text == "pointyend" || text == "pointystartandend";
    }
    P3 flatDirection{0, 0, 1};
    P3 given;
    if (GetPointInput(12, given) && given.LengthSq() >= 1e-24)
        flatDirection = given.Normalized();
    const bool singleProfile = !scalingRail && profiles.size() == 1 && !pointyStart && !pointyEnd;

    std::vector<ProfileSortEntry> stations;
    std::vector<double> fusedJoints;
    FrameInfo frames;
    bool closingSection = false;
    const auto prepareRail = [&]
    {
        if (profiles.size() > 1 || pointyStart || pointyEnd)
            FuseRailG1Segments(rail, &fusedJoints);
        SplitRailForMitering(rail);
        return BuildRailFrames(*rail, flat, flatDirection, frames);
    };
    if (autoPosition)
    {
        if (!prepareRail())
            return;
        std::vector<BaseParamPlane<double>> sources;
        GetAutoPositionSourceFrames(profiles, sources, autoPositionPlane);
        closingSection = rail->IsClosed() && profiles.size() >= 2;
        const size_t m = profiles.size() + pointyStart + pointyEnd + (closingSection ? 1 : 0);
        std::vector<double> parameters;
        if (m == 1)
            parameters.push_back(rail->GetDomain().min);
        else
        {
            IwTArray<double> spaced;
            if (!EquallySpacedPoints(rail->GetJoinedSpline(), static_cast<uint32_t>(m - 1), spaced))
                return;
            for (size_t i = 0; i < spaced.GetSize(); ++i)
                parameters.push_back(spaced[i]);
        }
        for (size_t k = 0; k < profiles.size(); ++k)
        {
            const double t = parameters.at(k + (pointyStart ? 1 : 0));
            BaseParamPlane<double> frame;
            if (!GetRailFrame(*rail, frames, t, frame))
                return;
            stations.push_back({Carried(profiles[k], sources[k], frame), t});
        }
    }
    else
    {
        for (Curve* profile : profiles)
            stations.push_back({CRefPtr<Curve>(profile), GetProfileRailParam(rail.Get(), profile, 0)});
        std::stable_sort(stations.begin(), stations.end(),
                         [](const ProfileSortEntry& a, const ProfileSortEntry& b) { return a.parameter < b.parameter; });
        for (size_t i = 1; i < stations.size(); ++i)
            if (stations[i].parameter - stations[i - 1].parameter < 1e-12)
                return;
        if (rail->IsClosed() &&
            ((rail->GetSegmentCount() == 1 && rail->GetSegment(0)->GetCurve()->IsPeriodic()) ||
             (rail->GetSegmentCount() >= 2 && stations.size() >= 2)))
        {
            CRefPtr<Curve> moved(ChangeClosedCurveSeam(rail.Get(), stations.front().parameter, false));
            if (moved)
            {
                // The stations keep their places on the rail: their parameters are found again.
                rail = moved;
                closingSection = stations.size() >= 2;
                for (ProfileSortEntry& station : stations)
                    station.parameter = GetProfileRailParam(rail.Get(), station.profile.Get(), 0);
                stations.front().parameter = rail->GetDomain().min;
            }
        }
        if (!prepareRail())
            return;
    }

    // Orientations, each profile compared with the first where the first sits.
    std::vector<CurveOrientationData> orientations;
    if (!GetOrientationListInput(2, orientations) || orientations.size() != stations.size())
    {
        BaseParamPlane<double> first;
        if (!GetRailFrame(*rail, frames, stations.front().parameter, first))
            return;
        std::vector<CRefPtr<Curve>> carried;
        std::vector<const Curve*> compared;
        for (const ProfileSortEntry& station : stations)
        {
            BaseParamPlane<double> own;
            if (!GetRailFrame(*rail, frames, station.parameter, own))
                return;
            carried.push_back(&station == &stations.front() ? station.profile : Carried(station.profile.Get(), own, first));
            if (!carried.back())
                return;
            compared.push_back(carried.back().Get());
        }
        GetCurveOrientation(compared, orientations);
        StoreOrientationList(*this, 2, orientations);
    }

    std::vector<const Curve*> ordered;
    std::vector<double> parameters;
    for (const ProfileSortEntry& station : stations)
    {
        ordered.push_back(station.profile.Get());
        parameters.push_back(station.parameter);
    }
    std::vector<IwBSplineCurve*> aligned;
    std::vector<double> profileKinks;
    if (!CreateAlignedCrossSections(ordered, orientations, GetTolerance(), makeCompatibleType, numPoints, aligned,
                                    profileKinks))
        return;
    OwnedCurves sections(aligned.begin(), aligned.end());

    const IwExtent1d domain = rail->GetDomain();
    const auto collapsedCopy = [&](const P3& point)
    {
        std::unique_ptr<IwBSplineCurve> copy(NewIwBSplineCurve(sections.front().get()));
        CollapseToPoint(copy.get(), point);
        return copy;
    };
    // An end counts as pointed only where a point section is added: a profile at that end leaves it flat,
    // to be capped like any other.
    pointyStart = pointyStart && std::abs(parameters.front() - domain.min) > 1e-10;
    pointyEnd = pointyEnd && std::abs(parameters.back() - domain.max) > 1e-10;
    if (pointyStart)
    {
        sections.insert(sections.begin(), collapsedCopy(rail->GetStartPoint()));
        parameters.insert(parameters.begin(), domain.min);
    }
    if (pointyEnd)
    {
        sections.push_back(collapsedCopy(rail->GetEndPoint()));
        parameters.push_back(domain.max);
    }
    if (closingSection && parameters.back() != domain.max)
    {
        std::unique_ptr<IwBSplineCurve> copy(NewIwBSplineCurve(sections.front().get()));
        if (rail->GetStartTangent().Dot(rail->GetEndTangent()) <= c_SweepTangentAlignment)
        {
            const BaseParamPlane<double> start = GetFrame(*rail->GetSegment(0)->GetCurve(), domain.min, 0, frames);
            const size_t last = rail->GetSegmentCount() - 1;
            const BaseParamPlane<double> end = GetFrame(*rail->GetSegment(last)->GetCurve(), domain.max, last, frames);
            BaseMatrix<double> matrix;
            matrix.FrameToFrame(start, end);
            TransformCurve(copy.get(), matrix);
        }
        sections.push_back(std::move(copy));
        parameters.push_back(domain.max);
    }

    OneRailSweeper sweeper(GetTolerance());
    std::vector<IwBSplineCurve*> kernelSections;
    for (const auto& section : sections)
        kernelSections.push_back(section.get());
    if (!sweeper.Initialize(frames, rail.Get(), scalingRail, kernelSections, parameters, fusedJoints))
        return;
    bool maintainHeight = true;
    GetBoolInput(6, maintainHeight);
    sweeper.SetMaintainHeight(maintainHeight);

    IwBrep* swept = CreateMiteredSweep(sweeper, *rail, singleProfile, profileKinks);
    if (!swept)
        return;
    std::vector<IwBrep*> bodies;
    NormalizeBrep(swept, bodies);

    bool cap = false;
    if (capEnds && !rail->IsClosed())
        cap = (!pointyStart && IsClosedPlanarSection(sections.front().get())) ||
              (!pointyEnd && IsClosedPlanarSection(sections.back().get()));
    std::vector<GeomObjectBase*> sources(profiles.begin(), profiles.end());
    sources.push_back(selectedRail);
    if (scalingRail)
        sources.push_back(scalingRail);
    AddSweptBodies(bodies, cap, sources, created);
}
