/*
 * Runs a table of paths through GetGeometryFileType and IsOpenableFileType: case is ignored, and a
 * type can be recognised without being openable, as for .obj and .skp.
 */
#include "runtime/FileTypes.h"

#include <gtest/gtest.h>

TEST(FileTypes, TypeFromTheLastExtension)
{
    struct Case
    {
        std::wstring path;
        GeometryFile_Type type;
        bool openable;
    };
    // Only the end of the file name counts: "archive.3dm.bak" gives None despite its inner .3dm,
    // and so does "/a.3dm/model", whose dot belongs to a folder. Both .eps and .ai give the AI
    // type.
    const Case cases[] = {
        {L"Model.STEP", GeometryFile_STEP, true},   {L"model.step", GeometryFile_STEP, true},
        {L"/a/part.iges", GeometryFile_IGES, true}, {L"part.IGS", GeometryFile_IGES, true},
        {L"a.3dm", GeometryFile_3DM, true},         {L"archive.3dm.bak", GeometryFile_None, false},
        {L"/a/b/model", GeometryFile_None, false},  {L"/a.3dm/model", GeometryFile_None, false},
        {L"drawing.eps", GeometryFile_AI, true},    {L"drawing.ai", GeometryFile_AI, true},
        {L"mesh.obj", GeometryFile_OBJ, false},     {L"mesh.skp", GeometryFile_SKP, false},
        {L"plan.dxf", GeometryFile_DXF, true},      {L"doc.pdf", GeometryFile_PDF, true},
        {L"solid.sat", GeometryFile_SAT, true},     {L"", GeometryFile_None, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetGeometryFileType(c.path), c.type) << c.path;
        EXPECT_EQ(IsOpenableFileType(c.path), c.openable) << c.path;
    }
    EXPECT_FALSE(IsOpenableFileType(GeometryFile_None));
}
