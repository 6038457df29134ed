#pragma once

// 3DM B-reps (also lone surfaces and extrusions in B-rep form) into document B-reps, on pool threads,
// and the solids stored with cavities put together after the pool.

#include "fileio/ONLoadData.h"

class ON_Brep;
class ON_Object;

// Converts the B-rep of `source` (the object as read, whose records say whether it is an outer shell or
// a cavity of a solid stored in pieces). True when consumed: made into a document B-rep, or a piece moved
// with its source into the cavity map (source is then empty). False when it did not convert (reported).
bool LoadONBrepObject(std::unique_ptr<ON_Brep> brep, std::unique_ptr<ON_Object>& source,
                      const ONObjectProperties& properties, LoadONObjectData& data);

// Loader thread, after the pool: each complete solid becomes one B-rep with its outer shell's id and
// properties; the pieces of incomplete ones become B-reps of their own. Pieces that do not convert go
// to the output's unconverted list.
void AssembleCavities(CavityData_t& cavities, const ONLoadContext& file, ONThreadOutput& output);
