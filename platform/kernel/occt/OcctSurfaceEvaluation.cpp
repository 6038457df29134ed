#include "platform/kernel/occt/OcctSurfaceEvaluation.h"

#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctKeptSpan.h"

#include <BSplSLib_Cache.hxx>
#include <Geom_BSplineSurface.hxx>

#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace
{
// A form built earlier for another patch of the slot's surface, with the spans it stands for. A
// form depends on its patch alone (OCCT builds it from the located spans, not from the point it
// was asked at), so a walk that comes back to a patch (the next edge of a loop, a trim along a
// knot line) takes it up again instead of building it once more.
struct SpareForm
{
    Handle(BSplSLib_Cache) form;
    KeptSpan::State spanU, spanV;
    bool built = false;
};

// How many patches a slot keeps besides its current one.
constexpr std::size_t kSpareCount = 32;

// One surface's patch form. The slot holds the surface itself, so that no other surface can
// come to live at its address while the slot is in use.
struct PatchSlot
{
    Handle(Geom_BSplineSurface) surface;
    std::uint64_t revision = 0;
    Handle(BSplSLib_Cache) form;
    std::optional<KeptSpan> spanU, spanV;
    // The spares in use are the first spareCount; once all are, the oldest gives way.
    std::array<SpareForm, kSpareCount> spares;
    std::size_t spareCount = 0;
    std::size_t nextSpare = 0;

    // Gives up the spares (their forms with them).
    void DropSpares()
    {
        for (std::size_t i = 0; i < spareCount; ++i)
            spares[i] = {};
        spareCount = 0;
        nextSpare = 0;
    }
    // The domain's ends, and whether the net's boundary row there collapses to one point
    // (u min, u max, v min, v max).
    double ends[4] = {0, 0, 0, 0};
    bool collapsed[4] = {false, false, false, false};
};

// Whether every pole of the net's boundary row (fixed u index) or column (fixed v index)
// is the same point.
bool Collapses(const TColgp_Array2OfPnt& poles, bool alongV, int index)
{
    const int first = alongV ? poles.LowerCol() : poles.LowerRow();
    const int last = alongV ? poles.UpperCol() : poles.UpperRow();
    const gp_Pnt& start = alongV ? poles(index, first) : poles(first, index);
    for (int k = first + 1; k <= last; ++k)
        if (!(alongV ? poles(index, k) : poles(k, index)).IsEqual(start, 0))
            return false;
    return true;
}

// Few slots: a thread walks the trims of one face at a time. Surfaces are compared by
// address, not by handle: taking a handle would make every thread write the shared
// surface's reference count at each evaluation.
constexpr std::size_t kSlotCount = 4;

struct PatchSlots
{
    std::array<PatchSlot, kSlotCount> slots;
    std::size_t next = 0;
};

// The thread's slot for the surface, made (with no patch yet) when the thread has none for it
// or the geometry changed since.
PatchSlots& ThreadSlots()
{
    thread_local PatchSlots local;
    return local;
}

PatchSlot& SlotOf(const Geom_BSplineSurface* surface)
{
    PatchSlots& local = ThreadSlots();
    const std::uint64_t revision = IwGeometryRevision();
    for (PatchSlot& candidate : local.slots)
        if (candidate.surface.get() == surface && candidate.revision == revision)
            return candidate;
    PatchSlot& slot = local.slots[local.next];
    local.next = (local.next + 1) % kSlotCount;
    // Cleared first: should building the form throw, the slot must not claim the surface.
    slot.surface.Nullify();
    const TColStd_Array1OfReal& knotsU = surface->UKnotSequence();
    const TColStd_Array1OfReal& knotsV = surface->VKnotSequence();
    slot.form = new BSplSLib_Cache(surface->UDegree(), surface->IsUPeriodic(), knotsU, surface->VDegree(),
                                   surface->IsVPeriodic(), knotsV, surface->Weights());
    slot.spanU.emplace(surface->UDegree(), surface->IsUPeriodic(), knotsU);
    slot.spanV.emplace(surface->VDegree(), surface->IsVPeriodic(), knotsV);
    slot.DropSpares();
    surface->Bounds(slot.ends[0], slot.ends[1], slot.ends[2], slot.ends[3]);
    const TColgp_Array2OfPnt& poles = surface->Poles();
    slot.collapsed[0] = Collapses(poles, true, poles.LowerRow());
    slot.collapsed[1] = Collapses(poles, true, poles.UpperRow());
    slot.collapsed[2] = Collapses(poles, false, poles.LowerCol());
    slot.collapsed[3] = Collapses(poles, false, poles.UpperCol());
    slot.surface = surface;
    slot.revision = revision;
    return slot;
}

// Whether t lies on a knot line where the form may not answer. At the domain's own ends
// only one span holds t, so the form answers there (trims along the boundary of a face
// sit on those lines), unless the boundary collapses: only OCCT's own evaluation keeps a
// collapsed row one exact point. first: index of the direction's first end in the slot.
bool OnInnerKnot(const KeptSpan& span, double t, const PatchSlot& slot, int first)
{
    if (!span.AtEnd(t))
        return false;
    for (int end : {first, first + 1})
    {
        const double at = slot.ends[end];
        if (std::abs(t - at) <= 16 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::abs(at)))
            return slot.collapsed[end];
    }
    return true;
}

