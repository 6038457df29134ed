/*
 * Builds 4 × 4 transforms, inverts them and tests what they do to space. The frame-based builders
 * share one scheme: carry the point into a frame where the operation is simple, apply it there,
 * and carry the result back. Determinant and inverse both draw on one set of 2 × 2 minors. The
 * flattening and rigid-body tests judge a matrix by where it sends the origin and the three unit
 * points, so they share one helper for those images.
 */
#include "runtime/Matrix.h"

#include "runtime/ParamPlane.h"

#include <cmath>

namespace
{

template <typename T> BaseMatrix<T> Diagonal(T a, T b, T c)
{
    // A default-constructed matrix is the identity, so the fourth diagonal entry stays 1 and the
    // rest stays 0.
    BaseMatrix<T> d;
    d.m[0][0] = a;
    d.m[1][1] = b;
    d.m[2][2] = c;
    return d;
}

template <typename T> BaseMatrix<T> Translation(const BasePoint3D<T>& v)
{
    BaseMatrix<T> t;
    t.m[3][0] = v.x;
    t.m[3][1] = v.y;
    t.m[3][2] = v.z;
    return t;
}

// a·b·c in the row-vector order: a acts first.
template <typename T>
BaseMatrix<T> Product(const BaseMatrix<T>& a, const BaseMatrix<T>& b, const BaseMatrix<T>& c)
{
    BaseMatrix<T> out;
    BaseMatrix<T>::Multiply(a, b, out);
    // Here out is both a factor and the target, which works only because Multiply gathers its
    // result in a local first.
    BaseMatrix<T>::Multiply(out, c, out);
    return out;
}

// The images of the origin and the three unit points, each divided by its own w′.
template <typename T> struct ImageOfUnitPoints
{
    BasePoint3D<T> o, x, y, z;

    explicit ImageOfUnitPoints(const BaseMatrix<T>& matrix)
    {
        const BasePoint3D<T> in[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        BasePoint3D<T> out[4];
        matrix.Transform(4, in, out);
        o = out[0];
        x = out[1];
        y = out[2];
        z = out[3];
    }
};

// The 2 × 2 minors of the upper row pair (s) and the lower row pair (c), from
// which the determinant and the adjugate follow by cofactor expansion.
template <typename T> struct Minors
{
    // Both arrays run through the column pairs in the order 01, 02, 03, 12, 13, 23. Determinant
    // and Invert index them by that order, so it must not change in one place alone.
    T s[6];
    T c[6];

    explicit Minors(const T (&m)[4][4])
        : s{m[0][0] * m[1][1] - m[1][0] * m[0][1], m[0][0] * m[1][2] - m[1][0] * m[0][2],
            m[0][0] * m[1][3] - m[1][0] * m[0][3], m[0][1] * m[1][2] - m[1][1] * m[0][2],
            m[0][1] * m[1][3] - m[1][1] * m[0][3], m[0][2] * m[1][3] - m[1][2] * m[0][3]},
          c{m[2][0] * m[3][1] - m[3][0] * m[2][1], m[2][0] * m[3][2] - m[3][0] * m[2][2],
            m[2][0] * m[3][3] - m[3][0] * m[2][3], m[2][1] * m[3][2] - m[3][1] * m[2][2],
            m[2][1] * m[3][3] - m[3][1] * m[2][3], m[2][2] * m[3][3] - m[3][2] * m[2][3]}
    {
    }

    // Each upper minor is multiplied by the lower minor of the two other columns, hence the
    // opposed indices 0 to 5 and 5 to 0. For the diagonal 2, 3, 4, 1 only s[0] = 6 and c[5] = 4
    // are non-zero, which gives 24.
    T Determinant() const
    {
        return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};

// NaN never counts as at least the threshold, so "not (d >= threshold)".
template <typename T> bool IsBelow(T value, double threshold)
{
    return !(value >= threshold);
}

} // namespace

template <typename T> BaseMatrix<T> BaseMatrix<T>::FromFrame(const BaseParamPlane<T>& f)
{
    BaseMatrix<T> r;
    const BasePoint3D<T> rows[4] = {f.xaxis, f.yaxis, f.zaxis, f.origin};
    for (int i = 0; i < 4; ++i)
    {
        r.m[i][0] = rows[i].x;
        r.m[i][1] = rows[i].y;
        r.m[i][2] = rows[i].z;
        // A last column of 0, 0, 0, 1 keeps w′ at 1; the 1 in row 3 is also what lets the origin
        // act as a translation.
        r.m[i][3] = i == 3 ? T(1) : T(0);
    }
    return r;
}

template <typename T> BaseMatrix<T> BaseMatrix<T>::ToFrame(const BaseParamPlane<T>& f)
{
    // The world frame expressed in f: its x and y axes become rows 0 and 1, the
    // third row is their cross product and the origin moves to f's coordinates.
    const BaseParamPlane<T> world = f.ConvertBasis(BaseParamPlane<T>());
    BaseMatrix<T> r = FromFrame(world);
    return r;
}

template <typename T> T BaseMatrix<T>::Determinant() const
{
    return Minors<T>(m).Determinant();
}

template <typename T> bool BaseMatrix<T>::Invert()
{
    const Minors<T> k(m);
    // The threshold is absolute: a uniform scale of 1e-3 has the determinant 1e-9 and is inverted,
    // while one of 1e-5 has 1e-15 and is refused.
    const T det = k.Determinant();
    // A NaN determinant is treated as singular too, so the matrix is never
    // replaced by NaN.
    if (!(std::abs(det) >= T(c_SingularDeterminant)))
    {
        return false;
    }
    const T inv = T(1) / det;
    // These are references, and a is the matrix itself. The inverse is therefore gathered in r and
    // assigned at the end; writing into m directly would spoil entries that later cofactors still
    // read.
    const T(&a)[4][4] = m;
    const T(&s)[6] = k.s;
    const T(&c)[6] = k.c;
    BaseMatrix r;
    r.m[0][0] = (a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3]) * inv;
    r.m[0][1] = (-a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3]) * inv;
    r.m[0][2] = (a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3]) * inv;
    r.m[0][3] = (-a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]) * inv;
    r.m[1][0] = (-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1]) * inv;
    r.m[1][1] = (a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1]) * inv;
    r.m[1][2] = (-a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1]) * inv;
    r.m[1][3] = (a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]) * inv;
    r.m[2][0] = (a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0]) * inv;
    r.m[2][1] = (-a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0]) * inv;
    r.m[2][2] = (a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0]) * inv;
    r.m[2][3] = (-a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]) * inv;
    r.m[3][0] = (-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0]) * inv;
    r.m[3][1] = (a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0]) * inv;
    r.m[3][2] = (-a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0]) * inv;
    r.m[3][3] = (a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]) * inv;
    *this = r;
    return true;
}

