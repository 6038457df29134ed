// Where the basis file of the extraordinary-vertex patches is found: the
// path set by the host (set_kp_bi6_basis_functions_fname, exported), else
// "$HOME/halvern3d/quad_bi6.dat".
#pragma once

// Room for a path with its terminating NUL.
constexpr int basis_path_size = 1024;

// Writes the path to open into buf and returns buf, or returns null (with a
// message when HOME is too long or unset) when no name is set and HOME gives
// none.  The default is formatted into the caller's buffer, never into the
// stored name, so conversions running at once share no written state.
const char* get_kp_bi6_basis_functions_fname(char (&buf)[basis_path_size]);
