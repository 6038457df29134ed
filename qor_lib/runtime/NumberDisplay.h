#pragma once

// What the user interface and the document decide about the numbers shown to the user.  The
// user-interface script object installs the defaults and the geometry database the feet-and-inches
// state; until they do, the interface's documented defaults apply and lengths show as decimals.

struct NumberDisplayDefaults
{
    int decimals = 2;
    bool showTrailingZeros = false;
    // Feet and inches show fractions of 1/2^precision inch.
    int fractionalPrecision = 3;
};

struct NumberDisplayHooks
{
    NumberDisplayDefaults (*defaults)() = nullptr;
    bool (*isFeetAndInchesDisplay)() = nullptr;
};

// Installs the hooks; a null member falls back to the built-in behaviour.  Main thread only.
void SetNumberDisplayHooks(const NumberDisplayHooks& hooks);
const NumberDisplayHooks& GetNumberDisplayHooks();

// Read at every call, so that a changed setting applies at once.
NumberDisplayDefaults GetNumberDisplayDefaults();
bool IsFeetAndInchesDisplay();
