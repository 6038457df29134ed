#pragma once

// Colours as 32-bit integers 0xAARRGGBB (alpha in the top byte, blue in the lowest): blending, the
// hexadecimal text form, the CSS colour texts of the panels' style sheets, and the colour chooser.
// Colours read from text or chosen by the user carry alpha 0xFF.

#include <cstdint>
#include <string>

// Per channel c1 + (c2 − c1)·t, rounded to the nearest integer (ties to even).
uint32_t LerpARGB(double t, uint32_t c1, uint32_t c2);
// The same for red, green and blue; the result's alpha is 0.
uint32_t LerpRGB(double t, uint32_t c1, uint32_t c2);

// "#RRGGBB" in upper-case hexadecimal; alpha is dropped.
void MakeHexColorString(uint32_t color, std::wstring& text);

// The CSS colour forms: "#rgb" and "#rrggbb", "rgb(r, g, b)" with integers 0 to 255, and the named
// colours.  False, with the colour unchanged, when the text is none of these.
bool ParseCSSColor(const std::wstring& text, uint32_t& color);
bool ParseCSSHexColor(const std::wstring& text, uint32_t& color);
bool ParseCSSRGBColor(const std::wstring& text, uint32_t& color);
// Colour keywords of the CSS colour module, matched without regard to letter case.
bool ParseCSSNamedColor(const std::wstring& text, uint32_t& color);

// Shows the modal colour chooser starting at the colour, with the custom colours kept in the settings
// (section "Color Dialog", key "CustomColors").  True, the colour then being the chosen one, when the
// user accepts; the custom colours are saved only then.  Main thread only.
bool ChooseColorDialog(uint32_t& color);
