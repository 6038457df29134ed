// A file written under a temporary name beside its target and renamed onto
// it only when every write and the close succeeded, so that a failed write
// leaves an existing target as it was.  A target that exists and is not a
// regular file (a device, a pipe) is written in place, and a null path
// writes to the standard output.
#pragma once

#include <cstdio>

class output_file
{
public:
    // Opens the stream; f stays null when the file cannot be created (the
    // caller says so in its own words).  A new file gets the permissions
    // the process's umask allows, a replaced one keeps its own.
    output_file(const char* path, const char* caller);
    ~output_file();
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Flushes, closes and renames; false with "<caller>(): couldn't write
    // file <path>" when a write, the close or the rename failed.
    bool commit();
    // Closes and removes what was written under the temporary name.
    void discard();

    FILE* f = nullptr;

private:
    const char* path_;
    const char* caller_;
    char* temp_ = nullptr; // null when writing in place
};
