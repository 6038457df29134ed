#pragma once

#include "platform/kernel/IwBrep.h"

#include <string>

// IwBrep::CheckTopology that also says, on failure, what OCCT's checker found
// first (sub-shapes before the shapes they make up), in words.
IwStatus CheckTopology(const IwBrep& brep, std::string& problem);
