#pragma once

// What the background-image commands and editor ask of the point picker, which is built beside them and
// installs these entries.  Until then any object is taken for a point picker and no snap point is offered.
// Main thread only.

#include "runtime/Point.h"

#include <string>

class QorScriptable;

struct BackgroundImagePickerLinks
{
    // Whether the script object is a point picker.
    bool (*isPointPicker)(QorScriptable* object) = nullptr;
    // Offers a custom snap point with its label to the picker.
    void (*addSnapPoint)(QorScriptable* picker, const BasePoint3D<double>& point, const std::wstring& label) = nullptr;
};

BackgroundImagePickerLinks& GetBackgroundImagePickerLinks();
