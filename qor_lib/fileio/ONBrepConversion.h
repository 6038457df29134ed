#pragma once

// 3DM B-reps rebuilt face by face as kernel B-reps. A solid stored with
// cavities comes as its outer shell and one B-rep per cavity; given together
// they become one kernel B-rep: the outer shell bounds the material and each
// cavity a void inside it.

#include <memory>
#include <string>
#include <vector>

class IwBrep;
class IwContext;
class ON_Brep;

struct ONBrepConversion
{
    std::unique_ptr<IwBrep> brep; // null when nothing could be built
    int faces = 0;                // faces built
    int facesLeftOut = 0;         // faces whose surface could not be converted
    bool valid = false;           // the kernel's topology check accepts the B-rep
    std::string reason;           // why not valid, or why faces were left out
};

// The 3DM B-reps are cleaned up in place first (edge and trim curves of their
// own, no nesting, no wire vertices or slits). The first is the outer shell;
// the tolerance is the model's absolute tolerance. Faces, their surfaces and
// the edges' curves carry the ids, flags and states the file stored on them.
// Faces come split at their creases, as document B-reps have them.
ONBrepConversion ConvertONBrep(const std::vector<ON_Brep*>& parts, IwContext& context, double tolerance);

// A copy of a B-rep as read, to be cleaned up and converted while the read one stays for the next save.
// Its surfaces and edge curves keep the system's records (ids, flags, states), which OpenNURBS's copy
// leaves behind.
std::unique_ptr<ON_Brep> DuplicateONBrep(const ON_Brep& brep);

// Clean-up before conversion; also what decides whether a B-rep is a closed solid.
void StandardizeONBrep(ON_Brep& brep);
