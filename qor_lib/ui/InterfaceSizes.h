#pragma once

// The pixel sizes of the interface: its logical resolution and its font size,
// and sizes given in pixels or in ems of that font ("26em").  The font size is
// the qor.ui object's, which installs it; until then the default holds.

#include <string>

// 96: the logical pixels per inch of the whole interface, whatever the screen.
int GetDPI();
// 12 points.
double GetDefaultFontSize();
void SetUIFontSizeSource(double (*fontSizeInPoints)());
double GetUIFontSizeInPoints();
// The font size in pixels, rounded to the nearest integer (ties to even).
float GetUIFontSizeInPixels();
// value ems in pixels: returns the exact product and stores it rounded into value.
float ConvertEmsToPixels(double& value);
// An unsigned number of pixels, or of ems with the suffix "em" in any letter
// case, blanks around it allowed ("250", " 30em "); false for anything else.
bool ParseDefaultSize(const std::wstring& text, size_t& value);
// The screen's device pixels per logical pixel (2 on high-resolution screens).
float GetDeviceScaleFactor();
// Whether the system's font families hold the name, ignoring case; false
// without a GUI application (a command processor or a core test has no font
// database).
bool IsFontAvailable(const std::wstring& name);
