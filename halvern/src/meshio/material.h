// Materials of OBJ files: the MTL library reader, and the placements a mesh
// carries.
#pragma once
#include "halvern.h"
#include <cstdint>

// The MTL library of an OBJ file whose lines are already read: an shvec of
// materials sorted by name, and in *line_table one material index per OBJ
// line (-1 up to the first "usemtl" and for names the library lacks; owned
// by the caller, released with lib_free).  Null, with *line_table untouched,
// when the file has no "usemtl" or "mtllib" line or the library cannot be
// read.  Relative library and texture names are taken from the folder of
// the file that names them.
material* read_tri_mesh_from_obj_file_internal(const char* obj_path, char* const* lines,
                                               int32_t** line_table);
// Frees every material of the shvec, then the shvec; null is ignored.
void materials_free(material* materials);

// A new string (lib_free) naming `name` relative to the folder of `file`;
// absolute names are copied.  Null when memory runs out.
char* path_beside(const char* file, const char* name, int32_t name_length);

// The placement of instance i of a triangle mesh with instances (the
// identity otherwise), and the number of placements (1 without instances).
tri_mesh_instance tri_mesh_instance_transform(const tri_mesh* mesh, int32_t i);
int32_t tri_mesh_instance_count(const tri_mesh* mesh);

// Three bilinear coefficient arrays (hvecs of four doubles whose two spare
// header words are 1), one per coordinate i, holding d_i, p_i, 0 and
// (n x d)_i, where p is the given point or -w n without one: a
// parametrisation of the plane (n, w) along direction d.  An hvec of the
// three pointers, or null when memory runs out.
double** plane_param_polys(const double* point, const double normal[3], double w, const double direction[3]);
