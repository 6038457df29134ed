/*
 * Blends colours channel by channel, converts them to and from CSS text and runs the colour
 * chooser. The general parser looks at the start of the text and hands it to the hexadecimal, rgb
 * or named parser; each of these writes its result only after the whole text was accepted, with
 * alpha set to opaque. The blending functions share one channel interpolation and one packing
 * step. The chooser loads its custom colours from the settings before it opens and stores them
 * after the user accepts.
 */
#include "runtime/Colors.h"

#include "runtime/ModalState.h"
#include "runtime/ParseNumber.h"
#include "runtime/Settings.h"
#include "runtime/StringUtils.h"

#include <QColorDialog>

#include <algorithm>
#include <array>
#include <cmath>
#include <cwctype>
#include <string_view>
#include <vector>

namespace
{

// Or-ed onto a 24-bit value whose top byte is zero, giving full opacity.
constexpr uint32_t c_OpaqueAlpha = 0xFF000000u;

// The value is 0xRRGGBB with the top byte zero; the alpha is added when a lookup succeeds.
struct NamedColor
{
    std::wstring_view name;
    uint32_t rgb;
};

// The named colours of the CSS colour module, sorted by name for binary search.
constexpr std::array<NamedColor, 148> c_NamedColors{{
    {L"aliceblue", 0xF0F8FF},
    {L"antiquewhite", 0xFAEBD7},
    {L"aqua", 0x00FFFF},
    {L"aquamarine", 0x7FFFD4},
    {L"azure", 0xF0FFFF},
    {L"beige", 0xF5F5DC},
    {L"bisque", 0xFFE4C4},
    {L"black", 0x000000},
    {L"blanchedalmond", 0xFFEBCD},
    {L"blue", 0x0000FF},
    {L"blueviolet", 0x8A2BE2},
    {L"brown", 0xA52A2A},
    {L"burlywood", 0xDEB887},
    {L"cadetblue", 0x5F9EA0},
    {L"chartreuse", 0x7FFF00},
    {L"chocolate", 0xD2691E},
    {L"coral", 0xFF7F50},
    {L"cornflowerblue", 0x6495ED},
    {L"cornsilk", 0xFFF8DC},
    {L"crimson", 0xDC143C},
    {L"cyan", 0x00FFFF},
    {L"darkblue", 0x00008B},
    {L"darkcyan", 0x008B8B},
    {L"darkgoldenrod", 0xB8860B},
    {L"darkgray", 0xA9A9A9},
    {L"darkgreen", 0x006400},
    {L"darkgrey", 0xA9A9A9},
    {L"darkkhaki", 0xBDB76B},
    {L"darkmagenta", 0x8B008B},
    {L"darkolivegreen", 0x556B2F},
    {L"darkorange", 0xFF8C00},
    {L"darkorchid", 0x9932CC},
    {L"darkred", 0x8B0000},
    {L"darksalmon", 0xE9967A},
    {L"darkseagreen", 0x8FBC8F},
    {L"darkslateblue", 0x483D8B},
    {L"darkslategray", 0x2F4F4F},
    {L"darkslategrey", 0x2F4F4F},
    {L"darkturquoise", 0x00CED1},
    {L"darkviolet", 0x9400D3},
    {L"deeppink", 0xFF1493},
    {L"deepskyblue", 0x00BFFF},
    {L"dimgray", 0x696969},
    {L"dimgrey", 0x696969},
    {L"dodgerblue", 0x1E90FF},
    {L"firebrick", 0xB22222},
    {L"floralwhite", 0xFFFAF0},
    {L"forestgreen", 0x228B22},
    {L"fuchsia", 0xFF00FF},
    {L"gainsboro", 0xDCDCDC},
    {L"ghostwhite", 0xF8F8FF},
    {L"gold", 0xFFD700},
    {L"goldenrod", 0xDAA520},
    {L"gray", 0x808080},
    {L"green", 0x008000},
    {L"greenyellow", 0xADFF2F},
    {L"grey", 0x808080},
    {L"honeydew", 0xF0FFF0},
    {L"hotpink", 0xFF69B4},
    {L"indianred", 0xCD5C5C},
    {L"indigo", 0x4B0082},
    {L"ivory", 0xFFFFF0},
    {L"khaki", 0xF0E68C},
    {L"lavender", 0xE6E6FA},
    {L"lavenderblush", 0xFFF0F5},
    {L"lawngreen", 0x7CFC00},
    {L"lemonchiffon", 0xFFFACD},
    {L"lightblue", 0xADD8E6},
    {L"lightcoral", 0xF08080},
    {L"lightcyan", 0xE0FFFF},
    {L"lightgoldenrodyellow", 0xFAFAD2},
    {L"lightgray", 0xD3D3D3},
    {L"lightgreen", 0x90EE90},
    {L"lightgrey", 0xD3D3D3},
    {L"lightpink", 0xFFB6C1},
    {L"lightsalmon", 0xFFA07A},
    {L"lightseagreen", 0x20B2AA},
    {L"lightskyblue", 0x87CEFA},
    {L"lightslategray", 0x778899},
    {L"lightslategrey", 0x778899},
    {L"lightsteelblue", 0xB0C4DE},
    {L"lightyellow", 0xFFFFE0},
    {L"lime", 0x00FF00},
    {L"limegreen", 0x32CD32},
    {L"linen", 0xFAF0E6},
    {L"magenta", 0xFF00FF},
    {L"maroon", 0x800000},
    {L"mediumaquamarine", 0x66CDAA},
    {L"mediumblue", 0x0000CD},
    {L"mediumorchid", 0xBA55D3},
    {L"mediumpurple", 0x9370DB},
    {L"mediumseagreen", 0x3CB371},
    {L"mediumslateblue", 0x7B68EE},
    {L"mediumspringgreen", 0x00FA9A},
    {L"mediumturquoise", 0x48D1CC},
    {L"mediumvioletred", 0xC71585},
    {L"midnightblue", 0x191970},
    {L"mintcream", 0xF5FFFA},
    {L"mistyrose", 0xFFE4E1},
    {L"moccasin", 0xFFE4B5},
    {L"navajowhite", 0xFFDEAD},
    {L"navy", 0x000080},
    {L"oldlace", 0xFDF5E6},
    {L"olive", 0x808000},
    {L"olivedrab", 0x6B8E23},
    {L"orange", 0xFFA500},
    {L"orangered", 0xFF4500},
    {L"orchid", 0xDA70D6},
    {L"palegoldenrod", 0xEEE8AA},
    {L"palegreen", 0x98FB98},
    {L"paleturquoise", 0xAFEEEE},
    {L"palevioletred", 0xDB7093},
    {L"papayawhip", 0xFFEFD5},
    {L"peachpuff", 0xFFDAB9},
    {L"peru", 0xCD853F},
    {L"pink", 0xFFC0CB},
    {L"plum", 0xDDA0DD},
    {L"powderblue", 0xB0E0E6},
    {L"purple", 0x800080},
    {L"rebeccapurple", 0x663399},
    {L"red", 0xFF0000},
    {L"rosybrown", 0xBC8F8F},
    {L"royalblue", 0x4169E1},
    {L"saddlebrown", 0x8B4513},
    {L"salmon", 0xFA8072},
    {L"sandybrown", 0xF4A460},
    {L"seagreen", 0x2E8B57},
    {L"seashell", 0xFFF5EE},
    {L"sienna", 0xA0522D},
    {L"silver", 0xC0C0C0},
    {L"skyblue", 0x87CEEB},
    {L"slateblue", 0x6A5ACD},
    {L"slategray", 0x708090},
    {L"slategrey", 0x708090},
    {L"snow", 0xFFFAFA},
    {L"springgreen", 0x00FF7F},
    {L"steelblue", 0x4682B4},
    {L"tan", 0xD2B48C},
    {L"teal", 0x008080},
    {L"thistle", 0xD8BFD8},
    {L"tomato", 0xFF6347},
    {L"turquoise", 0x40E0D0},
    {L"violet", 0xEE82EE},
    {L"wheat", 0xF5DEB3},
    {L"white", 0xFFFFFF},
    {L"whitesmoke", 0xF5F5F5},
    {L"yellow", 0xFFFF00},
    {L"yellowgreen", 0x9ACD32},
}};

// One channel of each colour, interpolated and rounded half to even.
int64_t LerpChannel(double t, uint32_t c1, uint32_t c2, int shift)
{
    // Converted to double before subtracting: with unsigned values a falling channel would wrap
    // around instead of giving a negative difference.
    const double a = static_cast<double>((c1 >> shift) & 0xFF);
    const double b = static_cast<double>((c2 >> shift) & 0xFF);
    // From 0 to 255 at t = 0.5 the value is 127.5, which becomes 128; from 0 to 1 it is 0.5, which
    // becomes 0. The tie rule is that of the default floating-point rounding mode.
    return static_cast<int64_t>(std::nearbyint(a + (b - a) * t));
}

// Each channel is cut to its low byte, so a value outside 0 to 255 cannot spill into its
// neighbours.
uint32_t PackRGB(int64_t red, int64_t green, int64_t blue)
{
    return (static_cast<uint32_t>(red) & 0xFF) << 16 | (static_cast<uint32_t>(green) & 0xFF) << 8 |
           (static_cast<uint32_t>(blue) & 0xFF);
}

// Two hexadecimal digits as one byte.  Only digits count: a sign or a blank in their place is no
// colour component.
bool ParseHexPair(wchar_t high, wchar_t low, uint32_t& value)
{
    // Tested beforehand because wcstol itself accepts leading blanks and a sign, so a text such as
    // "+5" would pass as a number.
    if (!std::iswxdigit(static_cast<wint_t>(high)) || !std::iswxdigit(static_cast<wint_t>(low)))
        return false;
    // The terminating zero ends the number for wcstol; the digits F and 8 give 248.
    const wchar_t pair[3] = {high, low, 0};
    value = static_cast<uint32_t>(std::wcstol(pair, nullptr, 16));
    return true;
}

} // namespace

