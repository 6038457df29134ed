// Where the basis file of the extraordinary-vertex patches is found: the
// path set by the host (set_kp_bi6_basis_functions_fname, exported), else
// "$HOME/halvern3d/quad_bi6.dat".
#pragma once

// The path to open, or null (with a message) when none is set and HOME is
// unset or too long.  The default is formatted into the path buffer once.
const char* get_kp_bi6_basis_functions_fname();
