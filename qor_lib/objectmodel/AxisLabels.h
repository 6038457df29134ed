#pragma once

// The axis labels: each world axis may be shown under another axis letter, with or without a minus sign.
// The point inputs show and accept coordinates in the labelled form, the axis icon draws the labelled
// directions and the picker's snap texts use the letters.  The labels live in the view object
// (qor.view.axisLabels, "AxisLabels" in section "View"); the functions without labels read the document's,
// world labelling outside a document.  Main thread only.

#include "runtime/Point.h"

#include <cstdint>
#include <string>

enum AxisLabel_Type : int32_t
{
    AxisLabel_X = 0,
    AxisLabel_Y = 1,
    AxisLabel_Z = 2,
    AxisLabel_NegX = 3,
    AxisLabel_NegY = 4,
    AxisLabel_NegZ = 5,
};

// The labels shown for the world +X, +Y and +Z axes.
struct AxisLabels
{
    int32_t x = AxisLabel_X;
    int32_t y = AxisLabel_Y;
    int32_t z = AxisLabel_Z;
};

// Three comma-separated labels ("x", "-y", … in any case; empty tokens skipped, blanks not trimmed), one
// of each axis; false, and nothing stored, otherwise.
bool ParseAxisLabels(const std::wstring& text, int32_t& xLabel, int32_t& yLabel, int32_t& zLabel);
// The labels joined by commas; a value outside 0..5 gives an empty text between them.
std::wstring AxisLabelsToString(int32_t xLabel, int32_t yLabel, int32_t zLabel);
// The label's letter without its sign.
std::wstring GetAxisLabelChar(int32_t label);

// The world direction that carries the label under the given labels; zero when none does.
BasePoint3D<double> GetAxisLabelDir(const AxisLabels& labels, int32_t label);
BasePoint3D<double> ConvertWorldPointToAxisLabel(const AxisLabels& labels, const BasePoint3D<double>& point);
BasePoint3D<double> ConvertAxisLabelPointToWorld(const AxisLabels& labels, const BasePoint3D<double>& point);

// The same under the document's labels.
const AxisLabels& GetDocumentAxisLabels();
BasePoint3D<double> GetAxisLabelDir(int32_t label);
BasePoint3D<double> GetXAxisLabelDir();
BasePoint3D<double> GetYAxisLabelDir();
BasePoint3D<double> GetZAxisLabelDir();
bool AreAxisLabelsWorld();
BasePoint3D<double> ConvertWorldPointToAxisLabel(const BasePoint3D<double>& point);
BasePoint3D<double> ConvertAxisLabelPointToWorld(const BasePoint3D<double>& point);
