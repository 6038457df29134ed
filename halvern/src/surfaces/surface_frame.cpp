/*
 * Creates surface records, finds the frame inside a body and maps points and vectors through it.
 * The single-vector map is the base of the point and array maps, while frame_place repeats the
 * arithmetic so that it can skip identity frames and move a point with its derivatives in one
 * call.
 */
#include "surfaces/surface_frame.h"

sfcdata* sfcdata_new(uint32_t code)
{
    // The version sits in the high half: code 10 becomes 0x5000A.
    return typed_data_new((5u << 16) | (code & 0xffff));
}

const double* surface_frame(uint32_t code, const void* body)
{
    // An offset places its surface where its base does.
    while (body && code == SFC_OFFSET)
    {
        // The base record lies at the start of the offset body, its code word first and its
        // payload pointer at byte 8. The code must be read before body is replaced.
        code = *static_cast<const uint32_t*>(body) & 0xffff;
        body = *reinterpret_cast<void* const*>(static_cast<const char*>(body) + 8);
    }
    const int offset = typed_data_frame_offset(code);
    if (!body || offset < 0)
        return nullptr;
    // This points into the body itself, so it is valid only as long as the body is.
    return reinterpret_cast<const double*>(static_cast<const char*>(body) + offset);
}

point3 frame_vector(const double* f, point3 v)
{
    return {v.x * f[0] + v.y * f[3] + v.z * f[6], v.x * f[1] + v.y * f[4] + v.z * f[7],
            v.x * f[2] + v.y * f[5] + v.z * f[8]};
}

point3 frame_point(const double* f, point3 p)
{
    const point3 v = frame_vector(f, p);
    return {v.x + f[9], v.y + f[10], v.z + f[11]};
}

namespace
{
bool frame_is_identity(const double* f)
{
    static constexpr double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        if (f[i] != identity[i])
            return false;
    return true;
}
} // namespace

void frame_place(const double* frame, int apply, point3 p, double out[3], double* d1, double* d2)
{
    // Bodies built in their own coordinates carry the identity: placing by
    // it changes nothing but the sign of a zero (and the NaN an
    // infinite component would spread), so it is skipped.
    if (apply != 1 || frame_is_identity(frame))
    {
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        return;
    }
    const double* f = frame;
    out[0] = p.x * f[0] + p.y * f[3] + p.z * f[6] + f[9];
    out[1] = p.x * f[1] + p.y * f[4] + p.z * f[7] + f[10];
    out[2] = p.x * f[2] + p.y * f[5] + p.z * f[8] + f[11];
    // Second derivatives are mapped only along with the first: 2 vectors for d1 alone, 5 for both.
    const int n = d1 ? (d2 ? 5 : 2) : 0;
    for (int i = 0; i < n; ++i)
    {
        double* v = i < 2 ? d1 + 3 * i : d2 + 3 * (i - 2);
        // All three components are copied first because each result needs the old values.
        const double x = v[0], y = v[1], z = v[2];
        v[0] = x * f[0] + y * f[3] + z * f[6];
        v[1] = x * f[1] + y * f[4] + z * f[7];
        v[2] = x * f[2] + y * f[5] + z * f[8];
    }
}

void frame_map_vectors(const double* f, double* v, int n)
{
    if (!v)
        return;
    for (int i = 0; i < n; ++i, v += 3)
    {
        const point3 w = frame_vector(f, {v[0], v[1], v[2]});
        v[0] = w.x;
        v[1] = w.y;
        v[2] = w.z;
    }
}

double frame_determinant(const double* f)
{
    return point3_dot(point3_cross({f[0], f[1], f[2]}, {f[3], f[4], f[5]}), {f[6], f[7], f[8]});
}
