// The binary cedge stream: one curved edge at the current position of an
// open stream, with no header of its own.  Per segment: its 200-byte record
// (pointer fields replaced by tags), its definition data, its surface data
// and its two affine maps.  Every field is little-endian.  The caches
// (arclen, param_len, arclen_panels) are written as 0 and cleared on
// reading, so a curve read back writes the same bytes again.
#pragma once

#include <cstdint>
#include <cstdio>

struct cedge;
class byte_sink;
class byte_source;

// 1 when the cedge can be stored; 0 with a message saying why not (a null
// or inconsistent cedge, a type above 14, incomplete B-spline or implicit
// data, a FUNCTION callback without a registered name, a surface whose
// block cannot be written, an INTERSECTION surface list of other than two
// or three surfaces).  A segment's own surface is stored as its block after
// the segment's data, once for a record the segments share; an
// INTERSECTION segment's list as its count and, per surface, its code word
// and body (read back owned, the third surface included).  FUNCTION segments are
// stored as the names of their callbacks ("name+" each: the evaluators,
// then the free, copy, read and write callbacks) and the data as their
// write callback writes it (an int32 byte count, 0 for none, then the bytes).
int32_t cedge_stream_storable(const cedge* head);

// Appends the cedge's stream.  0; -1 with nothing written when the cedge
// cannot be stored; -1 when a write failed.
int32_t cedge_write(const cedge* head, FILE* stream);
int32_t cedge_write_to(const cedge* head, byte_sink& out);

// Reads one cedge: a new cedge, or null with a message for a damaged,
// truncated or unsupported stream (the position is then wherever reading
// stopped).  Every count is checked against the bytes left before anything
// is allocated for it; the stream must allow telling and setting its
// position.
cedge* cedge_read(FILE* stream);
cedge* cedge_read_from(byte_source& in);
// The same for a cedge nested depth levels deep inside surface blocks;
// null with a message beyond max_block_depth.
cedge* cedge_read_nested(byte_source& in, int32_t depth);
