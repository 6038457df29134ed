#include "numerics/poly_expr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "numerics/bipoly.h"
#include "numerics/poly3d.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"

namespace
{

constexpr int kMaxTerms = 1000;
constexpr int kMaxExponent = 100;

const char* skip_blanks(const char* p)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// An optional "*" with blanks around it.
const char* skip_times(const char* p)
{
    const char* q = skip_blanks(p);
    return *q == '*' ? skip_blanks(q + 1) : p;
}

struct Term
{
    double coeff;
    int exps[3];
    const char* end;
};

// Reads the next term with at most max_factors factors; false at the end of
// the text.  A repeated variable keeps the exponent of its last occurrence;
// an explicit exponent 0 ends the factor list.
bool parse_term(const char* p, int max_factors, Term* term)
{
    term->coeff = poly_expr_parse_coeff(p, &p);
    if (term->coeff == INFINITY)
        return false;
    p = skip_times(p);
    term->exps[0] = term->exps[1] = term->exps[2] = 0;
    for (int f = 0; f < max_factors; ++f)
    {
        int var = 0;
        const char* after = p;
        const int e = poly_expr_parse_power(p, &var, &after);
        if (e == 0)
            break;
        term->exps[var] = e;
        p = skip_times(after);
    }
    term->end = p;
    return true;
}

} // namespace

double poly_expr_parse_coeff(const char* text, const char** end)
{
    const char* p = skip_blanks(text);
    double sign = 1.0;
    if (*p == '+' || *p == '-')
    {
        sign = *p == '-' ? -1.0 : 1.0;
        p = skip_blanks(p + 1);
    }
    if (*p == '\0')
    {
        *end = p;
        return INFINITY;
    }
    double number = 1.0;
    char* after = nullptr;
    const double parsed = std::strtod(p, &after);
    if (after != p)
    {
        number = parsed;
        p = skip_blanks(after);
    }
    *end = p;
    return sign * number;
}

int poly_expr_parse_power(const char* text, int* var, const char** end)
{
    const char* p = skip_blanks(text);
    if (*p != 'x' && *p != 'y' && *p != 'z')
    {
        *end = text;
        return 0;
    }
    *var = *p - 'x';
    p = skip_blanks(p + 1);
    int exponent = 1;
    if (*p == '^')
    {
        const char* q = skip_blanks(p + 1);
        char* after = nullptr;
        const long parsed = std::strtol(q, &after, 10);
        if (after != q)
        {
            exponent = static_cast<int>(std::clamp<long>(parsed, -1000000, 1000000));
            p = skip_blanks(after);
        }
    }
    *end = p;
    return exponent;
}

double* init_poly2d_expr(const char* text)
{
    constexpr int side = kMaxExponent + 1;
    auto* grid = static_cast<double*>(hvec_new(side * side, sizeof(double)));
    if (!grid)
        return nullptr;
    std::memset(grid, 0, side * side * sizeof(double));
    int d = 0, r = 0, terms = 0;
    Term term;
    for (const char* p = text; parse_term(p, 2, &term); p = term.end)
    {
        if (++terms > kMaxTerms)
        {
            print_warning("init_poly2d_expr(): too many coeffs; posn in expr is %d\n",
                          static_cast<int>(term.end - text));
            hvec_free(grid);
            return nullptr;
        }
        const int ex = term.exps[0], ey = term.exps[1];
        if (ex < 0 || ex > kMaxExponent || ey < 0 || ey > kMaxExponent)
        {
            print_warning("init_poly2d_expr(): exponent outside 0..%d; posn in expr is %d\n", kMaxExponent,
                          static_cast<int>(p - text));
            hvec_free(grid);
            return nullptr;
        }
        grid[ey * side + kMaxExponent - ex] = term.coeff;
        d = std::max(d, ex);
        r = std::max(r, ey);
    }
    double* bp = bipoly_new(d, r);
    if (bp)
        for (int row = 0; row <= r; ++row)
            std::memcpy(bp + row * (d + 1), grid + row * side + kMaxExponent - d, (d + 1) * sizeof(double));
    hvec_free(grid);
    return bp;
}

double*** init_poly3d_expr(const char* text, int max_degree)
{
    double*** work = poly3d_new(max_degree);
    if (!work)
        return nullptr;
    int highest = 0;
    Term term;
    for (const char* p = text; parse_term(p, 3, &term); p = term.end)
    {
        const int a = term.exps[0], b = term.exps[1], c = term.exps[2];
        // A term that consumes nothing is not a term: it would repeat forever.
        if (a < 0 || b < 0 || c < 0 || a + b + c > max_degree || term.end == p)
        {
            shvec_free_3d(work);
            return nullptr;
        }
        work[c][b][max_degree - c - b - a] = term.coeff;
        highest = std::max(highest, a + b + c);
    }
    double*** result = poly3d_new(highest);
    if (result)
        for (int c = 0; c <= highest; ++c)
            for (int b = 0; b <= highest - c; ++b)
                for (int a = 0; a <= highest - c - b; ++a)
                    result[c][b][highest - c - b - a] = work[c][b][max_degree - c - b - a];
    shvec_free_3d(work);
    return result;
}
