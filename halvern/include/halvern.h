/*
 * libhalvern: turns creased polygon meshes into B-spline surfaces.
 *
 * The one public header of the library, valid C and C++.  It declares the
 * records that the library hands to its host and the functions the shared
 * library exports.  Everything not marked HALVERN_API stays inside the
 * library.
 *
 * Counted arrays: the library returns its results in counted arrays that are
 * handed around as a pointer to their first element, so they index like
 * plain arrays.  An "hvec" keeps a 32-byte header {count, element size, two
 * spare words} directly before that element, an "shvec" an 8-byte count, and
 * an "shvecv" is an shvec of shvec pointers.  Whatever the library returns
 * must be released through the free functions below, so that the release
 * runs through the library's own allocator.
 */
#ifndef HALVERN_H
#define HALVERN_H

#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define HALVERN_API __attribute__((visibility("default")))
#else
#define HALVERN_API
#endif

/* C linkage for C++ callers, spelled as macros so that formatters do not
 * indent the whole header. */
/* clang-format off */
#ifdef __cplusplus
#define HALVERN_BEGIN_DECLS extern "C" {
#define HALVERN_END_DECLS }
#else
#define HALVERN_BEGIN_DECLS
#define HALVERN_END_DECLS
#endif
/* clang-format on */

HALVERN_BEGIN_DECLS

/* ---- Counted arrays ---------------------------------------------------- */

/* Element count of an hvec; 0 for a null pointer. */
HALVERN_API uint64_t hvec_size(const void* v);
/* Releases an hvec with its header; null is ignored. */
HALVERN_API void hvec_free(void* v);
/* Element count of an shvec; 0 for a null pointer. */
HALVERN_API uint64_t shvec_size(const void* v);
/* Releases an shvec with its count; null is ignored. */
HALVERN_API void shvec_free(void* v);
/* Releases every non-null shvec that an shvec of pointers names, then the
 * outer shvec; null is ignored. */
HALVERN_API void shvecv_free(void* v);

/* ---- B-spline surface record ------------------------------------------- */

/* One B-spline surface in the parameters of an IGES entity 128.  The record
 * and its three arrays come from the library's allocator and are released
 * together with iges_bspline_sfc_free. */
typedef struct iges_bspline_sfc
{
    int32_t K1;        /* upper control-point index in the first (s, u) direction: K1 + 1 points */
    int32_t K2;        /* upper control-point index in the second (t, v) direction: K2 + 1 points */
    int32_t M1;        /* degree in the first direction */
    int32_t M2;        /* degree in the second direction */
    int32_t PROP1;     /* non-zero: closed in the first direction */
    int32_t PROP2;     /* non-zero: closed in the second direction */
    int32_t PROP3;     /* IGES flag: 1 polynomial, 0 rational */
    int32_t PROP4;     /* IGES flag: periodic in the first direction */
    int32_t PROP5;     /* IGES flag: periodic in the second direction */
    double* S;         /* first-direction knots, K1 + M1 + 2 values */
    double* T;         /* second-direction knots, K2 + M2 + 2 values */
    double (*ctrl)[4]; /* (K1 + 1)(K2 + 1) control points x, y, z, w; point (i, j) is entry
                          i + j (K1 + 1); x, y, z are not multiplied by the weight w */
} iges_bspline_sfc;

/* Releases the two knot arrays, the control points and the record; null is
 * ignored. */
HALVERN_API void iges_bspline_sfc_free(iges_bspline_sfc* s);

/* ---- Point-projection search of a surface ------------------------------ */

/* kd-tree over 3-D points; its layout is internal to the library. */
typedef struct bbox_tree bbox_tree;

/* Sample grids over a surface's parameter domain, one per refinement level,
 * each with a tree over its sample points.  Level 0 is built at creation,
 * further levels when a point inversion needs them.  The record owns every
 * array and tree it points to. */
typedef struct mesh_search
{
    bbox_tree** trees;  /* per level, the tree over a copy of the level's points; null until built */
    double** points;    /* per level, nu * nv sample points (x, y, z); sample (i, j) at j * nu + i */
    double** params;    /* per level, the (u, v) of each sample, same order */
    int32_t (*dims)[2]; /* per level, the grid counts (nu, nv) */
    double len_u;       /* extent of the surface along u, measured when level 0 is built */
    double len_v;       /* extent of the surface along v, measured when level 0 is built */
    int32_t levels;     /* number of level slots of the four arrays above */
} mesh_search;

