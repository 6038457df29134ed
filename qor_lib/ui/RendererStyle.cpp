/*
 * Asks the page's engine for an element's computed style and turns the answer into numbers for
 * native code. Both kinds of query first check through IsDrawn that the element has a box; colours
 * are then parsed from the computed text, radii worked out by a script run on the element. The
 * output argument is written just before true is returned, so it keeps its old value on false.
 */
#include "ui/RendererStyle.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace
{

// The casts in this file are there because evaluateJavaScript is not a const method.
bool IsDrawn(const QWebElement& element)
{
    return !element.isNull() &&
           const_cast<QWebElement&>(element).evaluateJavaScript(QStringLiteral("this.getClientRects().length > 0")).toBool();
}

// The corner radii resolved against the computed width and height, scaled as
// the engine scales radii whose sums exceed a side; the top-left horizontal
// one comes back, or -1 when no corner is rounded.
const char* const c_TopLeftRadiusScript = R"JS(
(function (e) {
    var style = getComputedStyle(e);
    var width = parseFloat(style.width) || 0, height = parseFloat(style.height) || 0;
    function corner(name) {
        var parts = style.getPropertyValue('border-' + name + '-radius').trim().split(/\s+/);
        if (parts.length < 2) parts.push(parts[0]);
        function length(text, base) {
            var number = parseFloat(text) || 0;
            return /%$/.test(text) ? number * base / 100 : number;
        }
        return {x: length(parts[0], width), y: length(parts[1], height)};
    }
    var tl = corner('top-left'), tr = corner('top-right'), bl = corner('bottom-left'), br = corner('bottom-right');
    if (!(tl.x > 0 && tl.y > 0) && !(tr.x > 0 && tr.y > 0) && !(bl.x > 0 && bl.y > 0) && !(br.x > 0 && br.y > 0))
        return -1;
    var factor = 1;
    function fit(side, sum) { if (sum > side) factor = Math.min(factor, side / sum); }
    fit(width, tl.x + tr.x); fit(width, bl.x + br.x);
    fit(height, tl.y + bl.y); fit(height, tr.y + br.y);
    return Math.floor(tl.x * factor);
})(this)
)JS";

} // namespace

bool GetRendererColor(const QWebElement& element, const std::wstring& property, unsigned& color)
{
    if (!IsDrawn(element))
        return false;
    // Accepts "rgb(1, 2, 3)" and "rgba(1, 2, 3, 0.5)"; text of another form makes the function
    // return false.
    static const QRegularExpression c_Rgba(
        QStringLiteral("^rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*([0-9.]+)\\s*)?\\)$"));
    const QRegularExpressionMatch match =
        c_Rgba.match(element.styleProperty(QString::fromStdWString(property), QWebElement::ComputedStyle).trimmed());
    if (!match.hasMatch())
        return false;
    const double alpha = match.captured(4).isEmpty() ? 1.0 : std::clamp(match.captured(4).toDouble(), 0.0, 1.0);
    // For "rgba(255, 128, 0, 0.5)" the alpha is 127.5, rounded to 128, and the result 0x80FF8000.
    // The masks keep an outsized number from spilling into the next channel.
    color = static_cast<unsigned>(std::lround(alpha * 255)) << 24 | (match.captured(1).toUInt() & 0xFF) << 16 |
            (match.captured(2).toUInt() & 0xFF) << 8 | (match.captured(3).toUInt() & 0xFF);
    return true;
}

bool GetRendererBackgroundColor(const QWebElement& element, unsigned& color)
{
    return GetRendererColor(element, L"background-color", color);
}

bool GetRendererBorderColor(const QWebElement& element, unsigned& color)
{
    return GetRendererColor(element, L"border-top-color", color);
}

bool GetRendererBorderRadius(const QWebElement& element, int& radius)
{
    if (!IsDrawn(element))
        return false;
    const int found =
        const_cast<QWebElement&>(element).evaluateJavaScript(QString::fromLatin1(c_TopLeftRadiusScript)).toInt();
    // On a tall box 100 wide, two top radii of 80 sum to 160, so the factor is 0.625 and the
    // result 50. Zero is a valid result: the top-left corner may be square beside a rounded one.
    if (found < 0)
        return false;
    radius = found;
    return true;
}