// Alpha is blended like the other channels. Halfway between 0xFF000000 and 0xFFFFFFFF it stays 255
// while the others become 128, giving 0xFF808080.
uint32_t LerpARGB(double t, uint32_t c1, uint32_t c2)
{
    const uint32_t alpha = static_cast<uint32_t>(LerpChannel(t, c1, c2, 24));
    return alpha << 24 |
           PackRGB(LerpChannel(t, c1, c2, 16), LerpChannel(t, c1, c2, 8), LerpChannel(t, c1, c2, 0));
}

// The alpha of both inputs is ignored. Halfway between 0xFFFF0000 and 0xFF0000FF red and blue are
// both 127.5, rounded to 128, and the result is 0x00800080.
uint32_t LerpRGB(double t, uint32_t c1, uint32_t c2)
{
    return PackRGB(LerpChannel(t, c1, c2, 16), LerpChannel(t, c1, c2, 8), LerpChannel(t, c1, c2, 0));
}

void MakeHexColorString(uint32_t color, std::wstring& text)
{
    static constexpr wchar_t c_Digits[] = L"0123456789ABCDEF";
    text = L"#";
    // Six digits of four bits each, highest first. Starting at bit 20 leaves out the alpha in bits
    // 24 to 31: 0xFF1E90FF becomes #1E90FF.
    for (int shift = 20; shift >= 0; shift -= 4)
        text += c_Digits[(color >> shift) & 0xF];
}

