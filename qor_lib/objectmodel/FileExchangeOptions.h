#pragma once

// The options of the file exchange and the file dialogs, as the settings object holds them: the mesh
// exporters, the OBJ, STL, FBX, LWO and SketchUp writers, the IGES, STEP and SAT translators, the
// subdivision import and the file dialogs.  Main thread only.

#include <cstdint>
#include <string>

enum LwoVertexNormalsStyle_Type : int32_t
{
    LwoVertexNormalsStyle_Modo = 0,
    LwoVertexNormalsStyle_LW96 = 1,
    LwoVertexNormalsStyle_LW10 = 2,
};

enum SubDPatchStyle_Type : int32_t
{
    SubDPatchStyle_FewerPatchesMoreControlPoints = 0,
    SubDPatchStyle_MorePatchesFewerControlPoints = 1,
};

enum SubDOpenBoundariesStyle_Type : int32_t
{
    SubDOpenBoundariesStyle_KeepCorners = 0,
    SubDOpenBoundariesStyle_Smooth = 1,
};

struct FileExchangeOptions
{
    // "Mesh Export"
    bool meshExportCombineSameNamedObjects = true;
    // "OBJ Export"
    double objScale = 1.0;
    bool objWriteMaterialAssignments = true;
    bool objWriteMtlFile = true;
    bool objAllowSpacesInMTLFileNames = false;
    bool objAllowSpacesInMaterialNames = false;
    bool objAllowSpacesInObjectNames = false;
    bool objUseRelativeIndexing = false;
    bool objWriteStylesAsGroups = false;
    bool objWriteTextureCoordinates = true;
    uint32_t objNumDecimalPlaces = 8;
    // "Z-Up" keeps the model's axes; any other text makes Y the up axis (key "SwapAxes").
    std::wstring objOrientation = L"Y-Up";
    // "STL Export": "Ascii" in any case writes text; "None" in any case keeps model units.
    std::wstring stlFileType = L"Binary";
    std::wstring stlUnitsConversion = L"None";
    // "FBX Export"
    std::wstring fbxVersion = L"2013";
    // "IGES": "Separate surfaces" writes solids as separate surfaces, any other text as type 186.
    bool igesJoinOnImport = true;
    std::wstring igesWriteSolidsAs = L"Type 186";
    bool igesExportFlattenAssemblies = false;
    // "STEP", "SAT"
    bool stepExportFlattenAssemblies = false;
    bool satExportSplitClosedSurfaces = true;
    // "NURBS Export", "NURBS Import"
    bool nurbsWriteAnalyticCurves = false;
    bool nurbsWriteAnalyticSurfaces = false;
    bool nurbsRotateZUpToYUp = false;
    bool nurbsExportSupportSubObjectStyles = true;
    bool nurbsWriteBlankedObjects = false;
    bool nurbsRotateYUpToZUp = false;
    bool nurbsImportSupportSubObjectStyles = true;
    bool nurbsUseHierarchicalNames = false;
    // "LWO"
    bool lwoScaleToMeters = false;
    bool lwoWritePartTags = false;
    bool lwoWriteTextureCoordinates = true;
    bool lwoWriteMaterialAssignments = true;
    int32_t lwoVertexNormalsStyle = LwoVertexNormalsStyle_LW10;
    // "SKP"
    bool skpWriteObjectsAsGroups = true;
    // "SubD Import"
    int32_t subDPatchStyle = SubDPatchStyle_FewerPatchesMoreControlPoints;
    bool subDUseMaterials = true;
    int32_t subDOpenBoundariesStyle = SubDOpenBoundariesStyle_KeepCorners;
    double subDScaleFactor = 1.0;
    // "FileDialog"
    std::wstring fileDialogExcludeFileTypes;
    bool fileDialogEnableReadOnlyCheckbox = false;
    bool fileDialogAllSupportedAtBottom = false;
};

// The settings object's options, as they stand when a writer or reader runs; while there is no settings
// object, what the settings file holds.
FileExchangeOptions GetFileExchangeOptions();
