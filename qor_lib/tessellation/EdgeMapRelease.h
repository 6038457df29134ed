#pragma once

// Freeing the edge records of a B-rep once its faces are meshed, off the thread that waits for the meshes.

#include "tessellation/TessEdgeData.h"

// Takes the records over and frees them on a thread kept for it when there are many (a plate's hundreds of
// hole edges); a few are freed here, as they go.
void ReleaseEdgeMap(TessEdgeMap&& edgeMap);
