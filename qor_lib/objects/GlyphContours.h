#pragma once

// A font's glyph outlines as closed curves: each contour one curve of lines and cubic spans, the spans that
// continue each other smoothly joined into one spline.  Text made into geometry and text drawn as glyph
// geometry both start here.

#include "runtime/Matrix.h"
#include "script/RefCounted.h"

#include <optional>
#include <vector>

class Curve;
class QRawFont;

// The contours of a character's glyphs (or, with isGlyphIndex, of one glyph), every outline point (x, -y)
// taken through the matrix; the glyphs' advances are added to `advance`.
void CreateFontContours(unsigned int code, const QRawFont& font, const BaseMatrix<double>& matrix,
                        double& advance, std::vector<CRefPtr<Curve>>& curves, bool isGlyphIndex);
// The highest outline point of the character in font units, y up; empty when it has no outline.
std::optional<double> GetCharacterOutlineTop(char32_t code, const QRawFont& font);
// One curve per contour of the glyph, in the raw font's own coordinates (y down, at its pixel size).
void CreateGlyphContours(unsigned int glyphIndex, const QRawFont& font, std::vector<CRefPtr<Curve>>& curves);
