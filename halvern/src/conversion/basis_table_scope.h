// The basis tables of the extraordinary-vertex patches, read from the
// basis file and turned to Bernstein form, are the same for every quad mesh
// a conversion converts: a creased mesh converts each of its sectors, and
// a type 1 conversion each component left over.  While a scope lives, the
// conversions on its thread share one reading of them.
#pragma once

#include <cstdint>

class basis_table_scope
{
public:
    // A scope inside another adds nothing.
    basis_table_scope();
    ~basis_table_scope();
    basis_table_scope(const basis_table_scope&) = delete;
    basis_table_scope& operator=(const basis_table_scope&) = delete;
    struct tables;

private:
    tables* own_ = nullptr;
};

// The basis table of the file at path and, when bezier is set, its
// Bernstein form (bi6_bezier_basis_table), for one conversion to read until
// it calls basis_tables_release.  Inside a scope a later call for the same
// path takes the scope's tables.  False (nothing held) when the file cannot
// be read, with its message each time, or memory runs out.
struct basis_tables
{
    double*** table = nullptr;
    double*** bezier = nullptr;
    bool owned = false; // released by basis_tables_release, not by a scope
};
bool basis_tables_of(const char* path, bool bezier, basis_tables* out);
void basis_tables_release(basis_tables* t);
