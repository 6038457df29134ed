#include "platform/kernel/occt/OcctBinaryCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{
constexpr int c_MaxNesting = 16;

// Type codes of OCCT's binary curves (2D and 3D) and surfaces.
enum CurveCode : std::uint8_t
{
    CurveBezier = 6,
    CurveBSpline = 7,
    CurveTrimmed = 8,
    CurveOffset = 9,
};
enum SurfaceCode : std::uint8_t
{
    SurfaceExtrusion = 6,
    SurfaceRevolution = 7,
    SurfaceBezier = 8,
    SurfaceBSpline = 9,
    SurfaceTrimmed = 10,
    SurfaceOffset = 11,
};

class Cursor
{
public:
    explicit Cursor(const std::string& bytes) : m_bytes(bytes) {}

    std::size_t Left() const { return m_bytes.size() - m_at; }
    bool Skip(std::size_t count)
    {
        if (count > Left())
            return false;
        m_at += count;
        return true;
    }
    template <class T>
    bool Get(T& value)
    {
        if (sizeof(T) > Left())
            return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    // `count` items of `size` bytes follow.
    bool Holds(std::int64_t count, std::int64_t size) const
    {
        return count >= 0 && count <= static_cast<std::int64_t>(Left()) / size;
    }

private:
    const std::string& m_bytes;
    std::size_t m_at = 0;
};

constexpr std::int64_t c_Real = 8;
constexpr std::int64_t c_Multiplicity = 4;
constexpr std::int64_t c_Knot = c_Real + c_Multiplicity;
// Every number of a curve or surface (coordinates, directions, radii, weights, knots, trims, offsets) lies
// within this of zero: far beyond any model, yet far enough from overflow that what OCCT computes from
// them stays finite. A number that is not finite spreads into every parameter derived from it; OCCT
// trims a surface at a NaN parameter by reversing it over and over until the stack runs out, and moves
// the trim parameters of a periodic basis into its period step by step, which never ends far away.
constexpr double c_MaxNumber = 1e12;

// `count` numbers follow, each of them usable.
bool NumbersFit(Cursor& in, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i)
    {
        double value = 0;
        if (!in.Get(value) || !(std::abs(value) <= c_MaxNumber))
            return false;
    }
    return true;
}

// `count` poles of `coordinates` numbers, each followed by its weight when `rational`.
bool PolesFit(Cursor& in, std::int64_t count, int coordinates, bool rational)
{
    if (!in.Holds(count, (coordinates + (rational ? 1 : 0)) * c_Real))
        return false;
    return NumbersFit(in, count * (coordinates + (rational ? 1 : 0)));
}

// `count` knots, each a value and a multiplicity.
bool KnotsFit(Cursor& in, std::int64_t count)
{
    if (!in.Holds(count, c_Knot))
        return false;
    for (std::int64_t i = 0; i < count; ++i)
    {
        if (!NumbersFit(in, 1) || !in.Skip(c_Multiplicity))
            return false;
    }
    return true;
}

// How many numbers the curves and surfaces of fixed size hold, by type code: lines, circles, ellipses,
// parabolas and hyperbolas (a point, the axis directions, the radii or focal length); planes, cylinders,
// cones, spheres and tori (a point, three directions, the radii and angle).
constexpr int c_FixedCurve3dNumbers[] = {0, 6, 13, 14, 13, 14};
constexpr int c_FixedCurve2dNumbers[] = {0, 4, 7, 8, 7, 8};
constexpr int c_FixedSurfaceNumbers[] = {0, 12, 13, 14, 13, 14};

bool CurveFits(Cursor& in, int dimension, int depth)
{
    std::uint8_t code = 0;
    if (depth > c_MaxNesting || !in.Get(code))
        return false;
    switch (code)
    {
    case CurveBezier:
    {
        std::uint8_t rational = 0;
        std::uint16_t degree = 0;
        return in.Get(rational) && in.Get(degree) && PolesFit(in, degree + 1, dimension, rational != 0);
    }
    case CurveBSpline:
    {
        std::uint8_t rational = 0, periodic = 0;
        std::uint16_t degree = 0;
        std::int32_t poles = 0, knots = 0;
        if (!in.Get(rational) || !in.Get(periodic) || !in.Get(degree) || !in.Get(poles) || !in.Get(knots))
            return false;
        return PolesFit(in, poles, dimension, rational != 0) && KnotsFit(in, knots);
    }
    case CurveTrimmed: return NumbersFit(in, 2) && CurveFits(in, dimension, depth + 1);
    case CurveOffset:
        // A 3D offset curve also holds its direction.
        return NumbersFit(in, dimension == 3 ? 4 : 1) && CurveFits(in, dimension, depth + 1);
    default:
        if (code < std::size(c_FixedCurve3dNumbers))
            return NumbersFit(in, (dimension == 3 ? c_FixedCurve3dNumbers : c_FixedCurve2dNumbers)[code]);
        return true; // OCCT refuses an unknown type
    }
}

bool SurfaceFits(Cursor& in, int depth)
{
    std::uint8_t code = 0;
    if (depth > c_MaxNesting || !in.Get(code))
        return false;
    switch (code)
    {
    case SurfaceExtrusion: return NumbersFit(in, 3) && CurveFits(in, 3, depth + 1);
    case SurfaceRevolution: return NumbersFit(in, 6) && CurveFits(in, 3, depth + 1);
    case SurfaceBezier:
    {
        std::uint8_t uRational = 0, vRational = 0;
        std::uint16_t uDegree = 0, vDegree = 0;
        if (!in.Get(uRational) || !in.Get(vRational) || !in.Get(uDegree) || !in.Get(vDegree))
            return false;
        return PolesFit(in, std::int64_t(uDegree + 1) * (vDegree + 1), 3, uRational || vRational);
    }
    case SurfaceBSpline:
    {
        std::uint8_t flags[4] = {};
        std::uint16_t degrees[2] = {};
        std::int32_t uPoles = 0, vPoles = 0, uKnots = 0, vKnots = 0;
        for (std::uint8_t& flag : flags)
        {
            if (!in.Get(flag))
                return false;
        }
        if (!in.Get(degrees[0]) || !in.Get(degrees[1]) || !in.Get(uPoles) || !in.Get(vPoles) || !in.Get(uKnots) ||
            !in.Get(vKnots) || uPoles < 0 || vPoles < 0)
            return false;
        return PolesFit(in, std::int64_t(uPoles) * vPoles, 3, flags[0] || flags[1]) && KnotsFit(in, uKnots) &&
               KnotsFit(in, vKnots);
    }
    case SurfaceTrimmed: return NumbersFit(in, 4) && SurfaceFits(in, depth + 1);
    case SurfaceOffset: return NumbersFit(in, 1) && SurfaceFits(in, depth + 1);
    default:
        if (code < std::size(c_FixedSurfaceNumbers))
            return NumbersFit(in, c_FixedSurfaceNumbers[code]);
        return true;
    }
}
}

bool BinaryCurveFits(const std::string& bytes, int dimension)
{
    Cursor in(bytes);
    return CurveFits(in, dimension, 0);
}

bool BinarySurfaceFits(const std::string& bytes)
{
    Cursor in(bytes);
    return SurfaceFits(in, 0);
}
