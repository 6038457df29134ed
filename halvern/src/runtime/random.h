// The library's uniform random numbers.
#pragma once

#include <cstdint>

// A uniform value in [a, b).  Every thread draws from its own generator,
// which starts from the same state, so a thread's sequence is the same in
// every run.
double random_uniform(double a, double b);
// The value random_uniform makes of the generator's output r.
double random_uniform_from(uint64_t r, double a, double b);
