// OpenSubdiv's limit surface of a creased polygon mesh (Catmull-Clark,
// boundary edges interpolated, hard creases infinitely sharp, semi-sharp
// ones by their sharpness, B-spline end caps) and the distance of a point
// from it.
#pragma once

#include "osd_step.h"
#include "runtime/bbox_tree.h"
#include "runtime/hvec.h"

#include <opensubdiv/far/patchMap.h>
#include <opensubdiv/far/patchTableFactory.h>
#include <opensubdiv/far/ptexIndices.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

class osd_creased_limit
{
public:
    // Samples every ptex face n x n for the distance search; n 0 builds only
    // the patch table (for timing).
    explicit osd_creased_limit(const tri_mesh* m, int level = 6, int n = 12)
    {
        using namespace OpenSubdiv;
        for (const auto& f : faces_in_step_order(m))
        {
            counts_.push_back(int(f.size()));
            indices_.insert(indices_.end(), f.begin(), f.end());
        }
        for (uint64_t i = 0; i < shvec_size(m->creases); ++i)
        {
            const tri_mesh_crease& c = m->creases[i];
            pairs_.push_back(m->edges[c.edge][0]);
            pairs_.push_back(m->edges[c.edge][1]);
            weights_.push_back(std::isinf(c.sharpness) ? Sdc::Crease::SHARPNESS_INFINITE : c.sharpness);
        }
        Far::TopologyDescriptor desc;
        desc.numVertices = m->numv;
        desc.numFaces = int(counts_.size());
        desc.numVertsPerFace = counts_.data();
        desc.vertIndicesPerFace = indices_.data();
        desc.numCreases = int(weights_.size());
        desc.creaseVertexIndexPairs = pairs_.data();
        desc.creaseWeights = weights_.data();
        Sdc::Options options;
        options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
        using factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
        refiner_.reset(factory::Create(desc, factory::Options(Sdc::SCHEME_CATMARK, options)));
        Far::PatchTableFactory::Options po(level);
        po.SetEndCapType(Far::PatchTableFactory::Options::ENDCAP_BSPLINE_BASIS);
        po.SetPatchPrecision<double>();
        po.useInfSharpPatch = true;
        refiner_->RefineAdaptive(po.GetRefineAdaptiveOptions());
        table_.reset(Far::PatchTableFactory::Create(*refiner_, po));
        if (n == 0)
            return;
        const int nrefined = refiner_->GetNumVerticesTotal();
        points_.resize(size_t(nrefined + table_->GetNumLocalPoints()));
        for (int32_t v = 0; v < m->numv; ++v)
            points_[size_t(v)] = {{m->verts[v][0], m->verts[v][1], m->verts[v][2]}};
        Far::PrimvarRefinerReal<double> primvar(*refiner_);
        osd_point* src = points_.data();
        for (int l = 1; l <= refiner_->GetMaxLevel(); ++l)
        {
            osd_point* dst = src + refiner_->GetLevel(l - 1).GetNumVertices();
            primvar.Interpolate(l, src, dst);
            src = dst;
        }
        if (const auto* local = table_->GetLocalPointStencilTable<double>())
            local->UpdateValues(points_.data(), points_.data() + nrefined);
        map_ = std::make_unique<Far::PatchMap>(*table_);
        const int nptex = Far::PtexIndices(*refiner_).GetNumFaces();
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

    // The limit point of ptex face f at (u, v), with its partials when asked.
    std::array<double, 3> at(int f, double u, double v, std::array<double, 3>* du = nullptr,
                             std::array<double, 3>* dv = nullptr) const
    {
        const auto* handle = map_->FindPatch(f, u, v);
        double w[20], ws[20], wt[20];
        table_->EvaluateBasis(*handle, u, v, w, ws, wt);
        const auto cvs = table_->GetPatchVertices(*handle);
        std::array<double, 3> p{}, s{}, t{};
        for (int i = 0; i < cvs.size(); ++i)
            for (int k = 0; k < 3; ++k)
            {
                const double x = points_[size_t(cvs[i])].p[k];
                p[size_t(k)] += w[i] * x;
                s[size_t(k)] += ws[i] * x;
                t[size_t(k)] += wt[i] * x;
            }
        if (du)
            *du = s;
        if (dv)
            *dv = t;
        return p;
    }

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
    static double dot(const std::array<double, 3>& a, const std::array<double, 3>& b)
    {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }
    struct sample_param
    {
        int face;
        double u, v;
    };
    std::vector<int> counts_, indices_, pairs_;
    std::vector<float> weights_;
    std::unique_ptr<OpenSubdiv::Far::TopologyRefiner> refiner_;
    std::unique_ptr<OpenSubdiv::Far::PatchTable> table_;
    std::unique_ptr<OpenSubdiv::Far::PatchMap> map_;
    std::vector<osd_point> points_;
    std::vector<sample_param> params_;
    bbox_tree* tree_ = nullptr;
};
