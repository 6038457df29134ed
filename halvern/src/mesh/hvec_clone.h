// Deep copies of nested counted arrays.
#pragma once

// A copy of an hvec whose elements point to hvecs, both levels, headers
// included; null elements stay null.  Null for null input or no memory.
void* hvec_clone(const void* v);
// Frees an hvec of hvec pointers, both levels; null is ignored.
void hvecv_free(void* v);
