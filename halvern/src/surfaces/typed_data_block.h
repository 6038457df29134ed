// The binary block of a surface-data record inside the library's binary
// files: the code word (code in the low 16 bits, version in the high), the
// code's body, then the settings the version carries (two always, the
// third from version 3, the fourth from 4, the (u, v) pairs from 5, the
// implicit flag from 6).  Bodies nest: curves go in the binary cedge form,
// meshes in the binary mesh form (codes 27, 33 and 39), an offset
// surface's base surface recursively.
#pragma once

#include <cstdint>

class byte_sink;
class byte_source;
struct sfcdata;

// Nesting of blocks and curves inside one another that a reader follows.
constexpr int32_t max_block_depth = 16;

// 1 when the record's block can be written; 0 with a message otherwise
// (code 14 with entries, whose entries a block does not carry; a missing
// curve, mesh or array; a curve that the cedge stream cannot store, a mesh
// that the mesh form cannot).  Code 1
// stores its seed and count; its arrays are drawn again on reading from a
// generator seeded with the seed, the same on every read.
int32_t typed_data_block_storable(const sfcdata* s);
// The same for a body alone (the short form of INTERSECTION surface lists).
int32_t typed_data_body_storable(uint32_t code, const void* payload);

// Writes the block; 0, or -1 with nothing written for a record that cannot
// be stored, -1 when a write failed.
int32_t write_typed_data_binary(const sfcdata* s, byte_sink& out);
// Writes the body of a code (no code word or settings).
int32_t write_typed_data_body(uint32_t code, const void* payload, byte_sink& out);

// Reads one block at nesting depth depth: a new record, or null with a
// message for a damaged, truncated or unsupported block (a code above 39
// ends the block after its code word).  Every count is checked against the
// bytes left before anything is allocated for it.
sfcdata* read_binary_cedge_data(byte_source& in, int32_t depth);
// Reads the body of a code into *payload (allocated from the code's size,
// or the object itself for codes 21 and 23's base); false with a message.
bool read_typed_data_body(uint32_t code, byte_source& in, int32_t depth, void** payload);