/* ---- Triangle mesh record ---------------------------------------------- */

struct cedge;                    /* a curved edge: a chain of curve segments */
struct sfcdata;                  /* a typed surface description */
struct tri_octree;               /* the grid of cells that files a mesh's triangles */
struct tri_octree_level;         /* one coarse level of that grid */
struct tri_mesh_edge_hash_entry; /* one slot of the mesh's open-addressing edge table */

/* A curved mesh edge: the curve running between two vertices. */
typedef struct tri_mesh_edge_curve
{
    int32_t lo;          /* smaller vertex index */
    int32_t hi;          /* larger vertex index */
    struct cedge* curve; /* the curve, owned by the record */
} tri_mesh_edge_curve;

/* A creased mesh edge. */
typedef struct tri_mesh_crease
{
    int32_t edge;    /* index into the mesh's edges */
    float sharpness; /* infinite: hard crease; finite: semi-sharp, larger is sharper */
} tri_mesh_crease;

/* A placement of the mesh. */
typedef struct tri_mesh_instance
{
    double m[9];    /* 3 x 3 matrix by rows */
    double t[3];    /* translation */
    int32_t a;      /* first index the reader attaches (a texture index for OBJ meshes) */
    int32_t b;      /* second index the reader attaches (a colour index for OBJ meshes) */
    char* material; /* material name, owned, or null */
} tri_mesh_instance;

/* The library's mesh: triangles, optionally grouped into quads and n-gons,
 * with optional per-vertex data and the adjacency tables that algorithms
 * build on demand.  Counts are numv, numf and nume; a null pointer means the
 * optional block is absent.  The record owns every array it points to.  The
 * grid variant (kind 4 to 7) shares the record up to grid_rows. */
typedef struct tri_mesh
{
    double center[3];     /* centre of the bounding box */
    double bbox_min[3];   /* smallest x, y, z of the vertices (and curve samples) */
    double bbox_max[3];   /* largest x, y, z */
    double value_min;     /* lower end of the range of values, for colour mapping */
    double value_max;     /* upper end of that range */
    double (*verts)[3];   /* vertex positions, numv entries */
    double (*normals)[3]; /* vertex normals, numv entries */
    int32_t* colors;      /* packed colours (red in the low byte, then green, blue, alpha),
                             per vertex, or per face when face_colors is set; or null */
    double* values;       /* one scalar per vertex, or null */
    double (*vectors)[3]; /* one vector per vertex, or null */
    uint8_t* face_flags;  /* per face: 0 live, 1 deleted, 2 triangle of a quad or n-gon */
    uint8_t* vert_flags;  /* per vertex: 0 normal, 1 unused or removed, 2 never merged */
    uint32_t kind;        /* 0 positions, 1 + colours, 2 + normals, 3 + both; 4 to 7 the grid variants */
    int32_t format;       /* storage format of the mesh's file: 0 ASCII, 1 binary, 2 with values,
                             3 with values and vectors */
    int32_t numv;         /* vertex count */
    int32_t numf;         /* triangle count */
    int32_t face_colors;  /* 1 when colors holds one colour per face */
    int32_t has_name;     /* 1 when name is set */
    uint32_t flags;       /* which derived tables are current (bits 0x1, 0x2, 0x4, 0x8, 0x40, 0x400) */
    char name[256];       /* mesh name, NUL-terminated */
    int32_t grid_rows;    /* row count of the grid variant */
    struct tri_mesh_edge_hash_entry* edge_hash; /* hash table of the edges, edge_hash_size + 1 slots */
    uint32_t edge_hash_size;                    /* table size, a prime */
    uint32_t edge_hash_count;                   /* filled slots */
    int32_t (*faces)[3];                        /* vertex indices of each triangle, numf entries */
    int32_t (*edges)[2];                        /* end vertices of each edge, smaller first, nume entries */
    int32_t (*edge_faces)[2]; /* the two faces on each edge, -1 for none (second -1: boundary edge) */
    int32_t (*face_edges)[3]; /* edge index of each face's sides: first-second, second-third, third-first */
    int32_t** vert_verts;     /* read like an shvecv: per vertex, its neighbour vertices (one block,
                                 released with the mesh, never by shvecv_free) */
    int32_t** vert_faces;     /* likewise: per vertex, the live faces that use it, ascending */
    tri_mesh_edge_curve* edge_curves;       /* hvec of curved edges sorted by (lo, hi); its first spare
                                               header word is the number of equal parts */
    int32_t (*quads)[4];                    /* hvec of quads, each made of two triangles of faces */
    int32_t (*quad_tris)[2];                /* per quad, its two triangles (lower first), -1 when not found */
    uint8_t* vert_tags;                     /* one byte per vertex, kept for the caller */
    struct sfcdata* sfcdata;                /* attached surface description, or null */
    int32_t nume;                           /* edge count */
    struct tri_octree* octree;              /* octree of the triangles, or null */
    struct tri_octree_level* octree_levels; /* hvec of the octree's coarse levels */
    uint8_t (*trim)[24];                    /* per vertex, a 24-byte trim record kept as raw bytes */
    struct tri_mesh* ref_mesh;              /* a second mesh attached to this one, owned */
    float (*texuv)[2];                      /* texture coordinates (u, v) per vertex */
    tri_mesh_instance* instances;           /* shvec of instance placements */
    int32_t (*face_quads)[2]; /* face-to-quad table {face, quad}, two per quad, sorted by face */
    tri_mesh_crease* creases; /* shvec of crease records sorted by edge index */
    int32_t** ngons;          /* shvecv: vertex list of each n-gon (five or more corners) */
    int32_t (*ngon_faces)[2]; /* shvec of {face, n-gon}, one per n-gon triangle, sorted */
    int32_t** ngon_tris;      /* per n-gon, its n - 2 triangle indices */
} tri_mesh;

