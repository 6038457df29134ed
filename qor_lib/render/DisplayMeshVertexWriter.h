#pragma once

// The vertices and indices of one display mesh as a draw writes them into a
// render batch: moved by the draw's transforms and, for a draw in one colour,
// coloured in the copy. The mesh itself is only read, so display workers can
// draw one mesh in several colours at once, and a mesh may be queued any number
// of times in one flush.

#include "runtime/DisplayMesh.h"

#include <cstdint>

// 0xAARRGGBB as the vertex colour's bytes R, G, B, A.
uint32_t ToVertexColour(uint32_t argb);

// Writes mesh.vertexCount vertices and mesh.indexCount indices (each plus
// baseVertex). colour, when given, is the vertex colour (already in vertex byte
// order) of every vertex; otherwise the mesh's own colours are copied. With a
// transform the positions move affinely; with a normal transform the normals are
// turned by it and made unit length (zero normals stay zero).
void WriteDisplayMeshVertices(const DisplayMesh& mesh, const uint32_t* colour, const BaseMatrix<double>* transform,
                              const BaseMatrix<double>* normalTransform, DisplayMeshVertex* vertices,
                              uint16_t* indices, uint16_t baseVertex);
