#pragma once

// Whether a text lies inside a selection window or, with crossing, touches it: screen text placed in its
// rectangle as it is drawn, and 3D text on its plane.  The window's corners p0 (top left) and p1 (bottom
// right) are in logical pixels.  Glyphs without an atlas entry (or, shown as geometry, without meshes) are
// skipped.  Main thread only.

#include "render/TextDrawing.h"
#include "render/TextLayout.h"
#include "runtime/ParamPlane.h"
#include "runtime/Point.h"
#include "runtime/QorRect.h"

class FontTexture;
class View;

// Containment asks for the whole block inside the window; crossing for one glyph's quad overlapping it.
bool WindowHitTestText(FontTexture* texture, const TextLayout& layout, const QorRect& rect, RenderTextHoriz_t horiz,
                       const View& view, const BasePoint2D<double>& p0, const BasePoint2D<double>& p1, bool crossing);
// Each glyph's box on the plane (scale as RenderText3D takes it; for text shown as geometry the box of its
// meshes): containment asks for every corner of every glyph inside (and at least one glyph; a corner that
// cannot be projected fails), crossing for one glyph box touching the window.
bool WindowHitTestText3D(FontTexture* texture, TextRender_t kind, const TextLayout& layout,
                         const BaseParamPlane<double>& plane, double width, double height, double scale,
                         const View& view, const BasePoint2D<double>& p0, const BasePoint2D<double>& p1,
                         bool crossing);