bool ParseCSSColor(const std::wstring& text, uint32_t& color)
{
    if (text.empty())
        return false;
    if (text[0] == L'#')
        return ParseCSSHexColor(text, color);
    // No name in the table starts with rgb, so this branch takes nothing away from the named
    // colours. The rgb parser checks the opening bracket itself, which makes rgba( fail there.
    if (text.size() > 4 && text.compare(0, 3, L"rgb") == 0)
        return ParseCSSRGBColor(text, color);
    return ParseCSSNamedColor(text, color);
}

bool ParseCSSHexColor(const std::wstring& text, uint32_t& color)
{
    // The length includes the number sign: four characters for the short form, seven for the long
    // one.
    if (text.empty() || text[0] != L'#' || (text.size() != 7 && text.size() != 4))
        return false;
    const bool shortForm = text.size() == 4;
    uint32_t rgb = 0;
    for (size_t component = 0; component < 3; ++component)
    {
        // In the short form each digit serves as both halves of its byte, so #F80 reads as FF, 88,
        // 00 and gives 0xFFFF8800. In the long form component 1 takes characters 3 and 4.
        const size_t first = shortForm ? 1 + component : 1 + 2 * component;
        const size_t second = shortForm ? first : first + 1;
        uint32_t value = 0;
        if (!ParseHexPair(text[first], text[second], value))
            return false;
        rgb = rgb << 8 | value;
    }
    // Written after all three components were read, so a bad digit in the last one still leaves
    // the caller's colour alone.
    color = c_OpaqueAlpha | rgb;
    return true;
}

