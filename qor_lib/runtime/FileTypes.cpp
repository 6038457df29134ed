/*
 * Looks up a path's lower-cased extension in one table to get its geometry type, and decides from
 * a second, shorter list whether that type opens as a document. The path overload of
 * IsOpenableFileType chains the two, so an unknown extension becomes GeometryFile_None, which that
 * list does not hold.
 */
#include "runtime/FileTypes.h"

#include "runtime/FileUtils.h"

#include <algorithm>
#include <iterator>

// The size must agree with the header's declaration, and each slot must be filled: an empty one
// would hold a null extension, which the string comparison in GetGeometryFileType cannot take.
const FileTypeEntry FileTypes[16] = {
    {GeometryFile_3DM, L".3dm"}, {GeometryFile_IGES, L".igs"}, {GeometryFile_IGES, L".iges"},
    {GeometryFile_SAT, L".sat"}, {GeometryFile_STEP, L".stp"}, {GeometryFile_STEP, L".step"},
    {GeometryFile_OBJ, L".obj"}, {GeometryFile_STL, L".stl"},  {GeometryFile_3DS, L".3ds"},
    {GeometryFile_LWO, L".lwo"}, {GeometryFile_FBX, L".fbx"},  {GeometryFile_SKP, L".skp"},
    {GeometryFile_AI, L".ai"},   {GeometryFile_AI, L".eps"},   {GeometryFile_PDF, L".pdf"},
    {GeometryFile_DXF, L".dxf"},
};

namespace
{
const GeometryFile_Type c_OpenableTypes[] = {GeometryFile_3DM,  GeometryFile_IGES, GeometryFile_SAT,
                                             GeometryFile_STEP, GeometryFile_AI,   GeometryFile_PDF,
                                             GeometryFile_DXF};
}

GeometryFile_Type GetGeometryFileType(const std::wstring& path)
{
    // GetFileExtension lower-cases, and the table holds lower-case extensions only.
    const std::wstring extension = GetFileExtension(path, false);
    if (extension.empty())
        return GeometryFile_None;
    // "Part.STP" arrives here as ".stp" and gives GeometryFile_STEP; a name ending in a dot
    // arrives as "." and matches no entry.
    const auto found = std::find_if(std::begin(FileTypes), std::end(FileTypes),
                                    [&](const FileTypeEntry& entry) { return extension == entry.extension; });
    return found == std::end(FileTypes) ? GeometryFile_None : found->type;
}

bool IsOpenableFileType(GeometryFile_Type type)
{
    return std::find(std::begin(c_OpenableTypes), std::end(c_OpenableTypes), type) !=
           std::end(c_OpenableTypes);
}

bool IsOpenableFileType(const std::wstring& path)
{
    return IsOpenableFileType(GetGeometryFileType(path));
}
