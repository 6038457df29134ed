// The curved edge: a chain of curve segments, each of one of fifteen types,
// with optional affine maps and an optional surface onto which its points
// are mapped.  A cedge is one allocation of consecutive segment records; its
// pointer is always the first record's (the head's) address.
#pragma once

#include <cstddef>
#include <cstdint>

struct sfcdata;
struct typed_data;

enum cedge_seg_type : uint8_t
{
    SEG_LIN = 0,
    SEG_CONIC = 1,
    SEG_BIQUAD = 2,
    SEG_PQUAD = 3,
    SEG_POLY = 4,
    SEG_PPOLY = 5,
    SEG_RAT = 6,
    SEG_SELLIPS = 7,
    SEG_GSELLIPS = 8,
    SEG_OFFSET = 9,
    SEG_IMPLICIT_POLY = 10,
    SEG_INTERSECTION = 11,
    SEG_TRIGCIRCLE = 12,
    SEG_FUNCTION = 13,
    SEG_BSPLINE = 14,
};

// One segment.  The record is also the image of a segment in the curved-edge
// files, so its 200-byte layout is fixed (see the assertions below); files
// store it field by field in little-endian order.
struct cedge
{
    double p0[3];      // start point in the segment's local space
    double p1[3];      // end point
    double t0[3];      // tangent at the start, along increasing parameter
    double t1[3];      // tangent at the end
    double arclen;     // cache: arc length, 0 = not computed
    void* data;        // the type's definition data, owned by the segment (BSPLINE: by the run's first)
    void* sfcdata;     // INTERSECTION: shvec of typed_data pointers (two or three surfaces);
                       // other types: one sfcdata record or null
    double* xform;     // optional affine map applied last: x, y, z axis images, origin (12 values)
    double* pre_xform; // optional affine map of the same form applied first
    double z_value;    // the z that replaces the evaluated one when fixed_z is set
    double t_start;    // start of the parameter range (BSPLINE: knot value at the span's start)
    double t_end;      // end of the range; t_start == t_end means [0, 1]
    double param_len;  // cache: parameter length, 0 = not computed
    int32_t last;      // index of the last segment, the same in every segment
    int32_t idx;       // index of this segment, 0 in the head
    int32_t reserved0;
    int32_t n;              // count that sizes data (per type)
    int32_t arclen_panels;  // cache: panels of the adaptive integration of arclen
    uint8_t type;           // cedge_seg_type
    uint8_t planar;         // 1: planar graph form in z = 0 (CONIC 6 coefficients, POLY one polynomial);
                            // INTERSECTION: 1 or 2, the parameter plane the point is given in
    uint8_t comp;           // k > 0: the local (x, y) are (u, v) on a surface that is then evaluated
    uint8_t sfcdata_shared; // 1: the surface data is borrowed, not owned
    uint8_t knot_span;      // 1: cut from a B-spline record; t_start, t_end are knot values
    uint8_t fixed_z;        // 1: replace the evaluated z by z_value
    uint8_t reserved1[6];
};

static_assert(sizeof(cedge) == 200);
static_assert(offsetof(cedge, p1) == 24 && offsetof(cedge, t0) == 48 && offsetof(cedge, t1) == 72);
static_assert(offsetof(cedge, arclen) == 96 && offsetof(cedge, data) == 104 &&
              offsetof(cedge, sfcdata) == 112);
static_assert(offsetof(cedge, xform) == 120 && offsetof(cedge, pre_xform) == 128);
static_assert(offsetof(cedge, z_value) == 136 && offsetof(cedge, t_start) == 144 &&
              offsetof(cedge, t_end) == 152);
static_assert(offsetof(cedge, param_len) == 160 && offsetof(cedge, last) == 168 &&
              offsetof(cedge, idx) == 172);
static_assert(offsetof(cedge, n) == 180 && offsetof(cedge, arclen_panels) == 184 &&
              offsetof(cedge, type) == 188);
static_assert(offsetof(cedge, planar) == 189 && offsetof(cedge, comp) == 190 &&
              offsetof(cedge, sfcdata_shared) == 191);
