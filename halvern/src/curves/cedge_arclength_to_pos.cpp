#include "curves/cedge_arclength_to_pos.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_split.h"

double cedge_arclength_to_pos(const cedge* head, const cedge_point_rec& pos)
{
    cedge* before = nullptr;
    cedge_split(head, pos, &before, nullptr, 0);
    if (!before)
        return 0;
    const double L = cedge_arclength(before);
    cedge_free(before);
    return L;
}
