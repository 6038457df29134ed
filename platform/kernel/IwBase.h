#pragma once

#include <cstdint>

// Basic value types, status codes and class codes shared by every kernel class.

using IwStatus = long;
constexpr IwStatus IW_SUCCESS = 1000;
constexpr IwStatus IW_ERR_GENERAL = 1001;
// An operation that ran and left nothing (an empty intersection, a body minus itself).
constexpr IwStatus IW_EMPTY_RESULT = 1002;
constexpr IwStatus IW_ERR_ASSERT = 1005;

// Class codes answered by GetType and tested by IsKindOf.
enum IwTypeCode : long
{
    IW_TYPE_OBJECT = 10000,
    IW_TYPE_ATTRIBUTE = 12000,
    IW_TYPE_CURVE = 14000,
    IW_TYPE_LINE = 14010,
    IW_TYPE_BSPLINE_CURVE = 14033,
    IW_TYPE_SURFACE = 15000,
    IW_TYPE_BSPLINE_SURFACE = 15002,
    IW_TYPE_PLANE = 15011,
    IW_TYPE_OFFSET_SURFACE = 15400,
    IW_TYPE_TOPOLOGY = 16000,
    IW_TYPE_BREP = 16001,
    IW_TYPE_FACE = 16002,
    IW_TYPE_CFACE = 16003,
    IW_TYPE_FACEUSE = 16004,
    IW_TYPE_LOOP = 16005,
    IW_TYPE_LOOPUSE = 16006,
    IW_TYPE_SHELL = 16007,
    IW_TYPE_REGION = 16008,
    IW_TYPE_EDGE = 16016,
    IW_TYPE_EDGEUSE = 16017,
    IW_TYPE_VERTEX = 16021,
    IW_TYPE_VERTEXUSE = 16022,
    IW_TYPE_POLY_BREP = 16101,
    IW_TYPE_POLY_VERTEX = 16102,
};

// How parameters are given to points that a curve or surface passes through.
enum IwCurveParameterizationType : int
{
    IW_CP_CHORDLENGTH = 0,
    IW_CP_CENTRIPETAL = 1,
    IW_CP_UNIFORM = 2,
};

// A parameter direction of a surface.
enum IwSurfParamType : int
{
    IW_SP_U = 0,
    IW_SP_V = 1,
};

struct IwVector3d
{
    double x = 0, y = 0, z = 0;

    IwVector3d() = default;
    IwVector3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    IwVector3d operator+(const IwVector3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
    IwVector3d operator-(const IwVector3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    IwVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    double Dot(const IwVector3d& o) const { return x * o.x + y * o.y + z * o.z; }
    IwVector3d Cross(const IwVector3d& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    double Length() const;
    IwVector3d Unitized() const;
    double DistanceBetween(const IwVector3d& o) const { return (*this - o).Length(); }
    bool operator==(const IwVector3d& o) const = default;
};
using IwPoint3d = IwVector3d;

struct IwVector2d
{
    double x = 0, y = 0;
    bool operator==(const IwVector2d& o) const = default;
};
using IwPoint2d = IwVector2d;

// A closed parameter interval.
struct IwExtent1d
{
    double min = 0, max = 0;

    double GetMin() const { return min; }
    double GetMax() const { return max; }
    double GetLength() const { return max - min; }
    bool operator==(const IwExtent1d& o) const = default;
};

// A rectangle of surface parameters.
struct IwExtent2d
{
    IwExtent1d u, v;
    bool operator==(const IwExtent2d& o) const = default;
};

// An axis-aligned box; empty until a point is added.
struct IwExtent3d
{
    IwPoint3d min, max;
    bool valid = false;

    void Add(const IwPoint3d& point);
    double GetDiagonalLength() const { return valid ? (max - min).Length() : 0; }
};

// An origin with a right-handed orthonormal frame.
class IwAxis2Placement
{
public:
    IwAxis2Placement() = default;
    IwAxis2Placement(const IwPoint3d& origin, const IwVector3d& xAxis, const IwVector3d& yAxis);

    // Sets the frame from an origin and two directions: x is normalised, y is made
    // orthogonal to it and normalised, z completes the frame.
    void SetCanonical(const IwPoint3d& origin, const IwVector3d& xAxis, const IwVector3d& yAxis);
    void GetCanonical(IwPoint3d& origin, IwVector3d& xAxis, IwVector3d& yAxis) const;

    const IwPoint3d& GetOrigin() const { return m_origin; }
    const IwVector3d& GetXAxis() const { return m_x; }
    const IwVector3d& GetYAxis() const { return m_y; }
    IwVector3d GetZAxis() const { return m_x.Cross(m_y); }

    bool operator==(const IwAxis2Placement& o) const = default;

private:
    IwPoint3d m_origin;
    IwVector3d m_x{1, 0, 0};
    IwVector3d m_y{0, 1, 0};
};
