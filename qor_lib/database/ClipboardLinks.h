#pragma once

// The object stream and style services that copy and paste use: writing and reading the own geometry
// clip ("Qor geometry clip"), clearing the selection, merging pasted styles into the document's and the
// active construction plane. The library installs them when it loads (ClipboardWiring.cpp); tests may
// replace them. An entry left empty makes copy put nothing on the clipboard, the own clip read as
// unreadable, or nothing be cleared or merged. Main thread only.

#include "database/FileExchangeLinks.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// What a copy hands to the stream: the objects in order, the document styles they use in the order to
// write them, the remapping from document style index to position in that list, and the construction plane.
struct ClipWriteRequest
{
    std::vector<GeomObjectBase*> objects;
    std::vector<uint32_t> usedStyles;
    std::map<uint32_t, uint32_t> styleRemap;
    BaseParamPlane<double> constructionPlane;
};

// What the stream reads back: the objects in stored order, the styles (kept by the style list's own
// type) and the stored construction plane.
struct ClipContents
{
    ObjectRefList objects;
    std::any styles;
    BaseParamPlane<double> frame;
};

struct ClipboardLinks
{
    // The compressed stream in clipboard data; false on a stream error.
    std::function<bool(const ClipWriteRequest& request, QByteArray& out)> writeClip;
    // False when the data is empty or unreadable. `buildMeshes` asks for display meshes.
    std::function<bool(const uint8_t* data, size_t length, bool buildMeshes, ClipContents& out)> readClip;
    // Deselects everything; true when anything was deselected.
    std::function<bool()> clearSelection;
    // Merges the pasted styles into the document's, remapping the objects' style indices.
    std::function<void(ClipContents& contents)> mergeStyles;
    // The active construction plane.
    std::function<BaseParamPlane<double>()> constructionPlane;
};

ClipboardLinks& GetClipboardLinks();
