#include "curves/cedge_transform.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/iges_bspline_curve.h"
#include "curves/quadric_transform.h"
#include "curves/typed_data.h"
#include "curves/typed_data_transform.h"
#include "runtime/alloc.h"

#include <cmath>
#include <cstring>

namespace
{
const double swap_xy[12] = {0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};

bool surface_moves_instead(uint16_t code)
{
    switch (code)
    {
    case 9: case 10: case 17: case 18: case 19: case 20: case 22: case 23: case 28: case 29: case 30:
    case 31: case 32: case 33: case 37: case 38: case 39:
        return true;
    default:
        return false;
    }
}

double* map_copy(const double m[12])
{
    auto c = static_cast<double*>(lib_malloc(12 * sizeof(double)));
    if (c)
        std::memcpy(c, m, 12 * sizeof(double));
    return c;
}

void set3(double* v, point3 p)
{
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
}

void move_ends(cedge* s, const double m[12])
{
    set3(s->p0, affine_point(m, {s->p0[0], s->p0[1], s->p0[2]}));
    set3(s->p1, affine_point(m, {s->p1[0], s->p1[1], s->p1[2]}));
    set3(s->t0, affine_linear(m, {s->t0[0], s->t0[1], s->t0[2]}));
    set3(s->t1, affine_linear(m, {s->t1[0], s->t1[1], s->t1[2]}));
}

// A fresh straight segment through the final ends of its old definition.
void rebuild_line(cedge* s)
{
    const point3 a = cedge_transform_point(s, s->p0[0], s->p0[1], s->p0[2]);
    const point3 b = cedge_transform_point(s, s->p1[0], s->p1[1], s->p1[2]);
    lib_free(s->xform);
    lib_free(s->pre_xform);
    cedge fresh{};
    fresh.sfcdata = s->sfcdata;
    fresh.sfcdata_shared = s->sfcdata_shared;
    fresh.last = s->last;
    fresh.idx = s->idx;
    fresh.type = SEG_LIN;
    fresh.planar = 1;
    fresh.t_end = 1;
    set3(fresh.p0, a);
    set3(fresh.p1, b);
    point3 d = point3_sub(b, a);
    const double len = point3_norm(d);
    if (len > 0)
        d = point3_scale(1 / len, d);
    set3(fresh.t0, d);
    set3(fresh.t1, d);
    *s = fresh;
}

void bake_polys(cedge* s, const double m[12], int arrays)
{
    const int n = s->n;
    auto d = static_cast<double*>(s->data);
    if (!d || n < 1)
        return;
    double* x = d;
    double* y = d + n;
    double* z = d + 2 * n;
    poly_coeffs_transform(m, x, y, z, n - 1);
    if (arrays == 3)
    {
        x[n - 1] += m[9];
        y[n - 1] += m[10];
        z[n - 1] += m[11];
        return;
    }
    const double* w = d + 3 * n;
    for (int j = 0; j < n; ++j)
    {
        x[j] += m[9] * w[j];
        y[j] += m[10] * w[j];
        z[j] += m[11] * w[j];
    }
}

// The first segment of the cedge that holds the record maps its control
// points, so that a record shared by a run of segments moves once.
void bake_bspline(cedge* s, const double m[12])
{
    const cedge* head = s - s->idx;
    for (const cedge* p = head; p < s; ++p)
        if (p->type == SEG_BSPLINE && p->data == s->data)
            return;
    auto rec = static_cast<cedge_bspline_data*>(s->data);
    if (!rec || !rec->curve || !rec->curve->ctrl)
        return;
    iges_bspline_curve* c = rec->curve;
    for (int i = 0; i <= c->K; ++i)
        set3(c->ctrl[i], affine_point(m, {c->ctrl[i][0], c->ctrl[i][1], c->ctrl[i][2]}));
}

// The surface records a curve on a surface moves: each distinct record of
// the segments when they hold several, else the head's.
int move_carrier_surfaces(cedge* head, const double m[12])
{
    const bool each = cedge_has_distinct_sfcdata(head);
    const int last = each ? head->last : 0;
    const bool mirror = affine_mirrors(m);
    for (int i = 0; i <= last; ++i)
    {
        auto s = static_cast<sfcdata*>(head[i].sfcdata);
        bool seen = !s;
        for (int j = 0; j < i && !seen; ++j)
            seen = head[j].sfcdata == s;
        if (seen)
            continue;
        if (typed_data_transform(s->code, s->payload, m) != 0)
            return -1;
        if (!mirror || (s->code != 10 && s->code != 31))
            continue;
        // The (u, v) of a transposed net are exchanged.
        for (int k = 0; k <= head->last; ++k)
            if (head[k].sfcdata == s && cedge_seg_compose_pre_xform(head, k, swap_xy) != 0)
                return -1;
    }
    return 0;
}
} // namespace

