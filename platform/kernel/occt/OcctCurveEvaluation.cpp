#include "platform/kernel/occt/OcctCurveEvaluation.h"

#include "platform/kernel/occt/OcctGeometry.h"

#include <BSplCLib_Cache.hxx>
#include <BSplCLib_CacheParams.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace
{
// One curve's span form. The slot holds the curve itself, so that no other curve can come to
// live at its address while the slot is in use.
template <class BSpline>
struct SpanSlot
{
    Handle(BSpline) curve;
    std::uint64_t revision = 0;
    Handle(BSplCLib_Cache) form;
    // The span the form stands for, located as the form locates it.
    std::unique_ptr<BSplCLib_CacheParams> span;
};

// Few slots: a thread walks one edge at a time, with its curve and a trim or two.
// Curves are compared by address, not by handle: taking a handle would make every thread
// write the shared curve's reference count at each evaluation.
constexpr std::size_t kSlotCount = 4;

template <class BSpline>
struct SpanSlots
{
    std::array<SpanSlot<BSpline>, kSlotCount> slots;
    std::size_t next = 0;
};

// Within a few rounding steps of a knot, which span holds the parameter is decided by OCCT's
// own knot search, with its tolerance; at a corner (a knot of full multiplicity) the two
// spans give different derivatives.
bool NearSpanEnd(const BSplCLib_CacheParams& span, double t)
{
    const double end = span.SpanStart + span.SpanLength;
    const double step = 16 * std::numeric_limits<double>::epsilon() *
                        std::max({1.0, std::abs(span.SpanStart), std::abs(end)});
    const double local = span.PeriodicNormalization(t);
    return std::abs(local - span.SpanStart) <= step || std::abs(end - local) <= step;
}

// The span form of the curve around t, built when the thread has none for it (or the
// geometry changed since) and rebuilt when t has left the kept span; null where t lies
// at a knot.
template <class BSpline>
const BSplCLib_Cache* SpanAround(const BSpline* curve, double t)
{
    thread_local SpanSlots<BSpline> local;
    const std::uint64_t revision = IwGeometryRevision();
    SpanSlot<BSpline>* slot = nullptr;
    for (SpanSlot<BSpline>& candidate : local.slots)
        if (candidate.curve.get() == curve && candidate.revision == revision)
        {
            slot = &candidate;
            break;
        }
    const TColStd_Array1OfReal& knots = curve->KnotSequence();
    if (slot == nullptr)
    {
        slot = &local.slots[local.next];
        local.next = (local.next + 1) % kSlotCount;
        // Cleared first: should building the form throw, the slot must not claim the curve.
        slot->curve.Nullify();
        slot->form = new BSplCLib_Cache(curve->Degree(), curve->IsPeriodic(), knots, curve->Poles(),
                                        curve->Weights());
        slot->span = std::make_unique<BSplCLib_CacheParams>(curve->Degree(), curve->IsPeriodic(), knots);
        slot->span->SpanLength = -1; // no span yet
        slot->curve = curve;
        slot->revision = revision;
    }
    BSplCLib_CacheParams& span = *slot->span;
    if (span.SpanLength < 0 || !span.IsCacheValid(t))
    {
        span.SpanLength = -1;
        slot->form->BuildCache(t, knots, curve->Poles(), curve->Weights());
        double located = span.PeriodicNormalization(t);
        span.LocateParameter(located, knots);
    }
    return NearSpanEnd(span, t) ? nullptr : slot->form.get();
}

template <class Curve, class BSpline, class Pnt, class Vec>
void D1(const Handle(Curve) & curve, double t, Pnt& point, Vec& derivative)
{
    if (curve->DynamicType() == STANDARD_TYPE(BSpline))
        if (const BSplCLib_Cache* form = SpanAround(static_cast<const BSpline*>(curve.get()), t))
        {
            form->D1(t, point, derivative);
            return;
        }
    curve->D1(t, point, derivative);
}
} // namespace

void CurveD1(const Handle(Geom_Curve) & curve, double t, gp_Pnt& point, gp_Vec& derivative)
{
    D1<Geom_Curve, Geom_BSplineCurve>(curve, t, point, derivative);
}

void CurveD1(const Handle(Geom2d_Curve) & curve, double t, gp_Pnt2d& point, gp_Vec2d& derivative)
{
    D1<Geom2d_Curve, Geom2d_BSplineCurve>(curve, t, point, derivative);
}
