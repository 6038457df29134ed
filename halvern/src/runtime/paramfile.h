// Parameter files: lines "name = value", read once, sorted by name and then
// queried by name.  A 3-D point p is stored as p.x, p.y and p.z.
#pragma once

// The file's lines (newlines removed) sorted by their first word; null when
// the file cannot be read or holds no line.  Release with shvecv_free.
char** read_paramfile(const char* path);
// qsort/bsearch comparison of two lines (passed by address) by their first
// words; a line without a word comes first.
int paramfile_line_compare(const void* a, const void* b);
// Look a parameter up: 0 after storing the value, 0 without storing for a
// null table (the caller keeps its default), -1 with a message when the
// parameter is missing or malformed.
int read_iparam_from_paramfile(char** table, const char* name, int* value);
int read_param_from_paramfile(char** table, const char* name, double* value);
int read_point3_from_paramfile(char** table, const char* name, double* point);
