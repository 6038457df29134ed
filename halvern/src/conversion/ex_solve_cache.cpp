#include "conversion/ex_solve_cache.h"

#include "conversion/min_energy_solve.h"
#include "runtime/alloc.h"
#include "runtime/lib_array.h"

#include <cerrno>
#include <new>

namespace
{
// Weights grow with the square of the valence (about 22 MB at 32); rarer,
// larger fans are solved each on its own.
constexpr int32_t largest_cached_valence = 32;
} // namespace

struct ex_solve_scope::cache
{
    lib_array<min_energy_operator> operators;
    ~cache()
    {
        for (min_energy_operator& op : operators)
            min_energy_operator_free(&op);
    }
};

namespace
{
thread_local ex_solve_scope::cache* current = nullptr;
}

ex_solve_scope::ex_solve_scope()
{
    if (current)
        return;
    // Without memory for the cache, every solve is direct.
    void* block = lib_malloc(sizeof(cache));
    if (block)
        own_ = current = new (block) cache;
}

ex_solve_scope::~ex_solve_scope()
{
    if (!own_)
        return;
    current = nullptr;
    own_->~cache();
    lib_free(own_);
}

double* ex_constraint_solve(const double* C, const double* const rhs[3], int32_t R, int32_t n, int32_t d)
{
    if (!current || n > largest_cached_valence)
        return min_energy_patch_solve(C, rhs, R, n, d);
    const min_energy_operator* op = nullptr;
    for (const min_energy_operator& o : current->operators)
        if (min_energy_operator_fits(o, C, R, n, d))
            op = &o;
    if (!op)
    {
        min_energy_operator built;
        errno = 0;
        // A singular system is kept without weights: it is not built again.
        if (!min_energy_operator_build(C, R, n, d, &built) && (errno == ENOMEM || !built.constraints))
        {
            min_energy_operator_free(&built);
            return nullptr;
        }
        if (!current->operators.push_back(built))
        {
            min_energy_operator_free(&built);
            errno = ENOMEM;
            return nullptr;
        }
        op = &current->operators.back();
    }
    bool applies = false;
    double* solution = min_energy_operator_apply(*op, rhs, &applies);
    return applies ? solution : min_energy_patch_solve(C, rhs, R, n, d);
}

const double* ex_cached_constraints(int32_t R, int32_t n, int32_t d)
{
    if (!current || n > largest_cached_valence)
        return nullptr;
    for (const min_energy_operator& o : current->operators)
        if (o.constraints && o.R == R && o.n == n && o.d == d)
            return o.constraints;
    return nullptr;
}
