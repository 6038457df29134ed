#pragma once

// The geometry file type of a path, decided by its extension alone.

#include <string>

enum GeometryFile_Type : int
{
    GeometryFile_None = 0,
    GeometryFile_3DM = 1,
    GeometryFile_IGES = 2,
    GeometryFile_SAT = 3,
    GeometryFile_STEP = 4,
    GeometryFile_OBJ = 5,
    GeometryFile_STL = 6,
    GeometryFile_3DS = 7,
    GeometryFile_LWO = 8,
    GeometryFile_FBX = 9,
    GeometryFile_SKP = 10,
    GeometryFile_AI = 11, // Illustrator and EPS drawings
    GeometryFile_PDF = 12,
    GeometryFile_DXF = 13,
};

struct FileTypeEntry
{
    GeometryFile_Type type;
    const wchar_t* extension; // with its leading dot
};

// The known extensions in lookup order.
extern const FileTypeEntry FileTypes[16];

GeometryFile_Type GetGeometryFileType(const std::wstring& path);
// True for the types that open as a document; the mesh types are export-only.
bool IsOpenableFileType(GeometryFile_Type type);
bool IsOpenableFileType(const std::wstring& path);
