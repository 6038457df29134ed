#pragma once

// A look at OCCT's binary form of one curve or surface (BinTools) before it is
// read: every count it holds must fit the bytes that follow, and bases nest at
// most a few levels. OCCT's readers size their arrays from the counts alone, so
// a damaged record could otherwise ask for gigabytes or recurse without end.

#include <string>

bool BinaryCurveFits(const std::string& bytes, int dimension);
bool BinarySurfaceFits(const std::string& bytes);
