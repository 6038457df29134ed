#pragma once

#include "platform/kernel/IwBrep.h"

#include <future>
#include <string>

// IwBrep::CheckTopology that also says, on failure, what OCCT's checker found
// first (sub-shapes before the shapes they make up), in words.
IwStatus CheckTopology(const IwBrep& brep, std::string& problem);

// IwBrep::CheckTopology started beside the caller's own work: the links are checked and the shape taken
// now, OCCT's checker runs on other threads (a face with many holes in parts, occt/OcctShapeCheck) and the
// verdict comes from the future. The B-rep may be read meanwhile (meshed, say) but not changed.
std::future<IwStatus> StartTopologyCheck(const IwBrep& brep);