/* Releases the mesh with every array, curve, surface and attached mesh it
 * owns; null is ignored. */
HALVERN_API void tri_mesh_free(tri_mesh* mesh);
/* Builds the mesh's edge table and classifies its topology: 0 clean,
 * 1 non-manifold, 2 inconsistently oriented, 3 a vertex without boundary
 * edge has exactly two edges, -1 failure (out of memory, more than 1000
 * neighbours at a vertex, a bad n-gon or quad, a face naming a vertex
 * outside the mesh).  Quad and n-gon diagonals leave the edge table. */
HALVERN_API int32_t tri_mesh_do_edges(tri_mesh* mesh);
/* Builds the face-to-quad table face_quads when the mesh has quads and no
 * table yet; 0, or -1 when memory runs out. */
HALVERN_API int32_t tri_mesh_tri_to_quad(tri_mesh* mesh);

/* ---- Mesh files -------------------------------------------------------- */

/* Colours of a material, channels between 0 and 1. */
typedef struct material_color
{
    float diffuse[4];      /* red, green, blue, alpha */
    float transparency[4]; /* four equal values, 0 opaque */
    float specular[4];     /* red, green, blue, alpha */
    float unused;
} material_color;

/* One material of an OBJ file's MTL library: exactly one of color and
 * texture is set by the OBJ reader. */
typedef struct material
{
    char* name;            /* the name after "newmtl", owned */
    material_color* color; /* owned, or null when the texture is used */
    char* texture;         /* the "map_Kd" image path, owned, or null */
} material;

/* Releases the three blocks a material owns; the shvec holding it is not
 * touched. */
HALVERN_API void material_free(material m);
/* Reads an OBJ file as one mesh per group name (sorted by name), quads and
 * larger polygons kept beside their triangles: an hvec of meshes, or null
 * when the file cannot be read, has no lines or holds a malformed vertex.
 * With both outputs given and an MTL library found, *materials receives the
 * shvec of materials (sorted by name) and *face_materials an shvec with one
 * shvec of material indices (-1 for none) per mesh, per face; without a
 * library *face_materials is set to null.  With only materials given, the
 * file is read as one mesh whose connected components become the meshes,
 * each labelled with its material. */
HALVERN_API tri_mesh** read_tri_meshv_from_obj_file(const char* path, material** materials,
                                                    int32_t*** face_materials);
