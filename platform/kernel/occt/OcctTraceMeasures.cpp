#include "platform/kernel/occt/OcctTraceMeasures.h"

#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_SweptSurface.hxx>

namespace
{
// A measure evaluates the curve, the trim and the surface through adaptors over their whole intervals, the
// checker through adaptors over the edge's (a B-spline's ends then evaluated span by span) and, for a line or
// circle on a plane, as that line or circle in space: a few units in the last place of the coordinates apart.
// Twice the allowance OcctEdgeInFace makes for the checker's evaluations, a billionth of the coordinates, keeps
// a distance counted here at least as far from the tolerance as the checker's.
constexpr double c_Rounding = 2e-9;

// The profile of the swept surface that `surface` is or lies under (through trimmed and offset ones), null for
// another. OCCT's division of faces at creases gives a linear extrusion a new profile in place, without the
// knots its surface tool can remove (OcctCreaseBandsApart): the trims on it then lie elsewhere in space. The
// division's other changes to curves and surfaces are made on copies. Asked of every trim kept and looked up,
// mostly B-spline surfaces and planes: their exact types are compared, not cast to (OCCT's casts search the
// class hierarchy; the swept surfaces are the extrusion and the revolution).
Handle(Geom_Curve) Profile(const Handle(Geom_Surface) & of)
{
    const Geom_Surface* surface = of.get();
    for (;;)
    {
        const Handle(Standard_Type)& type = surface->DynamicType();
        if (type == STANDARD_TYPE(Geom_RectangularTrimmedSurface))
            surface = static_cast<const Geom_RectangularTrimmedSurface*>(surface)->BasisSurface().get();
        else if (type == STANDARD_TYPE(Geom_OffsetSurface))
            surface = static_cast<const Geom_OffsetSurface*>(surface)->BasisSurface().get();
        else if (type == STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion) || type == STANDARD_TYPE(Geom_SurfaceOfRevolution))
            return static_cast<const Geom_SweptSurface*>(surface)->BasisCurve();
        else
            return {};
    }
}
} // namespace

void OcctTraceMeasures::Add(const Handle(Geom_Curve) & curve, double first, double last,
                            const Handle(Geom2d_Curve) & trim, const Handle(Geom_Surface) & surface, double off,
                            double size)
{
    m_byTrim.emplace(trim.get(), Measured{curve, first, last, trim, surface, Profile(surface), off + c_Rounding * size});
}

bool OcctTraceMeasures::LiesWithin(const Handle(Geom_Curve) & curve, double first, double last,
                                   const Handle(Geom2d_Curve) & trim, const Handle(Geom_Surface) & surface,
                                   double tolerance) const
{
    const auto [from, to] = m_byTrim.equal_range(trim.get());
    for (auto it = from; it != to; ++it)
    {
        const Measured& m = it->second;
        if (m.curve == curve && m.first == first && m.last == last && m.surface == surface &&
            m.profile == Profile(surface))
            return m.bound < tolerance;
    }
    return false;
}
