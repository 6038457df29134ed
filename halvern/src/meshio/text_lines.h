// A text file cut into lines in place: one block for the text and one for
// the line pointers, where a file of a million lines would otherwise cost a
// million small allocations.
#pragma once
#include "meshio/file_bytes.h"

#include <cstdint>

struct text_lines
{
    file_bytes file;
    // An shvec of pointers into the file's bytes: each line without its
    // newline, ended by a zero (a zero byte inside a line ends it early, as
    // for a C string read from the file).  A last line without a newline
    // counts when it holds a character.
    char** lines = nullptr;
    text_lines() = default;
    text_lines(const text_lines&) = delete;
    text_lines& operator=(const text_lines&) = delete;
    ~text_lines();
    // False with "<caller>(): couldn't open file <path>" when the file
    // cannot be read, false when memory runs out.
    bool load(const char* path, const char* caller);
    uint64_t count() const;
};
