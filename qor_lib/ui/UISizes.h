#pragma once

// The interface's sizes: 96 logical pixels an inch whatever the screen, ems of the interface font, and the
// fonts the system has.  The interface font's size comes from the ui preferences object, which installs
// its reader; until then it is the default size.

#include <string>

void SetUIFontSizeReader(float (*reader)());

int GetDPI();
// The screen's device pixels per logical pixel (2 on high-resolution screens).
float GetDeviceScaleFactor();
float GetDefaultFontSize();
// The interface font's size in points as whole pixels at 96 pixels an inch (halves to even).
float GetUIFontSizeInPixels();
// value ems in pixels: the exact product is returned, value becomes it rounded.
float ConvertEmsToPixels(int& value);
// A default size of a panel or dialog: an unsigned decimal number of pixels, or of ems with the suffix
// "em" in either case; white space around it is ignored.  False when the text is no such size.
bool ParseDefaultSize(const std::wstring& text, int& value);
// Whether the system's font families hold the name, ignoring case; false without a GUI application.
bool IsFontAvailable(const std::wstring& name);
