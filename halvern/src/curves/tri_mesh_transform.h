// Affine maps applied to triangle meshes with what they carry: normals,
// curvature tensors, attached surfaces, edge curves and attached meshes.
#pragma once

struct tri_mesh;

// Applies m to the mesh and to every mesh attached through ref_mesh.  A
// mirroring map also turns the faces round so that they keep their outside.
// Null mesh or m: nothing, 0.  -1 for a mesh that cannot be walked or when
// memory runs out.
int tri_mesh_transform(tri_mesh* mesh, const double m[12]);
// Positions, normals (renormalised) and curvature tensors of the vertices.
void tri_mesh_transform_vertices(tri_mesh* mesh, const double m[12]);
