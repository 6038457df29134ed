#pragma once

// Display meshes that carry a style per vertex take their colours from the styles.

#include "runtime/DisplayMeshVertices.h"

// Each vertex of a mesh with style indices gets its style's surface colour; meshes
// without styles and the applied colour are left alone.
void UpdateColorsFromStyles(DisplayMeshList& meshes);
