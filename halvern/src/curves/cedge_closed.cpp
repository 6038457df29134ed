#include "curves/cedge_closed.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/coincide.h"

int32_t cedge_is_closed(const cedge* c)
{
    if (!c)
        return 0;
    const point3 a = cedge_start_point(c), b = cedge_end_point(c);
    return points_coincide(a.x, a.y, a.z, b.x, b.y, b.z);
}
