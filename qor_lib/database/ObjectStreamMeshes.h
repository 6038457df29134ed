#pragma once

// The display meshes of B-rep faces as the object stream carries them, and the link to the faces' own
// display meshes that provide and take them.  Tests install their own entries; with an entry removed,
// faces give no meshes (each is written with a count of 0) and a B-rep read with meshes is shown through
// its own tessellation (ObjectService::EnsureBRepMeshes).  Main thread only.

#include "runtime/DisplayMeshVertices.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class BRep;

struct StreamDisplayMesh
{
    std::vector<DisplayMeshVertex> vertices;
    std::vector<uint16_t> indices;
};
using StreamFaceMeshes = std::vector<StreamDisplayMesh>;

struct BRepMeshLink
{
    // Appends the display meshes of the B-rep's face with the index.
    void (*getFaceMeshes)(const BRep* brep, size_t face, StreamFaceMeshes& out) = nullptr;
    // Installs one list per face as the faces' display meshes.  The lists are read from outside data: unless
    // every face's list is sound the B-rep is tessellated instead, so that no face is left without a mesh.
    void (*updateWithMeshes)(BRep* brep, std::vector<StreamFaceMeshes>& meshes) = nullptr;
};

BRepMeshLink& GetBRepMeshLink();
