#include "curves/quadric_transform.h"

#include "curves/cedge.h"
#include "runtime/hvec.h"
#include "curves/typed_data.h"

#include <algorithm>

void quadric_transform(double quad[6], double lin[3], double* k, const double* r, double tx, double ty,
                       double tz)
{
    const double m[3][3] = {{quad[0], quad[1] / 2, quad[2] / 2},
                            {quad[1] / 2, quad[3], quad[4] / 2},
                            {quad[2] / 2, quad[4] / 2, quad[5]}};
    double mr[3][3], l[3];
    // M' = R^T M R, L' = R^T L.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            double s = 0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                {
                    const double ra = r ? r[3 * a + i] : (a == i);
                    const double rb = r ? r[3 * b + j] : (b == j);
                    s += ra * m[a][b] * rb;
                }
            mr[i][j] = s;
        }
    for (int i = 0; i < 3; ++i)
    {
        double s = 0;
        for (int a = 0; a < 3; ++a)
            s += (r ? r[3 * a + i] : (a == i)) * lin[a];
        l[i] = s;
    }
    const double t[3] = {tx, ty, tz};
    double mt[3];
    for (int i = 0; i < 3; ++i)
        mt[i] = mr[i][0] * t[0] + mr[i][1] * t[1] + mr[i][2] * t[2];
    *k += t[0] * mt[0] + t[1] * mt[1] + t[2] * mt[2] - (l[0] * t[0] + l[1] * t[1] + l[2] * t[2]);
    for (int i = 0; i < 3; ++i)
        lin[i] = l[i] - 2 * mt[i];
    quad[0] = mr[0][0];
    quad[1] = 2 * mr[0][1];
    quad[2] = 2 * mr[0][2];
    quad[3] = mr[1][1];
    quad[4] = 2 * mr[1][2];
    quad[5] = mr[2][2];
}

void poly_coeffs_transform(const double m[9], double* x, double* y, double* z, int n)
{
    for (int j = 0; j <= n; ++j)
    {
        const double a = x[j], b = y[j], c = z[j];
        x[j] = m[0] * a + m[3] * b + m[6] * c;
        y[j] = m[1] * a + m[4] * b + m[7] * c;
        z[j] = m[2] * a + m[5] * b + m[8] * c;
    }
}

void cedge_seg_reset_vparams(cedge* seg)
{
    if (!seg || !seg->sfcdata || !seg->comp || seg->type == SEG_INTERSECTION)
        return;
    auto s = static_cast<sfcdata*>(seg->sfcdata);
    hvec_free(s->vertex_uv);
    s->vertex_uv = static_cast<double(*)[2]>(hvec_new(2, 2 * sizeof(double)));
    if (s->vertex_uv)
    {
        const double* ends[2] = {seg->p0, seg->p1};
        for (int e = 0; e < 2; ++e)
        {
            const double* p = ends[e];
            const double* m = seg->pre_xform;
            s->vertex_uv[e][0] = m ? p[0] * m[0] + p[1] * m[3] + p[2] * m[6] + m[9] : p[0];
            s->vertex_uv[e][1] = m ? p[0] * m[1] + p[1] * m[4] + p[2] * m[7] + m[10] : p[1];
        }
    }
    s->version = 5;
}
