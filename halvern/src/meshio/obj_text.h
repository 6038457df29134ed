// The statements of Wavefront OBJ text shared by the OBJ readers: statement
// tests, face references and index resolution.  Numbers are read in the C
// locale whatever the process locale is.
#pragma once
#include <cstdint>

// Reads up to n numbers separated by blanks from text (after skipping a
// leading keyword of `skip` characters); returns how many were read.
int scan_doubles(const char* text, int skip, double* out, int n);

// The statement tests: a vertex is "v" and a blank, a face any line starting
// with "f"; "vt" and "vn" lines are texture vertices and normals.
bool obj_is_vertex(const char* line);
bool obj_is_face(const char* line);
bool obj_is_texture_vertex(const char* line);
bool obj_is_normal(const char* line);
// A group statement: blanks, a run of the letters g, o, G, O, blanks and a
// name; the first word (at most 255 characters) goes to name.  False for a
// line without a name.
bool obj_group_name(const char* line, char name[256]);
// The word after a keyword at column 0 ("usemtl", "mtllib", "newmtl",
// "map_Kd"), up to the first blank, as a pointer into the line and a length;
// false when the line does not start with the keyword and a blank or when
// no word follows.
bool obj_keyword_word(const char* line, const char* keyword, const char** word, int32_t* length);

// Number of vertex references of a face line: the words after the first.
int32_t obj_count_face_refs(const char* line);
// Parses n references as vertex[/texture[/normal]] (or vertex//normal) into
// raw file indices, 0 for a missing texture or normal index.  False when a
// reference is not a whole number or is missing.
bool obj_parse_face_refs(const char* line, int32_t* vertex, int32_t* texture, int32_t* normal, int32_t n);
// 0-based index of a raw reference: k > 0 is the k-th of total statements,
// -k the k-th counted back from the `before` statements ahead of the face
// line.  -1 for 0 or a reference outside the statements.
int32_t obj_resolve_index(int32_t raw, int32_t before, int32_t total);
