// Scalar colour maps: a value in a range to a packed colour (red in the low
// byte, then green, blue; alpha byte 0), and the colouring of meshes by
// their per-vertex values.
#pragma once
#include "halvern.h"
#include <cstdint>

enum color_map_code : uint32_t
{
    COLORMAP_LOG_RAINBOW = 0,
    COLORMAP_LINEAR_RAINBOW = 1,
    COLORMAP_LOG_GREY = 2,
    COLORMAP_LINEAR_GREY = 3,
    COLORMAP_SIGN = 4,
};

// A map and its white-minimum switch (the rainbow maps show their lowest
// bucket as white while it is set).
struct color_map
{
    uint32_t code;
    int32_t floor_white;
};

int32_t colormap_log_rainbow(double value, double lo, double hi, int32_t floor_white);
int32_t colormap_linear_rainbow(double value, double lo, double hi, int32_t floor_white);
int32_t colormap_log_grey(double value, double lo, double hi);
int32_t colormap_linear_grey(double value, double lo, double hi);
int32_t colormap_sign(double value, double lo, double hi);
int32_t color_map_apply(color_map map, double value, double lo, double hi);

// Selects this thread's current map (codes 0 to 4; others are ignored), so
// that two imports on two threads do not change each other's colours.  The
// initial map is the logarithmic grey one.
void set_colormap(uint32_t code);
// This thread's map with the library's white-minimum switch.
color_map current_color_map();

// Colours an hvec of meshes by their values with the given map: over one
// common range when every mesh has values (or is a curve mesh), else each
// mesh with values over its own range.  -1 when memory runs out.
int32_t tri_meshv_color_by_values(tri_mesh** meshes, color_map map);
