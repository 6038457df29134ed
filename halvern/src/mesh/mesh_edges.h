// The edge table and vertex adjacency of a mesh, its topology check and the
// angle-weighted vertex normals.
#pragma once

#include "halvern.h"

#include <cstdint>

class edge_rows;

// Results of the edge-table build.
enum tri_mesh_topology : int32_t
{
    TOPO_FAILED = -1,        // out of memory, a vertex of too high valence, bad n-gon or quad, bad index
    TOPO_CLEAN = 0,          // no problem found
    TOPO_NONMANIFOLD = 1,    // an edge with three faces, or a vertex with more than two boundary edges
    TOPO_MISORIENTED = 2,    // two faces on an edge run it the same way
    TOPO_INNER_VALENCE2 = 3, // a vertex without boundary edge has exactly two edges
};

// Neighbours a vertex may have.
constexpr int32_t max_vertex_neighbours = 1000;

// Builds edges, edge_faces, face_edges and vert_verts and classifies the
// mesh.  Option 1 also drops quad and n-gon diagonals from the edges.
int32_t tri_mesh_build_edges(tri_mesh* mesh, int32_t option);
// tri_mesh_build_edges(mesh, 1) with the neighbour lists built after the
// diagonals left the table: they list only the vertices the kept edges
// join, as tri_mesh_prune_neighbours would leave them, and the flags do not
// call them stale (a table with an edge from a vertex to itself keeps the
// full lists and the flag).
int32_t tri_mesh_build_edges_pruned(tri_mesh* mesh);
// Its tables alone, the mesh not classified (for a mesh whose maker reads
// no verdict): false when they could not be built.
bool tri_mesh_build_edge_tables_pruned(tri_mesh* mesh);
// The tables tri_mesh_build_edges_pruned gives a part cut out of source,
// whose face i is source face faces[i] and whose vertices are numbered in
// the source's order: read off the source's current edge table where it
// holds the part's sides, by the full build elsewhere.  The part's topology
// is not classified: false when the tables could not be built.
// slots, when given, number the part's edges for a split that numbered
// every part's in one pass over the source (see part_edge_slots).  The
// part's quad_tris, where it has them, may be stale: they only spare
// lookups, with its vert_faces, which when flagged must be current.
// *tables_known (optional) is set where they were taken from a source the
// split vouches for (part_edge_slots::source_read) with faces strictly
// canonical: the part's faces and quads are then in canonical order (the
// source's quads are, in the order the carried tables need, and no quad of
// a checked carried table repeats a corner), no two alike, no side lies on
// a quad's diagonal and the tables are exactly the pruned build's, as a
// caller may vouch to the steps after.
struct part_edge_slots;
bool tri_mesh_build_part_edges_pruned(tri_mesh* part, const tri_mesh* source, const int32_t* faces,
                                      const part_edge_slots* slots = nullptr, bool* tables_known = nullptr);
// The same for a part its maker has just made sound (every face live and
// naming vertices of the part, its quads and n-gons naming vertices or -1,
// their triangles faces or -1): the entry check is left to debug builds.
bool tri_mesh_build_part_edges_pruned_sound(tri_mesh* part, const tri_mesh* source, const int32_t* faces,
                                            const part_edge_slots* slots = nullptr, bool* tables_known = nullptr);