static_assert(offsetof(cedge, knot_span) == 192 && offsetof(cedge, fixed_z) == 193);

// Data of a BSPLINE segment, one record for the whole cedge.
struct cedge_bspline_data
{
    struct iges_bspline_curve* curve; // the curve record, owned
    double** span_table;              // (K + 1)(M + 1) rows of M + 1 values in one block
};

// Data of an IMPLICIT_POLY segment.
struct implicit_poly_data
{
    double* p;            // hvec of n coefficients; its spare header words hold two int parameters
    double param;         // carried along unread
    double scale;         // factor applied to evaluated points when not 1
    double (*samples)[2]; // m sample points
    int32_t m;            // number of samples
};
static_assert(sizeof(implicit_poly_data) == 40);

// FUNCTION data: n evaluation callbacks, then these slots, then the data.
using cedge_fn_data_free = void (*)(void* data);
using cedge_fn_data_copy = void* (*)(const void* data);
enum cedge_function_slot
{
    FN_DATA_FREE = 0, // offsets after the n evaluation callbacks
    FN_DATA_COPY = 1,
    FN_DATA_READ = 2,
    FN_DATA_WRITE = 3,
    FN_DATA = 4,
};

// The surface list of an INTERSECTION segment.
inline typed_data** cedge_surface_list(const cedge* seg)
{
    return static_cast<typed_data**>(seg->sfcdata);
}

// The hole-covering code's network of curved edges.
struct edge_network
{
    int32_t count;          // number of cedges
    cedge** cedges;         // count cedge pointers
    char* name;             // path of the file the network was read from, or null
    int32_t point_count;    // number of distinct end points
    double (*points)[3];    // the distinct end points of the cedges, or null
    struct bbox_tree* tree; // a search tree over the points, when a caller made one
    void* array2;           // plain arrays of the hole-covering code
    void* array3;
};

// Releases the cedge.  A non-head (idx != 0) is reported and kept: 1.  Null: 0.
int cedge_free(cedge* head);
// shvec of cedge pointers; non-heads are reported and skipped.
void cedgev_free(cedge** v);
// shvec of cedgevs.
void cedgevv_free(cedge*** vv);
// Frees *slot (as cedge_free) and stores c; 1 with *slot unchanged when it
// holds a non-head.
int cedge_replace(cedge** slot, cedge* c);
// Frees every owned field of the network, then the network; null is ignored.
void edge_network_free(edge_network* net);
// Releases a segment's data and maps and sets the pointers null.  A
// B-spline record is released by the first segment of the run sharing it,
// so the segments of a cedge are released from the last to the first.
void cedge_seg_free_data(cedge* seg);
// Releases an INTERSECTION segment's surface list (its third surface only
// when the segment owns it) and sets the pointer null.
void cedge_seg_free_surfaces(cedge* seg);
// Releases the surface data the cedge owns and clears every sfcdata pointer
// and sfcdata_shared byte.
void cedge_free_sfcdata(cedge* head);
// 1 when some segment is of type INTERSECTION.
int cedge_has_intersection(const cedge* head);
// 1 when the segments hold two or more distinct owned surface records.
int cedge_has_distinct_sfcdata(const cedge* head);
// A deep copy; null for null input or when memory runs out (what was built
// is released then).
cedge* cedge_copy(const cedge* head);
// Gives dst (a byte copy of src) its own data; 0, or -1 when memory runs
// out.  prev is the segment copied just before (shares the BSPLINE record).
int cedge_seg_copy_data(cedge* dst, const cedge* src, const cedge* prev);
// Replaces borrowed surface data by an owned copy; 0, or -1 when memory runs out.
int cedge_own_data(cedge* head);
// When every segment has comp set, re-expresses the cedge in the surface's
// parameter plane.
void cedge_to_param_space(cedge* head);
// Number of doubles in the data of the types whose data is a plain array
// (CONIC to GSELLIPS, INTERSECTION, TRIGCIRCLE); 0 for the others.
int64_t cedge_seg_data_count(const cedge* seg);
// Deep copy of an IMPLICIT_POLY data record, null for null input or no memory.
implicit_poly_data* implicit_poly_data_copy(const implicit_poly_data* src);
