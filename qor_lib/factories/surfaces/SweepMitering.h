#pragma once

// Joining the swept surfaces of a one-rail sweep's segments: where two segments meet at a corner both
// surfaces are extended past it and trimmed back to the curve where they meet (a miter); the surfaces are
// split into faces at the profile's kinks and sewn into one B-rep.

#include <vector>

class Curve;
class IwBrep;
class SweeperBase;

// One kernel B-rep (cleaned and sewn) of the rail's segments swept by the sweeper, or null when no segment
// could be swept. singleProfile: one profile without scaling rail or pointed ends, where corners between
// straight segments are cut by their bisecting plane.
IwBrep* CreateMiteredSweep(SweeperBase& sweeper, const Curve& rail, bool singleProfile,
                           const std::vector<double>& profileKinks);
