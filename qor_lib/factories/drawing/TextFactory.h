#pragma once

// "text": a string turned into geometry from a font's glyph outlines (closed curves, planar surfaces or
// extruded solids) on a coordinate frame.

#include "commands/GeometryFactory.h"

class IwBrep;
struct CurveObjectRegion;

class TextFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(TextFactory)
public:
    static const wchar_t* GetFactoryName() { return L"text"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // Script: the smoothly scalable font families, and the style names of one family.
    QorVariant getFonts(MethodArgs& args);
    QorVariant getFontStyles(MethodArgs& args);
};

// The solid of a region extruded along the unit direction by the distance, capped; the extrusion commands
// install it when the library loads (they build on this subsystem). Null until then or when it fails.
using RegionExtrusionFn = IwBrep* (*)(const CurveObjectRegion& region, const BasePoint3D<double>& direction,
                                      double distance, bool capEnds);
void SetRegionExtrusion(RegionExtrusionFn extrude);
