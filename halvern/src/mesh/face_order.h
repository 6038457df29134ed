// Canonical face order and the quad and n-gon bookkeeping built on it.
// Every triangle, quad and n-gon starts at its smallest vertex index (a
// cyclic rotation, so the orientation stays) and the faces are sorted, so
// that a face is found by binary search on its corners.
#pragma once

#include "halvern.h"

#include <cstdint>

// Record sorts: ascending by the records' int32 fields as a signed tuple.
void sort_int_pairs(void* records, uint32_t n);
void sort_int_triples(void* records, uint32_t n);
void sort_int_quads(void* records, uint32_t n);
// -1, 0, 1 by three signed int32.
int compare_int_triples(const void* a, const void* b);
// -1, 0, 1 by three int32 compared unsigned.
int compare_faces(const void* a, const void* b);
// -1, 0, 1 by four signed int32.
int compare_int_quads(const void* a, const void* b);
// An unsigned word whose order is the signed order of the pair (a, b): two
// of them order four corners as compare_int_quads does, in two comparisons.
inline uint64_t int_pair_order_key(int32_t a, int32_t b)
{
    return uint64_t(uint32_t(a) ^ 0x80000000u) << 32 | (uint32_t(b) ^ 0x80000000u);
}
// Two n-gon lists (shvecs of int32): unsigned lexicographic over the common
// length, then the shorter first.
int compare_ngons(const void* a, const void* b);
// On two parallel arrays sorted by a, keeps the first of each run whose a
// elements compare equal (compare(current, last kept) != 0 keeps the
// current one), moving the kept ones to the front of both.  The number
// kept; 0 for n < 1.
int unique_parallel_arrays_cb(void* a, void* b, int32_t n, int32_t size_a, int32_t size_b,
                              int (*compare)(const void*, const void*));

// Rotates n indices so that the smallest (unsigned; the earlier on ties)
// comes first; returns the position that came first.
int rotate_canonical(int32_t* v, int n);
// The same for a fixed n, inline: for loops that rotate each of many faces
// or quads, where the call and a general rotation cost more than the work.
template <int N> int rotate_canonical_fixed(int32_t* v)
{
    int first = 0;
    for (int i = 1; i < N; ++i)
        if (uint32_t(v[i]) < uint32_t(v[first]))
            first = i;
    if (first != 0)
    {
        int32_t rotated[N];
        for (int i = 0; i < N; ++i)
            rotated[i] = v[(first + i) % N];
        for (int i = 0; i < N; ++i)
            v[i] = rotated[i];
    }
    return first;
}
// Index of the face (a, b, c) (any rotation) among the canonically sorted
// faces, or -1.
int32_t tri_mesh_find_face(const tri_mesh* mesh, int32_t a, int32_t b, int32_t c);
// The two triangles of a quad, lower first, -1 for one not found; the
// diagonal taken is (q0, q2) when (q0, q1, q2) exists, else (q1, q3).
void quad_find_tris(const tri_mesh* mesh, const int32_t q[4], int32_t tris[2], int32_t diagonal[2]);
// The same with the caller's face lookup find(a, b, c), which must answer
// as tri_mesh_find_face does.
template <class Find>
void quad_find_tris_by(const int32_t q[4], int32_t tris[2], int32_t diagonal[2], const Find& find)
{
    int32_t t0 = find(q[0], q[1], q[2]);
    int32_t t1;
    if (t0 >= 0)
    {
        t1 = find(q[2], q[3], q[0]);
        diagonal[0] = q[0];
        diagonal[1] = q[2];
    }
    else
    {
        t0 = find(q[0], q[1], q[3]);
        t1 = find(q[1], q[2], q[3]);
        diagonal[0] = q[1];
        diagonal[1] = q[3];
    }
    // Lower index first; a missing one is -1 and goes first only when both are missing.
    tris[0] = t0 >= 0 && t1 >= 0 ? (t0 < t1 ? t0 : t1) : (t0 > t1 ? t0 : t1);
    tris[1] = t0 >= 0 && t1 >= 0 ? (t0 < t1 ? t1 : t0) : -1;
}

// True when every face, quad and n-gon starts at its smallest index and the
// faces are sorted: the invariant every lookup of a face by its corners
// relies on.  Checked after each sort in debug builds.
bool tri_mesh_faces_canonical(const tri_mesh* mesh);
// tri_mesh_tri_to_quad for a mesh its maker has just made or checked
// (triangles, quad tables), where the entry check could never fail; debug
// builds still run it.
int tri_mesh_tri_to_quad_sound(tri_mesh* mesh);
// Puts faces, quads and n-gons into canonical order; face_map[old] = new
// when given.  0, or -1 when memory runs out.
int tri_mesh_sort_faces(tri_mesh* mesh, int32_t* face_map);
int tri_mesh_sort_faces_wrap(tri_mesh* mesh);
void tri_mesh_build_quad_tris(tri_mesh* mesh);
// Drops deleted and degenerate faces and the quads and n-gons that lose
// them; the number removed, or -1 when memory runs out.
int tri_mesh_remove_degenerate_faces(tri_mesh* mesh);
int tri_mesh_build_ngon_faces(tri_mesh* mesh);
// Rotates, sorts and de-duplicates the n-gons, carrying ngon_tris and
// ngon_faces along.
void tri_mesh_sort_ngons(tri_mesh* mesh);
// Moves the per-face surface entries and corner parameters of a type-25/26
// surface to new face indices: old face f goes to new_index[f] turned by
// rotation[f] (-1 index: dropped and released).  0, or -1 when memory runs out.
int sfcdata_move_faces(tri_mesh* mesh, int32_t old_count, int32_t new_count, const int32_t* new_index,
                       const uint8_t* rotation);
// Replaces every n-gon triangle f (of old_count faces) by map[f].
void tri_mesh_renumber_ngon_faces(tri_mesh* mesh, const int32_t* map, int32_t old_count);
// Moves face f to map[f] (map[f] <= f, -1 drops it) with its flag byte,
// per-face surface data and n-gon references; numf becomes new_count.  0,
// or -1 when memory runs out (nothing moved).
int tri_mesh_apply_face_map(tri_mesh* mesh, const int32_t* map, int32_t new_count);
