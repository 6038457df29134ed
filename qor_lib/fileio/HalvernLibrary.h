#pragma once

// libhalvern, the mesh-to-surface library, bound on first use: it belongs to a higher layer than this
// library and is not linked. It is loaded from the main library's folder and its functions are looked up
// by name; without it (or one of them) nothing can be converted, and the caller is told why.

#include "halvern.h"

#include <string>

struct HalvernLibrary
{
    decltype(&hvec_size) hvecSize = nullptr;
    decltype(&hvec_free) hvecFree = nullptr;
    decltype(&shvec_size) shvecSize = nullptr;
    decltype(&shvec_free) shvecFree = nullptr;
    decltype(&shvecv_free) shvecvFree = nullptr;
    decltype(&iges_bspline_sfc_free) surfaceFree = nullptr;
    decltype(&tri_mesh_free) meshFree = nullptr;
    decltype(&tri_mesh_do_edges) meshDoEdges = nullptr;
    decltype(&material_free) materialFree = nullptr;
    decltype(&read_tri_meshv_from_obj_file) readOBJ = nullptr;
    decltype(&set_kp_bi6_basis_functions_fname) setBasisFile = nullptr;
    decltype(&set_do_multilevel_subdivision) setMultilevelSubdivision = nullptr;
    decltype(&convert_creased_mesh_to_bigpatches) convertToBigPatches = nullptr;
    decltype(&remove_nonmanifold_topology) removeNonManifold = nullptr;
    decltype(&remove_nonmanifold_topology2) removeNonManifoldWithValues = nullptr;
};

// The bound library, or null with `error` naming what is missing (the library or a function). Loaded once;
// main thread.
const HalvernLibrary* GetHalvernLibrary(std::wstring& error);

// The file name of the library in the main library's folder.
std::wstring GetHalvernLibraryPath();
