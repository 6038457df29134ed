#pragma once

// The shared models (OCCT .brep files and STEP files) as shapes, read for the kernel tests.

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <STEPControl_Reader.hxx>
#include <TopoDS_Shape.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The models' folder, empty when the shared data is not there.
inline std::filesystem::path SharedModelsFolder()
{
    const std::filesystem::path folder = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "models";
    return std::filesystem::is_directory(folder) ? folder : std::filesystem::path();
}

// Every model of the folder with its file name; a file that does not read fails the test.
inline std::vector<std::pair<std::string, TopoDS_Shape>> ReadSharedModels(const std::filesystem::path& folder)
{
    std::vector<std::pair<std::string, TopoDS_Shape>> models;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        TopoDS_Shape shape;
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".brep")
        {
            BRep_Builder builder;
            EXPECT_TRUE(BRepTools::Read(shape, entry.path().c_str(), builder)) << name;
        }
        else if (entry.path().extension() == ".step")
        {
            STEPControl_Reader reader;
            EXPECT_EQ(reader.ReadFile(entry.path().c_str()), IFSelect_RetDone) << name;
            reader.TransferRoots();
            shape = reader.OneShape();
        }
        else
        {
            continue;
        }
        if (!shape.IsNull())
            models.emplace_back(name, shape);
    }
    return models;
}
