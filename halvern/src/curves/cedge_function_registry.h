// The names of the callbacks of FUNCTION segments.  Callbacks cannot be
// stored in a file, so the binary cedge stream stores each one's registered
// name and the reader looks the name up again.  Five tables: evaluators,
// and the data callbacks that write, read, free and copy a segment's data.
#pragma once

#include <cstdint>

class byte_sink;
class byte_source;

// Data callbacks beside cedge_fn_data_free and cedge_fn_data_copy
// (curves/cedge.h): write appends an int32 byte count and the data; read
// fills a buffer of that many bytes (and whatever the data owns, read at
// nesting depth + 1 of the library's blocks) from the stream, leaving the
// buffer owning nothing when it fails.  Both return 0, or -1 on failure.
using cedge_fn_data_write = int32_t (*)(byte_sink& out, const void* data);
using cedge_fn_data_read = int32_t (*)(byte_source& in, void* buffer, int32_t size, int32_t depth);

enum cedge_function_table : int32_t
{
    FN_TABLE_EVAL = 0,
    FN_TABLE_WRITE = 1,
    FN_TABLE_READ = 2,
    FN_TABLE_FREE = 3,
    FN_TABLE_COPY = 4,
};

// Sorts the name tables once; later calls return at once.  Lookups call it
// themselves.
void cedge_function_registry_init();
// The callback registered under name, or null when the name is not in the
// table or its callback is not available in this build.
void* cedge_function_lookup(cedge_function_table table, const char* name);
// The name of a registered callback, or null.
const char* cedge_function_name(cedge_function_table table, const void* fn);
// "cedge_function_strings", "cedge_function_write_strings", ... and
// "cedge_function_list", ..., for the messages of the readers and writers.
const char* cedge_function_strings_name(cedge_function_table table);
const char* cedge_function_list_name(cedge_function_table table);
