#pragma once

// The script added to every page frame after the bridge object.
extern const char* const c_PageShimScript;
