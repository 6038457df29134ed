#pragma once

// Developer diagnostics: the first selected B-rep or curve written to a file in the geometry kernel's own
// storage form, and such a file read back into the document. Nothing in the application calls them.

#include <functional>
#include <string>

class IwBSplineCurve;

// The kernel curve files, kept by the curve library. Default: none, so curves are neither written nor read.
struct CurveDumpLinks
{
    std::function<bool(const IwBSplineCurve* curve, const std::wstring& fileName)> writeCurveToFile;
    std::function<IwBSplineCurve*(const std::wstring& fileName)> readCurveFromFile;
};
CurveDumpLinks& GetCurveDumpLinks();

// An empty name asks for one with the save dialog. False when nothing was written.
bool DumpSelectedObject(const std::wstring& fileName);
// Asks for the file and its kind ("Brep IWB" or "Curve IWB"); false when nothing was added.
bool ImportObjectDump();
