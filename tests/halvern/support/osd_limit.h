// OpenSubdiv's limit surface of an all-quad mesh (Catmull-Clark, boundary
// edges interpolated, B-spline end caps), evaluated per quad of the mesh at
// the quad's own parameters: u from corner 0 to corner 1, v from corner 0
// to corner 3.
#pragma once

#include "halvern.h"
#include "osd_step.h"
#include "runtime/hvec.h"

#include <opensubdiv/far/patchMap.h>
#include <opensubdiv/far/patchTableFactory.h>
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include <array>
#include <memory>
#include <vector>

// The faces (corner counts and corners) and creases (end pairs and
// sharpness) handed to OpenSubdiv.
struct osd_topology
{
    std::vector<int> counts, indices, crease_pairs;
    std::vector<float> crease_weights;
};

class osd_limit
{
public:
    // Refines adaptively to the given level around extraordinary vertices;
    // without points only the patch table is built (for timing).
    explicit osd_limit(const tri_mesh* m, int level = 6, bool points = true) : osd_limit(m, quads_of(m), level, points)
    {
    }

    // Any polygons and creases over the mesh's vertices; face f is then
    // ptex face f only for quads.
    osd_limit(const tri_mesh* m, const osd_topology& t, int level, bool points)
    {
        using namespace OpenSubdiv;
        Far::TopologyDescriptor desc;
        desc.numVertices = m->numv;
        desc.numFaces = int(t.counts.size());
        desc.numVertsPerFace = t.counts.data();
        desc.vertIndicesPerFace = t.indices.data();
        desc.numCreases = int(t.crease_weights.size());
        desc.creaseVertexIndexPairs = t.crease_pairs.data();
        desc.creaseWeights = t.crease_weights.data();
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
        if (!points)
            return;
        const int nrefined = refiner_->GetNumVerticesTotal();
        points_.resize(size_t(nrefined + table_->GetNumLocalPoints()));
        for (int v = 0; v < m->numv; ++v)
            points_[size_t(v)] = {{m->verts[v][0], m->verts[v][1], m->verts[v][2]}};
        Far::PrimvarRefinerReal<double> primvar(*refiner_);
        osd_point* src = points_.data();
        for (int l = 1; l <= refiner_->GetMaxLevel(); ++l)
        {
            osd_point* dst = src + refiner_->GetLevel(l - 1).GetNumVertices();
            primvar.Interpolate(l, src, dst);
            src = dst;
        }
        // The patch table holds double stencils; its ComputeLocalPointValues
        // only reads float ones.
        if (const auto* local = table_->GetLocalPointStencilTable<double>())
            local->UpdateValues(points_.data(), points_.data() + nrefined);
        map_ = std::make_unique<Far::PatchMap>(*table_);
    }

    // The limit point of quad q at (u, v), with the partials when asked.
    std::array<double, 3> at(int q, double u, double v, std::array<double, 3>* du = nullptr,
                             std::array<double, 3>* dv = nullptr) const
    {
        const auto* handle = map_->FindPatch(q, u, v);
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

protected:
    const OpenSubdiv::Far::TopologyRefiner& refiner() const { return *refiner_; }

private:
    static osd_topology quads_of(const tri_mesh* m)
    {
        osd_topology t;
        const int nquad = int(hvec_size(m->quads));
        t.counts.assign(size_t(nquad), 4);
        for (int q = 0; q < nquad; ++q)
            t.indices.insert(t.indices.end(), m->quads[q], m->quads[q] + 4);
        return t;
    }

    std::unique_ptr<OpenSubdiv::Far::TopologyRefiner> refiner_;
    std::unique_ptr<OpenSubdiv::Far::PatchTable> table_;
    std::unique_ptr<OpenSubdiv::Far::PatchMap> map_;
    std::vector<osd_point> points_;
};
