#pragma once

// What a text typed into the command line's coordinate field means: a point
// (absolute, relative to the last point with "@", "r" or a polar "d<a", or in
// world coordinates with "w"), a distance or an angle constraint for the
// waiting pick, or else a command to run (or the name of objects to select).
// Numbers and points are read by the number parsers and, failing those, as
// expressions in a bare context; only a text that names "qor" or starts with
// "script:" is meant as script, and it goes to the command manager as the
// user's own command.  Main thread only.

#include "runtime/Point.h"

#include <string>

enum CommandLineText_Type
{
    CommandLineText_Nothing = 0,
    CommandLineText_Point = 1,
    CommandLineText_Distance = 2,
    CommandLineText_Angle = 3,
    CommandLineText_Command = 4,
};

struct CommandLineText
{
    CommandLineText_Type type = CommandLineText_Nothing;
    // For a point: the typed coordinates (axis-label form), relative to the base, or in world
    // coordinates (never both).
    BasePoint3D<double> point;
    bool relative = false;
    bool world = false;
    // For a distance or an angle (degrees).
    double value = 0;
};

CommandLineText ParseCommandLineText(const std::wstring& text);
