#pragma once

// The application's install location.  On this platform the "bundle" is the folder of the running
// executable; the window process and the command processor lie in the same folder, so both see the same
// path.

#include <string>

// The executable of a running process, this one for pid 0; empty when it cannot be determined.
std::string GetExecutablePathUTF8(int pid = 0);

// The executable's folder without a trailing separator; empty when it cannot be determined.
std::wstring GetBundlePath();
// The same for a running process, this one for pid 0.
std::string GetBundlePathUTF8(int pid = 0);
