#pragma once

// 4 × 4 transformation matrices in the row-vector convention: a point (x, y, z, 1)
// is multiplied on the left, the translation sits in the last row (m[3][0..2]) and
// the projective part in the last column. In a product A·B, A acts first.

#include "runtime/Point.h"

#include <cstdint>

template <typename T> struct BaseParamPlane;

// Determinants under this count as singular; distances and dot products in the
// flattening and rigid-body tests are compared against it too. It is absolute, so
// a matrix that scales by 1e-4 or less in every direction already counts as
// singular.
inline constexpr double c_SingularDeterminant = 1e-12;

template <typename T> struct BaseMatrix
{
    T m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    BaseMatrix& SetIdentity()
    {
        *this = BaseMatrix();
        return *this;
    }

    // out = a·b. Works on local copies, so out may be a or b.
    static void Multiply(const BaseMatrix& a, const BaseMatrix& b, BaseMatrix& out)
    {
        BaseMatrix result;
        for (int i = 0; i < 4; ++i)
        {
            for (int j = 0; j < 4; ++j)
            {
                result.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                                 a.m[i][3] * b.m[3][j];
            }
        }
        out = result;
    }

    // The homogeneous image of (x, y, z, 1), not divided by w′.
    BasePoint4D<T> Transform(const BasePoint3D<T>& p) const
    {
        return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2],
                p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]};
    }

    BasePoint4D<T> Transform(const BasePoint4D<T>& p) const
    {
        return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + p.w * m[3][0],
                p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + p.w * m[3][1],
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + p.w * m[3][2],
                p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + p.w * m[3][3]};
    }

    // The affine image: the last column is ignored.
    BasePoint3D<T> TransformNoW(const BasePoint3D<T>& p) const
    {
        return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
    }

    void TransformNoWInPlace(BasePoint3D<T>& p) const { p = TransformNoW(p); }

    // The upper 3 × 3 part only: no translation, no projective column.
    BasePoint3D<T> TransformVector(const BasePoint3D<T>& v) const
    {
        return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
    }

    // Each image divided by its own w′, unguarded: a w′ of 0 gives infinities or NaN.
    void Transform(uint32_t count, const BasePoint3D<T>* in, BasePoint3D<T>* out) const
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            out[i] = Transform(in[i]).Dehomogenize();
        }
    }

    void Transform(uint32_t count, const BasePoint4D<T>* in, BasePoint4D<T>* out) const
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            out[i] = Transform(in[i]);
        }
    }

    void Transpose()
    {
        for (int i = 0; i < 4; ++i)
        {
            for (int j = i + 1; j < 4; ++j)
            {
                const T t = m[i][j];
                m[i][j] = m[j][i];
                m[j][i] = t;
            }
        }
    }

    // Exact comparison: −0 equals 0 and any NaN gives false.
    bool IsIdentity() const
    {
        for (int i = 0; i < 4; ++i)
        {
            for (int j = 0; j < 4; ++j)
            {
                if (!(m[i][j] == (i == j ? T(1) : T(0))))
                {
                    return false;
                }
            }
        }
        return true;
    }

    T Determinant() const;
    // False for a singular matrix (|determinant| < 1e-12), which is left unchanged.
    bool Invert();

    // The builders overwrite all sixteen values and return the matrix.
    BaseMatrix& Scaling(const BasePoint3D<T>& center, T sx, T sy, T sz);
    BaseMatrix& Scaling(const BaseParamPlane<T>& frame, T sx, T sy, T sz);
    // Right-hand rule about the axis through center; a zero axis gives the identity.
    BaseMatrix& Rotation(const BasePoint3D<T>& center, const BasePoint3D<T>& axis, T angle);
    // A zero normal gives a degenerate matrix; callers pass a non-zero normal.
    BaseMatrix& Mirror(const BasePoint3D<T>& point, const BasePoint3D<T>& normal);
    // Carries the point with coordinates (u, v, t) in from to the point with the
    // same coordinates in to.
    BaseMatrix& FrameToFrame(const BaseParamPlane<T>& from, const BaseParamPlane<T>& to);

    // Whether the matrix collapses space onto a plane, a line or a point.
    bool IsFlattening() const;

    // The frame-to-world matrix of a frame (rows X, Y, Z, origin) and the
    // world-to-frame matrix (the world frame expressed in the frame).
    static BaseMatrix FromFrame(const BaseParamPlane<T>& frame);
    static BaseMatrix ToFrame(const BaseParamPlane<T>& frame);
};

// Whether the matrix is a rotation plus translation, possibly with one uniform
// scale (a mirror passes and yields a left-handed frame). On success frame gets the
// image of the world frame and scale the scale (exactly 1 when within 1e-12 of 1);
// on failure frame is untouched, *scaled is false and *scale is 1. Either pointer
// may be null.
bool CalcIsRigidBodyTransform(const BaseMatrix<double>& matrix, BaseParamPlane<double>& frame, bool* scaled,
                              double* scale);
