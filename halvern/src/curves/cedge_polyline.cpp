#include "curves/cedge_polyline.h"

#include "runtime/alloc.h"

#include <cmath>
#include <cstring>

cedge* cedge_polyline_3d(const double (*points)[3], int32_t n, int32_t closed)
{
    if (!points || n < 1)
        return nullptr;
    const int32_t count = closed ? n : n - 1;
    if (count < 1)
        return nullptr;
    auto head = static_cast<cedge*>(lib_calloc(size_t(count), sizeof(cedge)));
    if (!head)
        return nullptr;
    for (int32_t k = 0; k < count; ++k)
    {
        cedge& s = head[k];
        const double* a = points[k];
        const double* b = points[(k + 1) % n];
        std::memcpy(s.p0, a, sizeof s.p0);
        std::memcpy(s.p1, b, sizeof s.p1);
        const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i)
            s.t0[i] = s.t1[i] = length > 0 ? d[i] / length : 0.0;
        s.type = SEG_LIN;
        s.planar = 1;
        s.last = count - 1;
        s.idx = k;
    }
    return head;
}
