#pragma once

// The application's install location.  On this platform the "bundle" is the folder of the running
// executable; the window process and the command processor lie in the same folder, so both see the same
// path.

#include <string>

// The executable's folder without a trailing separator; empty when it cannot be determined.
std::wstring GetBundlePath();
std::string GetBundlePathUTF8();
