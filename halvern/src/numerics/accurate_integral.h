// Integrals of smooth functions to a requested accuracy: the composite
// 16-point Gauss-Legendre rule on 1, 2, 4, ..., 256 equal panels, stopped
// when two successive estimates agree.
#pragma once

// An integrand: f(context, t); the context is passed through unchanged.
using integrand_fn = double (*)(const void* context, double t);

// The integral of f over [a, b].  Each doubling compares the new estimate
// S with the previous one: |S - prev| below atol, or |S - prev| / |S| below
// rtol, returns S (a tolerance of 0 never accepts); when both errors grow
// past the smallest seen, prev is returned.  After 256 panels without
// convergence S is returned with the line "accurate_integral(): couldn't
// converge, err=%g, rerr=%g" on standard error, or on standard output and
// only at a non-zero log level when the smaller error is below 1e-13; the
// adaptors below, which serve nested integrals, print nothing.  err (may be
// null) receives the error estimate, nsub (may be null) the panel count of
// the last estimate formed.  At most 8176 evaluations of f.
double accurate_integral(integrand_fn f, double* err, const void* context, int* nsub, double a, double b,
                         double rtol, double atol);

// The composite 16-point Gauss-Legendre rule over k equal panels of [a, b].
double gauss16_panels(integrand_fn f, const void* context, double a, double b, int k);

// A function of t with a second argument held fixed.
struct integrand_adaptor_rec
{
    double (*function)(const void* data, double t, double fixed);
    const void* data;
    double fixed;
};

// Both return record->function(record->data, t, record->fixed); they are
// two functions so that nested integrals can tell their levels apart.
double integrand_adaptor(const void* record, double t);
double integrand_adaptor2(const void* record, double t);
