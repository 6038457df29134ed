#pragma once

// The line styles of wide lines and the per-draw coordinates that tell the line
// shader how wide the anti-aliased fringe is and which dash pattern to cut.

enum LineStyle_Type : int
{
    LineStyle_Solid = 0,
    LineStyle_Dotted = 1,
    LineStyle_Dashed = 2,
    LineStyle_LongDashed = 3,
};

struct LineTextureCoordinates
{
    // True for any style but Solid: the polyline builder then keeps a continuous
    // dash coordinate along the line.
    bool Styled = false;
    // Extra half width in pixels for the soft edge.
    float Fringe = 1;
    // style × 255, added to the packed half width of every vertex.
    float StyleOffset = 0;
};

// "Solid", "Dotted", "Dashed", "Long Dashed"; null for a value outside 0..3.
const wchar_t* LineStyleToString(int style);
// The style whose name matches regardless of case; Solid for null, empty or
// unknown text.
int StringToLineStyle(const wchar_t* text);

// The width is not used: the vertex builders take it per draw.
void GetLineTextureCoordinates(float width, int style, LineTextureCoordinates& coords);
// Solid coordinates for selection halos, whose shader reads the same vertices.
void GetHaloLineTextureCoordinates(float width, LineTextureCoordinates& coords);
