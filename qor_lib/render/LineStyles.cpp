/*
 * Translates between line style numbers and their names, and fills in the coordinates the vertex
 * builders use for a style.
 */
#include "render/LineStyles.h"

#include <QString>

namespace
{
// The position in the array is the style's number, so the order must match LineStyle_Type.
constexpr const wchar_t* c_StyleNames[] = {L"Solid", L"Dotted", L"Dashed", L"Long Dashed"};
constexpr int c_StyleCount = int(sizeof(c_StyleNames) / sizeof(c_StyleNames[0]));
} // namespace

const wchar_t* LineStyleToString(int style)
{
    return style >= 0 && style < c_StyleCount ? c_StyleNames[style] : nullptr;
}

int StringToLineStyle(const wchar_t* text)
{
    if (!text)
        return LineStyle_Solid;
    const QString name = QString::fromWCharArray(text);
    // The whole name must match: "long dashed" gives 3, while "Long" falls through to Solid.
    for (int style = 0; style < c_StyleCount; ++style)
    {
        if (name.compare(QString::fromWCharArray(c_StyleNames[style]), Qt::CaseInsensitive) == 0)
            return style;
    }
    return LineStyle_Solid;
}

// The style is stored as a multiple of 255: Dashed gives 2 × 255 = 510, and floor(510 / 255)
// returns 2.
void GetLineTextureCoordinates(float, int style, LineTextureCoordinates& coords)
{
    coords.Styled = style != LineStyle_Solid;
    coords.Fringe = 1;
    // Larger values would not survive the shader's floor(code / 255).
    coords.StyleOffset = style >= 0 && style <= 127 ? float(style) * 255 : 0;
}

void GetHaloLineTextureCoordinates(float, LineTextureCoordinates& coords)
{
    coords.Styled = false;
    coords.Fringe = 1;
    coords.StyleOffset = 0;
}
