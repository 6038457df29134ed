#include "platform/kernel/occt/OcctBinaryCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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
constexpr std::int64_t c_Knot = c_Real + 4; // value and multiplicity
// OCCT moves the trim parameters of a periodic basis into its period step by step; far beyond any model's
// parameters (or not finite) the steps no longer change the value and the reading never ends.
constexpr double c_MaxTrimParameter = 1e12;

bool TrimParametersFit(Cursor& in, int count)
{
    for (int i = 0; i < count; ++i)
    {
        double value = 0;
        if (!in.Get(value) || !(std::abs(value) <= c_MaxTrimParameter))
            return false;
    }
    return true;
}

bool CurveFits(Cursor& in, int dimension, int depth)
{
    std::uint8_t code = 0;
    if (depth > c_MaxNesting || !in.Get(code))
        return false;
    const std::int64_t point = dimension * c_Real;
    switch (code)
    {
    case CurveBezier:
    {
        std::uint8_t rational = 0;
        std::uint16_t degree = 0;
        return in.Get(rational) && in.Get(degree) && in.Holds(degree + 1, point + (rational ? c_Real : 0));
    }
    case CurveBSpline:
    {
        std::uint8_t rational = 0, periodic = 0;
        std::uint16_t degree = 0;
        std::int32_t poles = 0, knots = 0;
        if (!in.Get(rational) || !in.Get(periodic) || !in.Get(degree) || !in.Get(poles) || !in.Get(knots))
            return false;
        const std::int64_t poleSize = point + (rational ? c_Real : 0);
        return in.Holds(poles, poleSize) && in.Holds(knots, c_Knot) &&
               poles * poleSize + knots * c_Knot <= static_cast<std::int64_t>(in.Left());
    }
    case CurveTrimmed: return TrimParametersFit(in, 2) && CurveFits(in, dimension, depth + 1);
    case CurveOffset:
        // A 3D offset curve also holds its direction.
        return in.Skip(c_Real + (dimension == 3 ? 3 * c_Real : 0)) && CurveFits(in, dimension, depth + 1);
    default: return true; // fixed size: OCCT reads no more than it holds
    }
}

bool SurfaceFits(Cursor& in, int depth)
{
    std::uint8_t code = 0;
    if (depth > c_MaxNesting || !in.Get(code))
        return false;
    switch (code)
    {
    case SurfaceExtrusion: return in.Skip(3 * c_Real) && CurveFits(in, 3, depth + 1);
    case SurfaceRevolution: return in.Skip(6 * c_Real) && CurveFits(in, 3, depth + 1);
    case SurfaceBezier:
    {
        std::uint8_t uRational = 0, vRational = 0;
        std::uint16_t uDegree = 0, vDegree = 0;
        if (!in.Get(uRational) || !in.Get(vRational) || !in.Get(uDegree) || !in.Get(vDegree))
            return false;
        return in.Holds(std::int64_t(uDegree + 1) * (vDegree + 1),
                        3 * c_Real + (uRational || vRational ? c_Real : 0));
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
        const std::int64_t poleSize = 3 * c_Real + (flags[0] || flags[1] ? c_Real : 0);
        const std::int64_t poles = std::int64_t(uPoles) * vPoles;
        return in.Holds(poles, poleSize) && in.Holds(uKnots, c_Knot) && in.Holds(vKnots, c_Knot) &&
               poles * poleSize + (std::int64_t(uKnots) + vKnots) * c_Knot <= static_cast<std::int64_t>(in.Left());
    }
    case SurfaceTrimmed: return TrimParametersFit(in, 4) && SurfaceFits(in, depth + 1);
    case SurfaceOffset: return in.Skip(c_Real) && SurfaceFits(in, depth + 1);
    default: return true;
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
