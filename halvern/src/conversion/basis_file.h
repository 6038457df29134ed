// The basis file of the extraordinary-vertex patches and its in-memory
// table.  The file holds, per valence v = 3, 5, 6, ..., N, the 6v + 1 rows
// of 49 weights with which each ring point of a vertex of valence v
// contributes to the 7 x 7 coefficient net of the first patch around it.
//
// Layout (little-endian, no padding): int32 N, int32 (ignored), then per
// valence: int32 v, (6v + 1) x 49 doubles.
#pragma once

#include <cstdint>

// Largest valence a basis file may hold.
constexpr int32_t bi6_basis_max_valence = 64;

// Byte length of the blocks of a file whose largest valence is n (n >= 2).
uint64_t bi6_basis_file_length(int32_t n);

// The table: an hvec of N - 2 entries (entry v - 3 for valence v; entry 1,
// valence 4, null), each an hvec of 6v + 1 rows, each an hvec of 49
// doubles.  Null with a message when the file cannot be opened, a block
// names the wrong valence, N exceeds bi6_basis_max_valence or the file ends
// early; null when N is below 2 or memory runs out.  N = 2 gives an empty
// table.
double*** read_quad_bi6_extraordinary_patches_basis_funcs(const char* path);
// The same from bytes in memory (name is used in messages only).
double*** read_bi6_basis_table(const unsigned char* bytes, uint64_t size, const char* name);
// Releases every row, every valence entry and the table; null is ignored.
void bi6_basis_table_free(double*** table);
// The 6v + 1 rows of valence v, or null when the table has none.
double* const* bi6_basis_rows(double*** table, int32_t v);
