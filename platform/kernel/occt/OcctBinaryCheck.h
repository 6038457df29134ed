#pragma once

// A look at OCCT's binary form of one curve or surface (BinTools) before it is
// read: every count it holds must fit the bytes that follow, every number must
// be finite and within 1e12 of zero, and bases nest at most a few levels.
// OCCT's readers size their arrays from the counts alone, and its algorithms
// loop or recurse without end on numbers that are not finite, so a damaged
// record could otherwise ask for gigabytes or never finish.

#include <string>

bool BinaryCurveFits(const std::string& bytes, int dimension);
bool BinarySurfaceFits(const std::string& bytes);
