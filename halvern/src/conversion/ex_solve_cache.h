// The constraint systems round extraordinary vertices depend only on the
// valence, the mode and the degree; their right-hand sides on the mesh.  A
// conversion solves each system once, as weights, and applies them to every
// vertex that has it: on a scanned mesh thousands of vertices share a few
// valences, and each direct solve is a dense elimination of hundreds of
// rows in extended precision.
#pragma once

#include <cstdint>

// While an object lives, the solves on its thread share their weights; they
// are released with it.  A scope inside another adds nothing.
class ex_solve_scope
{
public:
    ex_solve_scope();
    ~ex_solve_scope();
    ex_solve_scope(const ex_solve_scope&) = delete;
    ex_solve_scope& operator=(const ex_solve_scope&) = delete;
    struct cache;

private:
    cache* own_ = nullptr;
};

// min_energy_patch_solve, through the weights of the thread's scope when
// there is one (built on first use); null as it gives null, or when memory
// runs out (errno ENOMEM).
double* ex_constraint_solve(const double* C, const double* const rhs[3], int32_t R, int32_t n, int32_t d);

// The constraint matrix of these sizes that the thread's scope holds, or
// null.  A caller whose matrix follows from its sizes alone solves with it
// instead of building and comparing its own.
const double* ex_cached_constraints(int32_t R, int32_t n, int32_t d);