// Per source edge, the part whose sides name it and its position among that
// part's edges, in the source's order: part_of[e] (-1 for an edge no side
// names) and slot[e], for the part numbered part, which names count edges.
// source_read: the source's tables are ones
// tri_mesh_build_carried_edges_pruned read off and checked (its *carried),
// unchanged since, so that a part whose faces are strictly canonical need
// not check its sides against them again.  faces_strict: with source_read,
// the part's faces are the source's (strictly canonical, as *carried
// says), all live and renumbered in the source's order, so strictly
// canonical too: they are not walked to tell.
struct part_edge_slots
{
    const int32_t* part_of;
    const int32_t* slot;
    int32_t part;
    int32_t count;
    bool source_read;
    bool faces_strict;
};
// The same tables for a mesh in canonical face order whose edges, nume and
// face_edges were carried over from an earlier table of it (face_edges
// naming, per side, the edge of its ends, or nume for its quad's
// diagonal): every side is checked against them and the rest read off
// them; wherever a check fails, and with logging on,
// tri_mesh_build_edges_pruned (its verdict unread).  Its quad_tris, when
// it has them, are hints: a quad's entry is taken where its faces are
// shown to be the ones the lookup would find.
// Without adjacency, for a caller that reads neither vert_verts nor
// edge_faces, the tables read off leave both null (the full build still
// makes them).
// False when the tables could not be built.  *carried (optional) is set
// when they were read off the carried ones, every check passed: each side
// names the edge of its ends, or nume exactly at its quad's diagonal, whose
// triangles quad_tris name as the lookups find them; the keys ascend
// strictly, no edge joins a diagonal's ends, no face repeats a corner, no
// two neighbouring faces are alike (so that the faces are strictly
// canonical) and no vertex comes near the neighbour limit.
bool tri_mesh_build_carried_edges_pruned(tri_mesh* mesh, bool adjacency = true, bool* carried = nullptr);
// The same for a mesh whose faces, deleted ones too, are known to name
// vertices of the mesh (tri_mesh_sort_renamed_faces's *merged), so that its
// entry check could never fail: it is left to debug builds.
bool tri_mesh_build_carried_edges_pruned_sound(tri_mesh* mesh, bool adjacency = true, bool* carried = nullptr);
// Fills edge_faces from face_edges: per edge the first two faces that name
// it, in face order (sides naming no edge of the table are skipped).  True
// when some edge has a third face.
bool tri_mesh_fill_edge_faces(tri_mesh* mesh);
// vert_verts from a sorted edge table alone (lo < hi, ascending), as the
// edge build lists them: per vertex its larger neighbours, then its smaller
// ones, each ascending; built from a table without diagonals they are the
// pruned lists.  0, or -1 when memory runs out or a vertex has more than
// max_vertex_neighbours.
int32_t tri_mesh_build_neighbours(tri_mesh* mesh);
// The same with the table's per-vertex run index (edge_rows.h) at hand.
int32_t tri_mesh_build_neighbours_by_rows(tri_mesh* mesh, const edge_rows& rows);
// The index of the edge joining v and w (either order), or -1.
int32_t tri_mesh_find_edge(const tri_mesh* mesh, int32_t v, int32_t w);
// The same for a side (v, w) of face f, on a table whose keys ascend: read
// off f's face_edges where one names the key, else walked to from one that
// shares its lower end; the search itself where none does.
int32_t tri_mesh_find_side_edge(const tri_mesh* mesh, int32_t f, int32_t v, int32_t w);
// Position in a of the first side that b also has, or -1.
int32_t tri_edge_keys_lookup(const int32_t a[3], const int32_t b[3]);
void tri_mesh_free_adjacency(tri_mesh* mesh);
// Per vertex, the live faces that use it, ascending.  0, or -1 when memory runs out.
int32_t tri_mesh_build_vertex_faces(tri_mesh* mesh);
// Angle-weighted unit vertex normals (needs vert_faces); with orient set,
// the faces are first turned to one consistent orientation per component.
// 0, or -1 when memory runs out or the orientation walk fails.
int32_t tri_mesh_compute_normals(tri_mesh* mesh, int32_t orient);
void tri_meshv_build_edges(tri_mesh** meshes);
void tri_meshv_build_vertex_faces(tri_mesh** meshes);

// The same builds for a mesh its maker has just made sound (every face live
// and naming vertices of the mesh, its polygon lists and vert_faces in
// range; for the normals also a triangle mesh with finite positions), where
// the entry checks above could never fail.  Debug builds still run them.
int32_t tri_mesh_build_edges_sound(tri_mesh* mesh, int32_t option);
int32_t tri_mesh_build_vertex_faces_sound(tri_mesh* mesh);
// The same for a mesh none of whose faces is deleted, each naming vertices
// of the mesh: no face's flag or corner is asked again.
int32_t tri_mesh_build_vertex_faces_of_live_faces(tri_mesh* mesh);
int32_t tri_mesh_compute_normals_sound(tri_mesh* mesh, int32_t orient);
// The normals of the listed vertices only (ascending, in range), each the
// bits tri_mesh_compute_normals gives it without orientation; the other
// vertices keep theirs, or, on a mesh that had no normals, get zero ones.
// For a mesh sound as tri_mesh_compute_normals_sound needs it; 0, or -1
// (nothing changed) when memory runs out.
int32_t tri_mesh_compute_normals_at(tri_mesh* mesh, const int32_t* vertices, int32_t count);
