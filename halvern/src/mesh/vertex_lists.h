// The per-vertex lists of the mesh record (vert_faces, vert_verts).  A set
// reads like an shvecv: an shvec of n pointers, each list an shvec of int32
// (or null).  It is built as one block, the pointers followed by every list,
// so that building, copying and releasing it costs one allocation whatever
// the vertex count.  A list that later needs more room moves to a block of
// its own, which the set then releases with it; a set extended from an
// older one keeps that one's block too.  Sets are therefore changed
// only through these functions and released by vertex_lists_free, never by
// shvec_free or shvecv_free.
#pragma once

#include <cstdint>

// A set of n lists, list i with counts[i] entries (uninitialised), or null
// where counts[i] is negative; null when memory runs out.
int32_t** vertex_lists_new(int32_t n, const int32_t* counts);
// The same, the lists laid out a run at a time and each run handed at once
// to fill(context, lists, first, end) for lists [first, end), in order:
// a caller that writes the lists in vertex order then finds each run's
// memory still in the cache where the layout wrote its counts.
using vertex_lists_fill_fn = void (*)(const void* context, int32_t** lists, int32_t first, int32_t end);
int32_t** vertex_lists_new(int32_t n, const int32_t* counts, vertex_lists_fill_fn fill, const void* context);
// A callable fill(lists, first, end) called through a vertex_lists_fill_fn
// with the callable as its context.
template <class Fill> void vertex_lists_call_fill(const void* fill, int32_t** lists, int32_t first, int32_t end)
{
    (*static_cast<const Fill*>(fill))(lists, first, end);
}
// The same with fill(lists, first, end) a callable.
template <class Fill> int32_t** vertex_lists_new_filled(int32_t n, const int32_t* counts, const Fill& fill)
{
    return vertex_lists_new(n, counts, &vertex_lists_call_fill<Fill>, &fill);
}
// Releases the set and every list it holds; null is ignored.
void vertex_lists_free(int32_t** lists);
// For vertex_lists_extend: the list stays the old set's own.
constexpr int32_t vertex_list_kept = -2;
// A set of n lists (n at least old's count) that takes old (not null)
// over: list v is old's list v itself where counts[v] is vertex_list_kept
// (v in old's range), else as vertex_lists_new lays it out.  A patch that changes a few
// lists of a large set thus writes only those: the new block holds the
// pointers and the new lists, and keeps old's block for the lists kept
// (a set reaching back a few blocks already is copied instead).
// fill(context, lists, 0, n) runs once the lists are laid out, while every
// list of old can still be read; then old's own lists not kept are
// released and the old set is gone.  Null when memory runs out (or a kept
// list lies outside old's range), old then unchanged.
int32_t** vertex_lists_extend(int32_t** old, int32_t n, const int32_t* counts, vertex_lists_fill_fn fill,
                              const void* context);
// vertex_lists_extend in two steps, for a caller that must leave old as it
// was should a later step fail.  The extension is laid out and its lists
// may be written (old's too, which stay readable), but none may be set or
// reserved: old is still the caller's.  Then either
// vertex_lists_extension_commit hands old over as vertex_lists_extend
// does, or vertex_lists_free drops the extension alone, old unchanged.
// Null when memory runs out (or a kept list lies outside old's range).
int32_t** vertex_lists_extension(int32_t* const* old, int32_t n, const int32_t* counts);
void vertex_lists_extension_commit(int32_t** lists, int32_t** old);
// The same with fill(lists, first, end) a callable.
template <class Fill>
int32_t** vertex_lists_extend_filled(int32_t** old, int32_t n, const int32_t* counts, const Fill& fill)
{
    return vertex_lists_extend(old, n, counts, &vertex_lists_call_fill<Fill>, &fill);
}
// A copy of the set as one block (null lists stay null); null for null
// input or when memory runs out.
int32_t** vertex_lists_copy(int32_t* const* lists);
// A set of n lists, list g a copy of lists[source[g]]; null when memory
// runs out.
int32_t** vertex_lists_gather(int32_t* const* lists, const int32_t* source, int32_t n);
// A set of a's lists followed by b's, shift added to every entry of b's;
// null when memory runs out.  Either set may be null (no lists).
int32_t** vertex_lists_join(int32_t* const* a, int32_t* const* b, int32_t shift);
// Stores list (an shvec of its own, or null) as list v, releasing the old one.
void vertex_list_set(int32_t** lists, int64_t v, int32_t* list);
// Gives list v room for `room` entries, its entries and count kept: the
// list, or null when memory runs out (the list then unchanged).
int32_t* vertex_list_reserve(int32_t** lists, int64_t v, uint64_t room);
