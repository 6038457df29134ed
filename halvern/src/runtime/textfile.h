// Whole text files as arrays of lines, line counting, file copies, file
// sizes and folder listings.
#pragma once

#include <cstdint>

// The file as an shvecv of lines, each an shvec of characters whose count
// includes the terminating zero.  With keep_newlines 0 one trailing newline
// is dropped from each line.  Null when the file cannot be opened (with a
// message) or memory runs out; an empty file gives count 0.
char** read_file_halvern3d1(const char* path, int keep_newlines);
// Number of lines; with count_all 0 only lines holding a non-blank
// character.  -1 when the file cannot be opened.
int countlines(const char* path, int count_all);
// Copies source into a new or emptied destination; 0, or -1 with a message.
int copy_file(const char* dest, const char* src);
// Copies the file into the current folder under its own name.
int copy_file_to_cwd(const char* path);
// Size in bytes, or -1 when the file's status cannot be read.
int64_t file_size(const char* path);
// Stores in *names a new array of new copies of every entry name of the
// folder ("." and ".." included; release with ptr_array_free) and returns
// their number; 0 and no array for a null argument or a folder that cannot
// be opened.
int list_directory(const char* path, char*** names);
