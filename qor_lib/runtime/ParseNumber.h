#pragma once

// Numbers, lengths and points as the user types them: numbers in the user's locale or in C form,
// feet and inches with fractions, numbers followed by a unit label, points of two or three
// coordinates, and polar input.  Every parser returns false for text it cannot read.

#include "runtime/Units.h"

#include <string>

// A number in the user's locale, else in C form; blanks at the ends are ignored.  The value is 0
// after a failure.  Infinite and NaN results are refused.
bool ParseNumber(const std::wstring& text, double& value);
// A number in C form only, the whole trimmed text.
bool ParseNumberNoLocale(const std::wstring& text, double& value);
// A decimal integer, the whole trimmed text; the unsigned form refuses a sign.
bool ParseNumber(const std::wstring& text, int& value);
bool ParseNumber(const std::wstring& text, unsigned int& value);

// Whether the text holds a foot or an inch sign.
bool HasFootOrInchesMarks(const std::wstring& text);
// A length such as 5' 6 1/2", -1' 6", 51/2" or 3¼", returned in `units`.
bool ParseFeetAndInches(const std::wstring& text, UnitSystem_Type units, double& value);
// One coordinate or distance in the document's units: feet and inches, or a number with an optional
// unit label ("25 mm", "25mm").
bool ParseCoordinateNumber(const std::wstring& text, double& value);
// A point of two or three coordinates that may be feet-and-inches lengths (separated by commas, or
// by blanks between the longest runs of words that read as lengths).
bool ParsePointFeetAndInches(const std::wstring& text, UnitSystem_Type units, double& x, double& y,
                             double& z);
// A point of three coordinates, of two (z = 0), or the single number 0 for the origin.  With a
// decimal comma only blanks separate the coordinates.
bool ParsePoint(const std::wstring& text, double& x, double& y, double& z);

// Whether the text holds the polar angle sign "<".
bool HasAngleSign(const std::wstring& text);
// "distance<angle in degrees" as a point in the plane.
bool ParsePolarCoordinate(const std::wstring& text, double& x, double& y);
