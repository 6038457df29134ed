// The basis table's rows in Bernstein form: with them the ring sums of a
// vertex give the control points of its Bezier records at once, without
// the power form of its patches.
#pragma once

// A table of the basis table's shape (see conversion/basis_file.h) whose
// row h holds, at i + 7 j, control value (i, j) of the Bezier form of row
// h's 7 x 7 net (as bezier_record converts a net).  Release it with
// bi6_basis_table_free.  Null when memory runs out.
double*** bi6_bezier_basis_table(double*** table);
