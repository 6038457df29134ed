#include "platform/kernel/occt/OcctSurfaceEvaluation.h"

#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctKeptSpan.h"

#include <BSplSLib_Cache.hxx>
#include <Geom_BSplineSurface.hxx>

#include <array>
#include <cstdint>
#include <optional>

namespace
{
// One surface's patch form. The slot holds the surface itself, so that no other surface can
// come to live at its address while the slot is in use.
struct PatchSlot
{
    Handle(Geom_BSplineSurface) surface;
    std::uint64_t revision = 0;
    Handle(BSplSLib_Cache) form;
    std::optional<KeptSpan> spanU, spanV;
};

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
PatchSlot& SlotOf(const Geom_BSplineSurface* surface)
{
    thread_local PatchSlots local;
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
    slot.surface = surface;
    slot.revision = revision;
    return slot;
}

// The slot's form around (u, v), rebuilt when (u, v) has left the kept patch; null where
// (u, v) lies on a knot line.
const BSplSLib_Cache* PatchAround(PatchSlot& slot, const Geom_BSplineSurface* surface, double u, double v)
{
    KeptSpan& spanU = *slot.spanU;
    KeptSpan& spanV = *slot.spanV;
    if (spanU.Holds(u) && spanV.Holds(v))
        return slot.form.get();
    if (spanU.Stale(u) || spanV.Stale(v))
    {
        spanU.Forget();
        spanV.Forget();
        const TColStd_Array1OfReal& knotsU = surface->UKnotSequence();
        const TColStd_Array1OfReal& knotsV = surface->VKnotSequence();
        slot.form->BuildCache(u, v, knotsU, knotsV, surface->Poles(), surface->Weights());
        spanU.Locate(u, knotsU);
        spanV.Locate(v, knotsV);
    }
    return spanU.AtEnd(u) || spanV.AtEnd(v) ? nullptr : slot.form.get();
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
