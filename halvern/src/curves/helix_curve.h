// The helix family of FUNCTION segments: a helix about the z axis given by
// its radius, angular rate and rise per unit of parameter, with the data
// callbacks that free, copy, read and write its three numbers.
#pragma once

#include <cstdint>

class byte_sink;
class byte_source;

struct helix_data
{
    double radius;
    double omega;
    double rise;
};
static_assert(sizeof(helix_data) == 24);

// (r cos wt, r sin wt, h t) and its first and second derivatives; the zero
// vector for null data.
void helixf(double* out, double t, void* data);
void helixfp(double* out, double t, void* data);
void helixfpp(double* out, double t, void* data);

// The int32 24, then the three numbers.
int32_t helix_data_write(byte_sink& out, const void* data);
// The three numbers into a buffer of size bytes; -1 unless size is 24.
int32_t helix_data_read(byte_source& in, void* buffer, int32_t size, int32_t depth);
void helix_data_free(void* data);
// A new block with the same numbers; null for null or no memory.
void* helix_data_copy(const void* data);
