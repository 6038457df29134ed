// One uniform Catmull-Clark level of OpenSubdiv on a mesh of the creased
// mesh fixtures, with the vertices renumbered the way the library's
// subdivision step numbers them: old vertices, face points in face order,
// then edge points by the mesh's edge index.
#pragma once

#include "creased_mesh.h"

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include <cmath>
#include <memory>
#include <vector>

struct osd_point
{
    double p[3];
    void Clear(void* = nullptr) { p[0] = p[1] = p[2] = 0; }
    void AddWithWeight(const osd_point& s, double w)
    {
        for (int j = 0; j < 3; ++j)
            p[j] += w * s.p[j];
    }
};

// The OpenSubdiv input built once from a mesh; refine() runs the level.
class osd_step
{
public:
    explicit osd_step(const tri_mesh* m) : mesh_(m), faces_(faces_in_step_order(m))
    {
        for (const auto& f : faces_)
        {
            counts_.push_back(int(f.size()));
            indices_.insert(indices_.end(), f.begin(), f.end());
        }
        for (uint64_t i = 0; i < shvec_size(m->creases); ++i)
        {
            const tri_mesh_crease& c = m->creases[i];
            crease_pairs_.push_back(m->edges[c.edge][0]);
            crease_pairs_.push_back(m->edges[c.edge][1]);
            crease_weights_.push_back(std::isinf(c.sharpness) ? OpenSubdiv::Sdc::Crease::SHARPNESS_INFINITE
                                                              : c.sharpness);
        }
        for (int32_t v = 0; v < m->numv; ++v)
            coarse_.push_back({{m->verts[v][0], m->verts[v][1], m->verts[v][2]}});
    }

    // The refined positions in OpenSubdiv's own order.
    std::vector<osd_point> refine()
    {
        using namespace OpenSubdiv;
        Far::TopologyDescriptor desc;
        desc.numVertices = mesh_->numv;
        desc.numFaces = int(faces_.size());
        desc.numVertsPerFace = counts_.data();
        desc.vertIndicesPerFace = indices_.data();
        desc.numCreases = int(crease_weights_.size());
        desc.creaseVertexIndexPairs = crease_pairs_.data();
        desc.creaseWeights = crease_weights_.data();
        Sdc::Options options;
        options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
        options.SetCreasingMethod(Sdc::Options::CREASE_CHAIKIN);
        using factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
        refiner_.reset(factory::Create(desc, factory::Options(Sdc::SCHEME_CATMARK, options)));
        refiner_->RefineUniform(Far::TopologyRefiner::UniformOptions(1));
        std::vector<osd_point> fine(size_t(refiner_->GetLevel(1).GetNumVertices()));
        osd_point* src = coarse_.data();
        osd_point* dst = fine.data();
        Far::PrimvarRefinerReal<double>(*refiner_).Interpolate(1, src, dst);
        return fine;
    }

    // The refined positions in the library's numbering (edge points of
    // edges OpenSubdiv does not know stay NaN).
    std::vector<osd_point> refine_in_step_order()
    {
        const std::vector<osd_point> fine = refine();
        const auto& level = refiner_->GetLevel(0);
        const int32_t nv = mesh_->numv, nface = int32_t(faces_.size());
        std::vector<osd_point> out(size_t(nv + nface + mesh_->nume), {{NAN, NAN, NAN}});
        // OpenSubdiv puts the children of vertices first, then of faces, then of edges.
        for (int32_t i = 0; i < nv + nface; ++i)
            out[size_t(i)] = fine[size_t(i)];
        for (int e = 0; e < level.GetNumEdges(); ++e)
        {
            const auto ends = level.GetEdgeVertices(e);
            const int32_t ours = tri_mesh_find_edge(mesh_, ends[0], ends[1]);
            if (ours >= 0)
                out[size_t(nv + nface + ours)] = fine[size_t(nv + nface + e)];
        }
        return out;
    }

private:
    const tri_mesh* mesh_;
    std::vector<std::vector<int32_t>> faces_;
    std::vector<int> counts_, indices_, crease_pairs_;
    std::vector<float> crease_weights_;
    std::vector<osd_point> coarse_;
    std::unique_ptr<OpenSubdiv::Far::TopologyRefiner> refiner_;
};
