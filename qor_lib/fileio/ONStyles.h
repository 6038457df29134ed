#pragma once

// The system's object styles (name and colour) are stored in 3DM files as layers. These read them:
// during a load, and on their own, without the file's geometry (the startup template's styles).

#include "database/Styles.h"

#include <memory>
#include <string>
#include <vector>

class ON_BinaryArchive;
class ON_Layer;

// A style with the layer's name (empty when none) and its colour as 0xRRGGBB; a null layer leaves the
// style as it was.
void ConvertONLayerToObjectStyle(const ON_Layer* layer, CRefPtr<ObjectStyle>& style);

// The layers of an archive positioned at its layer table, in table order; a layer that fails to read
// becomes an empty one numbered by its position. Nothing when the next table is not the layer table.
void ReadONLayerTable(ON_BinaryArchive& archive, std::vector<std::unique_ptr<ON_Layer>>& layers);

// The object styles of a 3DM file, in layer-table order, appended; a file that cannot be opened or read
// adds none, without a message.
void LoadStylesFrom3DMFile(const std::wstring& path, std::vector<CRefPtr<ObjectStyle>>& styles);
