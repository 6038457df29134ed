#pragma once

#include "platform/kernel/IwBrep.h"

#include <future>
#include <string>

// IwBrep::CheckTopology that also says, on failure, what OCCT's checker found
// first (sub-shapes before the shapes they make up), in words. A B-rep expected to
// pass (as a file has it) begins its faces with the most trim spans first, so that
// its check ends with its costliest face rather than after it; a refused one then
// waits for those begun, and gets the same verdict and words.
IwStatus CheckTopology(const IwBrep& brep, std::string& problem, bool expectedToPass = false);

// IwBrep::CheckTopology started beside the caller's own work: the links are checked now, the shape is made
// and OCCT's checker runs on other threads (a face with many holes in parts, occt/OcctShapeCheck), and the
// verdict comes from the future. The B-rep may be read meanwhile (meshed, say) but not changed, and must
// last until the verdict is taken.
std::future<IwStatus> StartTopologyCheck(const IwBrep& brep);
