#pragma once

// The display meshes of B-rep faces as the selection and the whole-scene queries read them: the faces'
// own meshes, built by the B-rep's mesh cache.  Tests install their own entries.  Main thread only.

#include "runtime/DisplayMesh.h"

class BRep;
class Face;

struct BRepMeshServices
{
    // The face's display meshes, null when it has none.
    const DisplayMeshList* (*faceMeshes)(const Face* face) = nullptr;
    // Drops every face mesh of the B-rep.
    void (*clearMeshes)(BRep* brep) = nullptr;
    // Meshes every face again; false when memory ran out.
    bool (*updateMeshes)(BRep* brep) = nullptr;
};

BRepMeshServices& GetBRepMeshServices();

// Null, or a list without meshes, when the face has none.
const DisplayMeshList* GetFaceDisplayMeshes(const Face* face);
bool HasDisplayMesh(const Face* face);
