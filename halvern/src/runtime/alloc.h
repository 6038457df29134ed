// The library's allocator hooks and its plain blocks.  Every block of the
// library is obtained and released through the four hooks, so a host can
// route the whole library through an allocator of its own.
#pragma once

#include <cstddef>
#include <cstdint>

struct iges_bspline_curve;

using malloc_hook_fn = void* (*)(size_t bytes);
using free_hook_fn = void (*)(void* block);
using calloc_hook_fn = void* (*)(size_t count, size_t size);
using realloc_hook_fn = void* (*)(void* block, size_t bytes);

// Replace one hook for the whole process; only while no other thread of the
// library runs.
void set_malloc_hook(malloc_hook_fn fn);
void set_free_hook(free_hook_fn fn);
void set_calloc_hook(calloc_hook_fn fn);
void set_realloc_hook(realloc_hook_fn fn);

// Call the hook; a failed allocation leaves errno at ENOMEM.
void* lib_malloc(size_t bytes);
void lib_free(void* block);
void* lib_calloc(size_t count, size_t size);
void* lib_realloc(void* block, size_t bytes);

// Counted arrays and 2-D arrays hold fewer elements than this.
constexpr uint64_t max_array_elements = uint64_t(1) << 40;

// A copy of n x size bytes of src; null for a null source, n below 1 or no memory.
void* mem_dup(const void* src, int32_t n, int32_t size);
// Uninitialised blocks of n 8-byte or 4-byte elements; null when n is below 1.
void* array8_new(int32_t n);
void* array4_new(int32_t n);
// Zeroed blocks of n 8-byte or 4-byte elements; null when n is below 1.
void* array8_calloc(int32_t n);
void* array4_calloc(int32_t n);

// n row pointers into one data block of n x m elements; row 0 is the data
// block.  Null for zero rows, at 2^40 elements or more, on overflow or when
// memory runs out.
void** alloc_2d(uint64_t n, uint64_t m, uint64_t size);
void free_2d(void** rows);
// Frees the n blocks an array names, then the array; a null array is ignored.
void ptr_array_free(void** blocks, uint64_t n);

// Frees the knot and control-point arrays, then the record; the record must
// not be null.
void iges_bspline_curve_free(iges_bspline_curve* c);
