#pragma once

// A stand-in face tessellator for tests: each face becomes a fan over the distinct
// vertices of its edges, with the face's own surface normal at every vertex. Exact for
// the planar polygon faces of boxes; enough to count, move and reverse triangles.

#include "objects/DisplayTessellation.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <vector>

class FanTessellator
{
public:
    FanTessellator() : m_previous(SetDisplayTessellateFaces(&Tessellate)) { s_facesMeshed = 0; }
    ~FanTessellator() { SetDisplayTessellateFaces(m_previous); }
    FanTessellator(const FanTessellator&) = delete;
    FanTessellator& operator=(const FanTessellator&) = delete;

    // Faces meshed since construction.
    static size_t FacesMeshed() { return s_facesMeshed; }

private:
    static void Tessellate(IwBrep*, IwFace* const* faces, size_t count, Mesh* meshes,
                           const DisplayFaceMeshed& meshed)
    {
        for (size_t f = 0; f < count; ++f)
        {
            Fan(*faces[f], meshes[f]);
            meshed(f);
        }
    }

    static void Fan(IwFace& face, Mesh& mesh)
    {
        ++s_facesMeshed;
        IwTArray<IwEdge*> edges;
        face.GetEdges(edges);
        std::vector<IwVertex*> vertices;
        for (IwEdge* edge : edges)
            for (IwVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
                if (vertex && std::find(vertices.begin(), vertices.end(), vertex) == vertices.end())
                    vertices.push_back(vertex);
        if (vertices.size() < 3)
            return;
        const auto n = static_cast<uint32_t>(vertices.size());
        mesh.Allocate(0, 0, n - 2, n);
        IwVector3d normal(0, 0, 1);
        const IwSurface* surface = face.GetSurface();
        const IwExtent2d domain = surface->GetNaturalUVDomain();
        surface->EvaluateNormal({(domain.u.min + domain.u.max) / 2, (domain.v.min + domain.v.max) / 2}, normal);
        for (uint32_t i = 0; i < n; ++i)
        {
            const IwPoint3d& p = vertices[i]->GetPoint();
            mesh.positions[i] = {p.x, p.y, p.z};
            mesh.normals[i] = {normal.x, normal.y, normal.z};
            mesh.texturePoints[i] = {0, 0};
        }
        for (uint32_t i = 0; i + 2 < n; ++i)
            mesh.triangles[i] = {{0, i + 1, i + 2}, 0};
    }

    static inline size_t s_facesMeshed = 0;
    DisplayTessellateFacesFunction m_previous;
};
