#include "fileio/ONConversionCost.h"

#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Geometry.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr std::uint64_t c_FaceCost = 1000000;

// Per byte, against a mesh's: B-reps take 100 to 700 microseconds a kilobyte, curves and points 20 to 70,
// meshes about 1.
std::uint64_t CostPerByte(ON::object_type type)
{
    if (type == ON::surface_object || type == ON::brep_object || type == ON::extrusion_object)
        return 100;
    return type == ON::point_object || type == ON::curve_object ? 30 : 1;
}

// Spans a knot vector (without its end knots) is divided into by its interior knots repeated at least
// `degree` times, below tangent continuity.
std::uint64_t CreasedSpans(const std::vector<double>& knots, int degree)
{
    if (degree < 1 || knots.size() < 2 * static_cast<std::size_t>(degree))
        return 1;
    const double first = knots[degree - 1], last = knots[knots.size() - degree];
    std::uint64_t spans = 1;
    for (std::size_t i = 0; i < knots.size();)
    {
        std::size_t next = i + 1;
        while (next < knots.size() && knots[next] == knots[i])
            ++next;
        if (knots[i] > first && knots[i] < last && next - i >= static_cast<std::size_t>(degree))
            ++spans;
        i = next;
    }
    return spans;
}

// At most a million faces a surface, so that no damaged file's sum overflows.
std::uint64_t FacesAfterSplit(const ON_Object* surface)
{
    constexpr std::uint64_t c_MostFaces = 1000000;
    const ON_NurbsSurface* nurbs = ON_NurbsSurface::Cast(surface);
    if (!nurbs)
        return 1;
    const std::uint64_t u = std::min(CreasedSpans(nurbs->m_knot[0], nurbs->m_order[0] - 1), c_MostFaces);
    const std::uint64_t v = std::min(CreasedSpans(nurbs->m_knot[1], nurbs->m_order[1] - 1), c_MostFaces);
    return std::min(u * v, c_MostFaces);
}
} // namespace

std::uint64_t ONConversionCost(const ON_Object& object, std::uint64_t recordBytes)
{
    std::uint64_t faces = 0;
    if (const ON_Brep* brep = ON_Brep::Cast(&object))
    {
        for (const ON_BrepFace& face : brep->m_F)
            faces += face.m_si >= 0 && static_cast<std::size_t>(face.m_si) < brep->m_S.size()
                         ? FacesAfterSplit(brep->m_S[face.m_si])
                         : 1;
    }
    else if (object.ObjectType() == ON::surface_object)
    {
        faces = FacesAfterSplit(&object);
    }
    return recordBytes * CostPerByte(object.ObjectType()) + faces * c_FaceCost;
}