int cedge_seg_compose_pre_xform(cedge* head, int i, const double m[12])
{
    cedge* s = head + i;
    if (!s->comp)
        return 0;
    if (s->pre_xform)
        affine_compose(s->pre_xform, m, s->pre_xform);
    else if (s->type != SEG_LIN)
    {
        if (!(s->pre_xform = map_copy(m)))
            return -1;
    }
    else
        move_ends(s, m);
    return 0;
}

int cedge_translate_points(cedge* head, int i, const double m[12])
{
    cedge* s = head + i;
    if (s->comp)
        return cedge_seg_compose_pre_xform(head, i, m);
    if (s->xform)
        affine_compose(s->xform, m, s->xform);
    else if (s->type == SEG_LIN)
        move_ends(s, m);
    else if (!(s->xform = map_copy(m)))
        return -1;
    return 0;
}

void cedge_seg_apply_xform(cedge* s)
{
    const double* m = s->xform;
    if (!m)
        return;
    switch (s->type)
    {
    case SEG_LIN:
        // A line in a parameter plane cannot carry its surface's map.
        if (s->comp)
            return;
        rebuild_line(s);
        return;
    case SEG_BIQUAD:
        move_ends(s, m);
        if (auto q = static_cast<double*>(s->data))
        {
            quadric_move(q, m);
            quadric_move(q + 10, m);
        }
        if (auto sfc = static_cast<sfcdata*>(s->sfcdata); sfc && sfc->code == 6 && sfc->payload)
            quadric_move(static_cast<double*>(sfc->payload), m);
        break;
    case SEG_PPOLY:
    case SEG_RAT:
        move_ends(s, m);
        bake_polys(s, m, s->type == SEG_PPOLY ? 3 : 4);
        break;
    case SEG_BSPLINE:
        move_ends(s, m);
        bake_bspline(s, m);
        break;
    default:
        return;
    }
    lib_free(s->xform);
    s->xform = nullptr;
}

int cedge_transform(cedge* head, const double m[12])
{
    if (!head || !m)
        return 0;
    auto own = static_cast<sfcdata*>(head->sfcdata);
    if (own && head->type != SEG_INTERSECTION)
    {
        if (head->comp && surface_moves_instead(own->code))
            return head->sfcdata_shared ? 0 : move_carrier_surfaces(head, m);
        if (!head->comp && typed_data_transform(own->code, own->payload, m) != 0)
            return -1;
    }
    for (int i = 0; i <= head->last; ++i)
    {
        cedge* s = head + i;
        const bool bakes = !s->comp && (s->type == SEG_LIN || s->type == SEG_PPOLY || s->type == SEG_RAT ||
                                         s->type == SEG_BSPLINE);
        // A line with a forced z is first made the straight line it shows,
        // so that the map moves what is seen.
        if (bakes && s->type == SEG_LIN && s->fixed_z)
            rebuild_line(s);
        if (s->xform)
            affine_compose(s->xform, m, s->xform);
        else if (!(s->xform = map_copy(m)))
            return -1;
        if (bakes)
            cedge_seg_apply_xform(s);
        if (s->fixed_z)
            s->z_value += m[11];
    }
    return 0;
}

int cedge_transform_linear(cedge* head, const double l[9])
{
    double m[12] = {};
    std::memcpy(m, l, 9 * sizeof(double));
    return cedge_transform(head, m);
}

int cedge_translate(cedge* head, double tx, double ty, double tz)
{
    const double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, tx, ty, tz};
    return cedge_transform(head, m);
}