// The slot's form around (u, v), rebuilt when (u, v) has left the kept patch; null where
// (u, v) lies on a knot line.
const BSplSLib_Cache* PatchAround(PatchSlot& slot, const Geom_BSplineSurface* surface, double u, double v)
{
    KeptSpan& spanU = *slot.spanU;
    KeptSpan& spanV = *slot.spanV;
    if (spanU.Holds(u) && spanV.Holds(v))
        return slot.form.get();
    if (!spanU.Stale(u) && !spanV.Stale(v))
        return OnInnerKnot(spanU, u, slot, 0) || OnInnerKnot(spanV, v, slot, 2) ? nullptr : slot.form.get();
    // The patch is located before the form is rebuilt: on its knot lines OCCT's own
    // evaluation answers, so a form built there would serve no point, and the kept one may
    // still serve the points that follow.
    const TColStd_Array1OfReal& knotsU = surface->UKnotSequence();
    const TColStd_Array1OfReal& knotsV = surface->VKnotSequence();
    const KeptSpan::State keptU = spanU.Save();
    const KeptSpan::State keptV = spanV.Save();
    spanU.Locate(u, knotsU);
    spanV.Locate(v, knotsV);
    if (OnInnerKnot(spanU, u, slot, 0) || OnInnerKnot(spanV, v, slot, 2))
    {
        spanU.Restore(keptU);
        spanV.Restore(keptV);
        return nullptr;
    }
    const KeptSpan::State locatedU = spanU.Save();
    const KeptSpan::State locatedV = spanV.Save();
    // Unknown until the form stands for them: a throw below leaves no claim.
    spanU.Forget();
    spanV.Forget();
    // The form left becomes a spare (a slot that had none built yet leaves nothing), and the
    // patch's own spare, where one is kept, becomes the form. OCCT's test may find a point at a
    // span's end outside the span that its search then gives again: the form stays.
    const bool leftBuilt = keptU.spanLength >= 0 && keptV.spanLength >= 0;
    if (leftBuilt && keptU.spanIndex == locatedU.spanIndex && keptV.spanIndex == locatedV.spanIndex)
    {
        spanU.Restore(locatedU);
        spanV.Restore(locatedV);
        return slot.form.get();
    }
    for (std::size_t i = 0; i < slot.spareCount; ++i)
    {
        SpareForm& spare = slot.spares[i];
        if (spare.built && spare.spanU.spanIndex == locatedU.spanIndex &&
            spare.spanV.spanIndex == locatedV.spanIndex)
        {
            std::swap(spare.form, slot.form);
            spare.spanU = keptU;
            spare.spanV = keptV;
            spare.built = leftBuilt;
            spanU.Restore(locatedU);
            spanV.Restore(locatedV);
            return slot.form.get();
        }
    }
    if (leftBuilt)
    {
        // The oldest spare's form is rebuilt for the new patch; until all are in use a new one is made.
        const bool full = slot.spareCount == kSpareCount;
        SpareForm& spare = slot.spares[full ? slot.nextSpare : slot.spareCount];
        Handle(BSplSLib_Cache) rebuilt = spare.form;
        if (rebuilt.IsNull())
            rebuilt =
                new BSplSLib_Cache(surface->UDegree(), surface->IsUPeriodic(), knotsU, surface->VDegree(),
                                   surface->IsVPeriodic(), knotsV, surface->Weights());
        spare.form = slot.form;
        spare.spanU = keptU;
        spare.spanV = keptV;
        spare.built = true;
        slot.form = rebuilt;
        if (full)
            slot.nextSpare = (slot.nextSpare + 1) % kSpareCount;
        else
            ++slot.spareCount;
    }
    slot.form->BuildCache(u, v, knotsU, knotsV, surface->Poles(), surface->Weights());
    spanU.Restore(locatedU);
    spanV.Restore(locatedV);
    return slot.form.get();
}
} // namespace

void SurfaceD0(const Handle(Geom_Surface) & surface, const gp_Pnt2d* uvs, std::size_t count, gp_Pnt* points)
{
    const auto* spline = surface->DynamicType() == STANDARD_TYPE(Geom_BSplineSurface)
                             ? static_cast<const Geom_BSplineSurface*>(surface.get())
                             : nullptr;
    // Periodic nets are left to OCCT's own evaluation: on a net with fewer spans than its
    // degree, OCCT's span search placed a knot in a span that does not end there, so the
    // knot-line rule below could not keep such points equal to OCCT's own.
    if (spline != nullptr && !spline->IsUPeriodic() && !spline->IsVPeriodic())
    {
        PatchSlot& slot = SlotOf(spline);
        for (std::size_t i = 0; i < count; ++i)
            if (const BSplSLib_Cache* form = PatchAround(slot, spline, uvs[i].X(), uvs[i].Y()))
                form->D0(uvs[i].X(), uvs[i].Y(), points[i]);
            else
                surface->D0(uvs[i].X(), uvs[i].Y(), points[i]);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        surface->D0(uvs[i].X(), uvs[i].Y(), points[i]);
}

void ReleaseThreadSurfaceForms()
{
    for (PatchSlot& slot : ThreadSlots().slots)
    {
        slot.surface.Nullify();
        slot.form.Nullify();
        slot.spanU.reset();
        slot.spanV.reset();
        slot.DropSpares();
    }
}