bool ParseCSSRGBColor(const std::wstring& text, uint32_t& color)
{
    // Ten characters is the shortest possible form, rgb(0,0,0).
    if (text.size() < 10 || text.compare(0, 4, L"rgb(") != 0 || text.back() != L')')
        return false;
    std::vector<std::wstring> parts;
    // Drops the four characters of rgb( and the closing bracket, five in all: rgb(0,0,0) leaves
    // 0,0,0.
    Tokenize(text.substr(4, text.size() - 5), L" ,", parts);
    if (parts.size() != 3)
        return false;
    uint32_t rgb = 0;
    for (const std::wstring& part : parts)
    {
        int value = 0;
        // The range check also keeps each value within eight bits, so the shifts below cannot mix
        // channels.
        if (!ParseNumber(part, value) || value < 0 || value > 255)
            return false;
        // The parts 30, 144 and 255 build up to 0x1E90FF, the first part ending as red.
        rgb = rgb << 8 | static_cast<uint32_t>(value);
    }
    color = c_OpaqueAlpha | rgb;
    return true;
}

bool ParseCSSNamedColor(const std::wstring& text, uint32_t& color)
{
    std::wstring name = text;
    for (wchar_t& c : name)
    {
        // Only A to Z are folded, independent of the locale; that is enough because the table's
        // names are plain lower-case letters.
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    // The binary search relies on the table's order: a name inserted out of place could make
    // itself or others impossible to find.
    const auto found =
        std::lower_bound(c_NamedColors.begin(), c_NamedColors.end(), name,
                         [](const NamedColor& entry, const std::wstring& key) { return entry.name < key; });
    // The search stops at the first name not less than the key, which need not be equal: "blu"
    // stops at "blue" and is rejected here.
    if (found == c_NamedColors.end() || found->name != name)
        return false;
    color = c_OpaqueAlpha | found->rgb;
    return true;
}

bool ChooseColorDialog(uint32_t& color)
{
    static const std::wstring c_Section = L"Color Dialog";
    static const std::wstring c_Key = L"CustomColors";

    // The number of custom slots is set by the toolkit and bounds both the loading and the saving
    // loop.
    const int slotCount = QColorDialog::customCount();
    if (slotCount > 0 && Settings.HasSection(c_Section))
    {
        std::vector<unsigned> saved;
        if (Settings.GetRGBValues(c_Section, c_Key, saved))
        {
            // Stops at the shorter of the two lists; slots beyond the saved values keep what they
            // hold.
            for (int i = 0; i < slotCount && i < static_cast<int>(saved.size()); ++i)
                QColorDialog::setCustomColor(i, QColor(static_cast<QRgb>(saved[static_cast<size_t>(i)])));
        }
    }

    // The begin and end calls enclose just the dialog and must stay paired, so the end comes
    // before the return for a cancelled choice.
    BeginInModalNativeDialog();
    const QColor chosen = QColorDialog::getColor(QColor(static_cast<QRgb>(color)), nullptr, QString());
    EndInModalNativeDialog();
    // The dialog returns an invalid colour when the user cancels; neither the colour nor the
    // settings are touched then.
    if (!chosen.isValid())
        return false;

    color = c_OpaqueAlpha | (chosen.rgb() & 0xFFFFFFu);
    std::vector<unsigned> custom;
    bool anyValid = false;
    for (int i = 0; i < slotCount; ++i)
    {
        const QColor slot = QColorDialog::customColor(i);
        anyValid = anyValid || slot.isValid();
        // One value is stored for each slot, valid or not, so that positions in the list match
        // slot numbers on the next load.
        custom.push_back(slot.rgb() & 0xFFFFFFu);
    }
    // With no valid slot nothing is written, and the saved list stays as it was.
    if (anyValid)
        Settings.SetRGBValues(c_Section, c_Key, custom);
    return true;
}
