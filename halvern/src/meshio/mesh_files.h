// Single meshes in files chosen by extension: PLY, STL and OBJ readers and
// writers, and the vector writer.
#pragma once
#include "halvern.h"
#include <cstdint>

// The readers behind read_tri_mesh_file (halvern.h); null with a message.
tri_mesh* read_tri_mesh_from_ply_file(const char* path);
tri_mesh* read_tri_mesh_from_stl_file(const char* path);
// The whole OBJ file as one mesh with its texture coordinates, normals and
// vertex colours, one vertex per distinct (vertex, texture vertex, normal).
// With both outputs given and an MTL library found, *materials receives the
// materials and *face_materials a plain array (lib_free) of one material
// index per face; otherwise each given output is set to null.
tri_mesh* read_tri_mesh_from_obj_file(const char* path, material** materials, int32_t** face_materials);
// The OBJ file read whole and split into its connected parts, each with one
// instance record whose a and b are its material's texture and colour
// indices (counted among the textured and among the coloured materials;
// -1 for the other kind and for a part without material): textured parts
// first.  *materials receives the materials or null.  Null with a message.
tri_mesh** read_obj_parts(const char* path, material** materials);

// An OFF file as a vector of one mesh, or an offv file as its vector of
// meshes (coloured by their values); *dae receives the offv line's DAE
// flag.  Null with a message.
tri_mesh** read_tri_meshv_file_ext(const char* path, int32_t* dae);

// Writes a triangle mesh (kind 0 to 3) by the path's extension: "off" (in
// binary when its format is not 0), "ply" (binary little-endian), "stl"
// (binary) or "obj".  The file is written
// under a temporary name and renamed at the end, so a failed write leaves
// an existing file as it was.  0, or -1 with a message.
int32_t write_tri_mesh_file(tri_mesh* mesh, const char* path);
// Writes an hvec of meshes: "offv" all of them, "off" the first, "ply" and
// "stl" all joined into one; 0, or -1 with a message for an
// unknown extension or a failed write.
int32_t write_tri_meshv_file(tri_mesh* const* meshes, const char* path);