// The center is moved to the origin, so it stays fixed under the scale. With center x = 10 and sx
// = 2, a point at x = 12 goes to 2, then 4, then 14.
template <typename T> BaseMatrix<T>& BaseMatrix<T>::Scaling(const BasePoint3D<T>& center, T sx, T sy, T sz)
{
    *this = Product(Translation(-center), Diagonal(sx, sy, sz), Translation(center));
    return *this;
}

// The factors act along the frame's own axes, because the diagonal is applied to frame coordinates
// and not to world coordinates.
template <typename T> BaseMatrix<T>& BaseMatrix<T>::Scaling(const BaseParamPlane<T>& frame, T sx, T sy, T sz)
{
    *this = Product(ToFrame(frame), Diagonal(sx, sy, sz), FromFrame(frame));
    return *this;
}

template <typename T>
BaseMatrix<T>& BaseMatrix<T>::Rotation(const BasePoint3D<T>& center, const BasePoint3D<T>& axis, T angle)
{
    // A near-zero axis has no usable direction, so it is caught before it is normalized.
    if (axis.LengthSq() < T(c_ZeroLengthSq))
    {
        return SetIdentity();
    }
    const BaseParamPlane<T> frame(center, axis.Normalized());
    const T c = std::cos(angle);
    const T s = std::sin(angle);
    BaseMatrix<T> turn;
    // Points are row vectors, so row 0 is the image of the frame's x axis and the positive sine
    // stands above the diagonal. For a quarter turn row 0 becomes (0, 1, 0): x goes to y.
    turn.m[0][0] = c;
    turn.m[0][1] = s;
    turn.m[1][0] = -s;
    turn.m[1][1] = c;
    *this = Product(ToFrame(frame), turn, FromFrame(frame));
    return *this;
}

template <typename T>
BaseMatrix<T>& BaseMatrix<T>::Mirror(const BasePoint3D<T>& point, const BasePoint3D<T>& normal)
{
    const BaseParamPlane<T> frame(point, normal);
    *this = Product(ToFrame(frame), Diagonal(T(1), T(1), T(-1)), FromFrame(frame));
    return *this;
}

