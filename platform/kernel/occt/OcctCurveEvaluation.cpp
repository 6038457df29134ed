#include "platform/kernel/occt/OcctCurveEvaluation.h"

#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctKeptSpan.h"

#include <BSplCLib_Cache.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>

#include <array>
#include <cstdint>
#include <optional>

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
    std::optional<KeptSpan> span;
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

// Out of line, so that a slot search reaches the thread's slots once: inlined, the compiler
// reached the thread's variable again for each slot's test rather than keep its address, and
// from the shared library each reach is a call.
template <class BSpline>
[[gnu::noinline]] SpanSlots<BSpline>& ThreadSlots()
{
    thread_local SpanSlots<BSpline> local;
    return local;
}

template <class BSpline>
void ReleaseSlots(SpanSlots<BSpline>& local)
{
    for (SpanSlot<BSpline>& slot : local.slots)
    {
        slot.curve.Nullify();
        slot.form.Nullify();
        slot.span.reset();
    }
}

// The thread's slot for the curve, made (with no span yet) when the thread has none for it
// or the geometry changed since.
template <class BSpline>
SpanSlot<BSpline>& SlotOf(const BSpline* curve)
{
    SpanSlots<BSpline>& local = ThreadSlots<BSpline>();
    const std::uint64_t revision = IwGeometryRevision();
    for (SpanSlot<BSpline>& candidate : local.slots)
        if (candidate.curve.get() == curve && candidate.revision == revision)
            return candidate;
    SpanSlot<BSpline>& slot = local.slots[local.next];
    local.next = (local.next + 1) % kSlotCount;
    // Cleared first: should building the form throw, the slot must not claim the curve.
    slot.curve.Nullify();
    const TColStd_Array1OfReal& knots = curve->KnotSequence();
    slot.form = new BSplCLib_Cache(curve->Degree(), curve->IsPeriodic(), knots, curve->Poles(), curve->Weights());
    slot.span.emplace(curve->Degree(), curve->IsPeriodic(), knots);
    slot.curve = curve;
    slot.revision = revision;
    return slot;
}

// The slot's form around t, rebuilt when t has left the kept span; null where t lies at a
// knot.
template <class BSpline>
const BSplCLib_Cache* SpanAround(SpanSlot<BSpline>& slot, const BSpline* curve, double t)
{
    KeptSpan& span = *slot.span;
    if (span.Holds(t))
        return slot.form.get();
    if (!span.Stale(t))
        return span.AtEnd(t) ? nullptr : slot.form.get();
    // Samples at knots come often, from either side of the span last kept.
    if (span.NearEndKnot(t))
        return nullptr;
    // The span is located before the form is rebuilt: at its ends OCCT's own evaluation
    // answers, so a form built there would serve no point, and the kept one may still
    // serve the points that follow.
    const KeptSpan::State kept = span.Save();
    span.Locate(t, curve->KnotSequence());
    if (span.AtEnd(t))
    {
        span.Restore(kept);
        return nullptr;
    }
    const KeptSpan::State located = span.Save();
    span.Forget();
    slot.form->BuildCache(t, curve->KnotSequence(), curve->Poles(), curve->Weights());
    span.Restore(located);
    return slot.form.get();
}

// Evaluates at each parameter with the span form where the thread has one for the curve
// there, else with OCCT's own evaluation of the curve.
template <class BSpline, class Curve, class ByForm, class ByCurve>
void Evaluate(const Handle(Curve) & curve, const double* ts, std::size_t count, ByForm byForm, ByCurve byCurve)
{
    if (curve->DynamicType() == STANDARD_TYPE(BSpline))
    {
        const auto* spline = static_cast<const BSpline*>(curve.get());
        // A lone point at an end of the curve lies on a knot, where OCCT's own evaluation
        // answers anyway: a slot taken for it would hold a form no point uses and could push
        // out the form of a curve being walked (an edge's trim is looked up at its ends).
        if (count == 1 && (ts[0] == spline->FirstParameter() || ts[0] == spline->LastParameter()))
        {
            byCurve(*curve, 0);
            return;
        }
        SpanSlot<BSpline>& slot = SlotOf(spline);
        for (std::size_t i = 0; i < count; ++i)
            if (const BSplCLib_Cache* form = SpanAround(slot, spline, ts[i]))
                byForm(*form, i);
            else
                byCurve(*curve, i);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        byCurve(*curve, i);
}

template <class BSpline, class Curve, class Pnt>
void PointsOf(const Handle(Curve) & curve, const double* ts, std::size_t count, Pnt* points)
{
    Evaluate<BSpline>(
        curve, ts, count, [&](const BSplCLib_Cache& form, std::size_t i) { form.D0(ts[i], points[i]); },
        [&](const Curve& own, std::size_t i) { own.D0(ts[i], points[i]); });
}

template <class BSpline, class Curve, class Pnt, class Vec>
void PointAndDerivative(const Handle(Curve) & curve, double t, Pnt& point, Vec& derivative)
{
    Evaluate<BSpline>(
        curve, &t, 1, [&](const BSplCLib_Cache& form, std::size_t) { form.D1(t, point, derivative); },
        [&](const Curve& own, std::size_t) { own.D1(t, point, derivative); });
}
} // namespace

void CurveD0(const Handle(Geom_Curve) & curve, const double* ts, std::size_t count, gp_Pnt* points)
{
    PointsOf<Geom_BSplineCurve>(curve, ts, count, points);
}

void CurveD0(const Handle(Geom2d_Curve) & curve, const double* ts, std::size_t count, gp_Pnt2d* points)
{
    PointsOf<Geom2d_BSplineCurve>(curve, ts, count, points);
}

void CurveD1(const Handle(Geom_Curve) & curve, double t, gp_Pnt& point, gp_Vec& derivative)
{
    PointAndDerivative<Geom_BSplineCurve>(curve, t, point, derivative);
}

void CurveD1(const Handle(Geom2d_Curve) & curve, double t, gp_Pnt2d& point, gp_Vec2d& derivative)
{
    PointAndDerivative<Geom2d_BSplineCurve>(curve, t, point, derivative);
}

void ReleaseThreadCurveForms()
{
    ReleaseSlots(ThreadSlots<Geom_BSplineCurve>());
    ReleaseSlots(ThreadSlots<Geom2d_BSplineCurve>());
}
