// An STL file as OpenMesh reads it (corners at the same position merged),
// in a libhalvern mesh with its edges built; null when the file cannot be
// read.  *edge_state receives what tri_mesh_do_edges gave (above 0: the
// mesh is not manifold).
#pragma once

#include "halvern.h"
#include "mesh/tri_mesh.h"

// OCCT's headers, wherever they came first, make Handle a macro that
// OpenMesh's own Handle types would expand.
#pragma push_macro("Handle")
#undef Handle
#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#pragma pop_macro("Handle")

#include <filesystem>
#include <string>

inline tri_mesh* read_stl_through_openmesh(const std::string& path, int32_t* edge_state)
{
    OpenMesh::TriMesh_ArrayKernelT<> om;
    if (!std::filesystem::exists(path) || !OpenMesh::IO::read_mesh(om, path))
        return nullptr;
    tri_mesh* m = tri_mesh_new(int32_t(om.n_vertices()), int32_t(om.n_faces()));
    if (!m)
        return nullptr;
    for (const auto v : om.vertices())
        for (int k = 0; k < 3; ++k)
            m->verts[v.idx()][k] = om.point(v)[k];
    for (const auto f : om.faces())
    {
        int k = 0;
        for (const auto v : om.fv_range(f))
            m->faces[f.idx()][k++] = v.idx();
    }
    *edge_state = tri_mesh_do_edges(m);
    if (*edge_state < 0)
    {
        tri_mesh_free(m);
        return nullptr;
    }
    return m;
}
