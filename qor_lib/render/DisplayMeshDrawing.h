#pragma once

// Display meshes into a mesh render batch on the calling thread. A mesh whose box
// the view culls, an empty mesh and a mesh the batch refuses (more vertices than
// one buffer holds) draw nothing. Meshes are never changed by drawing.

#include "runtime/DisplayMesh.h"

#include <cstdint>

class RenderBatch;
class View;

// useColour: every vertex takes colour (0xAARRGGBB); otherwise the mesh's own
// colours. transform moves positions (and the box tested against the view);
// normalTransform, when given, turns normals.
void DrawDisplayMesh(const DisplayMesh& mesh, const View& view, bool useColour, uint32_t colour,
                     const BaseMatrix<double>* transform, RenderBatch& batch,
                     const BaseMatrix<double>* normalTransform);

inline void DrawDisplayMesh(const DisplayMesh& mesh, const View& view, uint32_t colour,
                            const BaseMatrix<double>* transform, RenderBatch& batch,
                            const BaseMatrix<double>* normalTransform)
{
    DrawDisplayMesh(mesh, view, true, colour, transform, batch, normalTransform);
}

inline void DrawDisplayMesh(const DisplayMesh& mesh, const View& view, const BaseMatrix<double>* transform,
                            RenderBatch& batch, const BaseMatrix<double>* normalTransform)
{
    DrawDisplayMesh(mesh, view, false, 0, transform, batch, normalTransform);
}

// Every mesh of the list; a null list draws nothing.
void DrawDisplayMeshes(const DisplayMeshList* meshes, const View& view, bool useColour, uint32_t colour,
                       const BaseMatrix<double>* transform, RenderBatch& batch,
                       const BaseMatrix<double>* normalTransform);
