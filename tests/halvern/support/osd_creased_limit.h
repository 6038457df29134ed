// OpenSubdiv's limit surface of a creased polygon mesh (Catmull-Clark,
// boundary edges interpolated, hard creases infinitely sharp, semi-sharp
// ones by their sharpness, B-spline end caps) and the distance of a point
// from it.
#pragma once

#include "creased_mesh.h"
#include "osd_limit.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"

#include <opensubdiv/far/ptexIndices.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

class osd_creased_limit : public osd_limit
{
public:
    // Samples every ptex face n x n for the distance search; n 0 builds only
    // the patch table (for timing).
    explicit osd_creased_limit(const tri_mesh* m, int level = 6, int n = 12)
        : osd_limit(m, topology_of(m), level, n > 0)
    {
        if (n == 0)
            return;
        const int nptex = OpenSubdiv::Far::PtexIndices(refiner()).GetNumFaces();
        std::vector<std::array<double, 3>> samples;
        for (int f = 0; f < nptex; ++f)
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= n; ++j)
                {
                    samples.push_back(at(f, double(i) / n, double(j) / n));
                    params_.push_back({f, double(i) / n, double(j) / n});
                }
        auto* copy = static_cast<double(*)[3]>(lib_malloc(sizeof(double[3]) * samples.size()));
        std::memcpy(copy, samples.data(), sizeof(double[3]) * samples.size());
        tree_ = bbox_tree_create(copy, int32_t(samples.size()));
    }
    osd_creased_limit(const osd_creased_limit&) = delete;
    osd_creased_limit& operator=(const osd_creased_limit&) = delete;
    ~osd_creased_limit() { bbox_tree_destroy(tree_); }

    // The distance of p from the limit surface: from the nearest samples,
    // Gauss-Newton steps on their ptex faces, kept inside the faces.
    double distance(const std::array<double, 3>& p) const
    {
        int32_t* near = bbox_tree_k_nearest(8, tree_, p[0], p[1], p[2]);
        double best = HUGE_VAL;
        for (uint64_t k = 0; k < shvec_size(near); ++k)
        {
            auto [f, u, v] = params_[size_t(near[k])];
            for (int it = 0; it < 30; ++it)
            {
                std::array<double, 3> su, sv;
                const std::array<double, 3> s = at(f, u, v, &su, &sv);
                const double r[3] = {s[0] - p[0], s[1] - p[1], s[2] - p[2]};
                const double a = dot(su, su), b = dot(su, sv), c = dot(sv, sv);
                const double g0 = su[0] * r[0] + su[1] * r[1] + su[2] * r[2];
                const double g1 = sv[0] * r[0] + sv[1] * r[1] + sv[2] * r[2];
                const double det = a * c - b * b;
                if (!(std::fabs(det) > 0))
                    break;
                u = std::clamp(u - (c * g0 - b * g1) / det, 0.0, 1.0);
                v = std::clamp(v - (a * g1 - b * g0) / det, 0.0, 1.0);
            }
            const std::array<double, 3> s = at(f, u, v);
            best = std::min(best, std::hypot(s[0] - p[0], s[1] - p[1], s[2] - p[2]));
        }
        shvec_free(near);
        return best;
    }

private:
    static osd_topology topology_of(const tri_mesh* m)
    {
        osd_topology t;
        for (const auto& f : faces_in_step_order(m))
        {
            t.counts.push_back(int(f.size()));
            t.indices.insert(t.indices.end(), f.begin(), f.end());
        }
        for (uint64_t i = 0; i < shvec_size(m->creases); ++i)
        {
            const tri_mesh_crease& c = m->creases[i];
            t.crease_pairs.push_back(m->edges[c.edge][0]);
            t.crease_pairs.push_back(m->edges[c.edge][1]);
            t.crease_weights.push_back(std::isinf(c.sharpness) ? OpenSubdiv::Sdc::Crease::SHARPNESS_INFINITE
                                                               : c.sharpness);
        }
        return t;
    }
    static double dot(const std::array<double, 3>& a, const std::array<double, 3>& b)
    {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }
    struct sample_param
    {
        int face;
        double u, v;
    };
    std::vector<sample_param> params_;
    bbox_tree* tree_ = nullptr;
};