/* Reads one mesh from an OFF, PLY, STL or OBJ file chosen by the path's
 * extension (case ignored); null with a message on failure. */
HALVERN_API tri_mesh* read_tri_mesh_file(const char* path);

/* ---- Creased-mesh conversion settings ---------------------------------- */

/* Names the basis file of the extraordinary-vertex patches (at most 1023
 * characters; an empty name selects $HOME/halvern3d/quad_bi6.dat).  0, or 1
 * with a message when the name is too long or null. */
HALVERN_API int32_t set_kp_bi6_basis_functions_fname(const char* fname);
/* Chooses the road of crease sectors without creases: non-zero (the value
 * before any call) the multilevel subdivision, 0 the bigpatch conversion. */
HALVERN_API void set_do_multilevel_subdivision(int32_t flag);

/* ---- Creased-mesh conversion ------------------------------------------ */

/* Converts a creased polygon mesh (its edge table built, as by
 * tri_mesh_do_edges; the mesh itself is not changed) into B-spline surfaces:
 * it is cut along its hard creases into sectors, each refined into quads and
 * converted.  use_crease_layers 0 refines round semi-sharp creases, any
 * other value inserts thin quad layers beside them; bigpatch_type 0 or 1;
 * valence1_behavior 0, 1 or 2 leaves, merges or splits the corners of a
 * single quad.  progress_cb (or null) sees (done, total) faces; a non-zero
 * answer cancels.  With face_values (an shvec with one value per face),
 * *surface_values (when given) receives an shvec with one value per
 * surface: the value of the faces it covers, -1 where it covers none.  An
 * shvec of surfaces, or null (bad arguments with a message, failure, a
 * cancel, or no surface); *surface_values is written only on success. */
HALVERN_API iges_bspline_sfc** convert_creased_mesh_to_bigpatches(tri_mesh* tmesh, int32_t use_crease_layers,
                                                                  int32_t bigpatch_type, int32_t valence1_behavior,
                                                                  int32_t (*progress_cb)(int32_t done, int32_t total),
                                                                  const int32_t* face_values,
                                                                  int32_t** surface_values);

/* ---- Non-manifold repair ---------------------------------------------- */

/* What a repair did: edges with more than two faces it separated (or whose
 * faces it deleted), vertices it split, faces and vertices it removed in
 * the clean-up, and the mesh state after its first phase (as
 * tri_mesh_do_edges gives it).  All four -1 when the repair failed; the
 * mesh is then not to be converted. */
typedef struct nonmanifold_result
{
    int32_t nonmanifold_edges;
    int32_t split_vertices;
    int32_t removed_items;
    int32_t mesh_state;
} nonmanifold_result;

/* Repairs a mesh in place (its edge table built; edge_state what
 * tri_mesh_do_edges answered, called when that is 1 to 3): afterwards no
 * edge has more than two faces, no vertex joins separate fans, no adjacent
 * faces disagree in orientation and no interior vertex has two neighbours.
 * Quads, n-gons and creases follow the faces.  A result with a negative
 * entry means the mesh must not be converted. */
HALVERN_API nonmanifold_result remove_nonmanifold_topology(tri_mesh* mesh, int32_t edge_state);
/* The same, keeping face_values (an shvec of one int per face, or null) in
 * step: each value follows its face, values of deleted faces go and the
 * count becomes the new face count. */
HALVERN_API nonmanifold_result remove_nonmanifold_topology2(tri_mesh* mesh, int32_t* face_values,
                                                           int32_t edge_state);

/* ---- Texture and normal seams ----------------------------------------- */

/* Drops a mesh's texture coordinates and merges the vertices that shared a
 * position, sewing the mesh closed along its texture seams; a mesh without
 * texture coordinates is left alone.  The second also merges such a mesh
 * (vertices apart only for their normals).  A mesh with creases is not
 * changed.  0, or what the rebuild of the derived data answered. */
HALVERN_API int32_t tri_mesh_remove_texuv(tri_mesh* mesh);
HALVERN_API int32_t tri_mesh_remove_texuv_and_normal_seams(tri_mesh* mesh);

HALVERN_END_DECLS

#endif /* HALVERN_H */