template <typename T>
BaseMatrix<T>& BaseMatrix<T>::FrameToFrame(const BaseParamPlane<T>& from, const BaseParamPlane<T>& to)
{
    // The first factor turns a world point into coordinates in from; the second reads the same
    // three numbers as coordinates in to.
    Multiply(ToFrame(from), FromFrame(to), *this);
    return *this;
}

// Looks for coinciding images first, then for parallel x and y edges, then for a z image lying in
// the plane of the other three. A NaN ends up as flattening, since IsBelow reports it as below the
// threshold.
template <typename T> bool BaseMatrix<T>::IsFlattening() const
{
    const ImageOfUnitPoints<T> p(*this);
    // The pair x and z is not measured here. If those two images coincide, z lies in the plane
    // through o, x and y, and the last test catches it.
    const T edges[5] = {(p.x - p.o).Length(), (p.y - p.o).Length(), (p.z - p.o).Length(),
                        (p.y - p.x).Length(), (p.z - p.y).Length()};
    for (T edge : edges)
    {
        if (IsBelow(edge, c_SingularDeterminant))
        {
            return true;
        }
    }
    // Both edges are normalized, so the squared length of n is the squared sine of the angle
    // between them and does not depend on the scale.
    const BasePoint3D<T> n = (p.x - p.o).Normalized().Cross((p.y - p.o).Normalized());
    if (n.LengthSq() < T(c_ZeroLengthSq))
    {
        return true;
    }
    // A matrix that sends unit z to (1, 1, 0) and keeps x and y passes the edge tests, but here n
    // is (0, 0, 1) and the offset is 0, so it counts as flattening.
    return IsBelow(std::abs(n.Dot(p.z) - n.Dot(p.o)), c_SingularDeterminant);
}

bool CalcIsRigidBodyTransform(const BaseMatrix<double>& matrix, BaseParamPlane<double>& frame, bool* scaled,
                              double* scale)
{
    // The optional results are set before the first test, so each early return leaves them
    // defined.
    if (scaled)
    {
        *scaled = false;
    }
    if (scale)
    {
        *scale = 1;
    }
    const auto& m = matrix.m;
    // The comparison is exact. It also means that the division by w′ in ImageOfUnitPoints changes
    // nothing below.
    if (m[0][3] != 0 || m[1][3] != 0 || m[2][3] != 0 || m[3][3] != 1)
    {
        return false;
    }
    const ImageOfUnitPoints<double> p(matrix);
    BasePoint3D<double> ex = p.x - p.o;
    BasePoint3D<double> ey = p.y - p.o;
    BasePoint3D<double> ez = p.z - p.o;
    const double lx = ex.Length();
    const double ly = ey.Length();
    const double lz = ez.Length();
    // The conditions are written as "not (all below)", so a NaN length fails them instead of
    // slipping through.
    if (!(std::abs(lx - ly) < c_SingularDeterminant && std::abs(lx - lz) < c_SingularDeterminant &&
          std::abs(ly - lz) < c_SingularDeterminant))
    {
        return false;
    }
    // Three zero lengths agree with each other and pass the test above, so a matrix that collapses
    // everything to a point is stopped here, before the axes are normalized.
    if (!(ex.LengthSq() >= c_ZeroLengthSq && ey.LengthSq() >= c_ZeroLengthSq &&
          ez.LengthSq() >= c_ZeroLengthSq))
    {
        return false;
    }
    ex.Normalize();
    ey.Normalize();
    ez.Normalize();
    if (!(std::abs(ex.Dot(ey)) < c_SingularDeterminant && std::abs(ex.Dot(ez)) < c_SingularDeterminant &&
          std::abs(ey.Dot(ez)) < c_SingularDeterminant))
    {
        return false;
    }
    frame = BaseParamPlane<double>(p.o, ex, ey, ez);
    // The three lengths agree by now, so lx stands for all of them. Snapping to exactly 1 makes
    // the plain comparison s != 1 below reliable: a length of 1 + 1e-15 reports no scale, a length
    // of 2 reports 2.
    const double s = std::abs(lx - 1) < c_SingularDeterminant ? 1.0 : lx;
    if (scaled)
    {
        *scaled = s != 1;
    }
    if (scale)
    {
        *scale = s;
    }
    return true;
}

// The member templates defined in this file are instantiated for double only; code that calls them
// with another T needs its own line here to link.
template struct BaseMatrix<double>;
