#pragma once

// The orientation picker as the construction-plane command drives it: a base-point stage, then an axis
// stage that ends with "done", each wait answering what ended it.  The picking subsystem builds the picker
// and installs ViewLinks::createOrientationPicker; until then the command has no picker.

#include "runtime/ParamPlane.h"

class OrientationPickerInterface
{
public:
    virtual ~OrientationPickerInterface() = default;

    // The frame shown before the user picks anything, and taken when "done" ends the base-point stage.
    virtual void SetDefaultFrame(const BaseParamPlane<double>& frame) = 0;
    // One wait of the current stage; false when it ended in a cancel.
    virtual bool WaitForEvent() = 0;
    // The base point was picked.
    virtual bool IsFinished() const = 0;
    // The UI event "done" ended the wait.
    virtual bool IsDone() const = 0;
    virtual bool IsUIEvent(const wchar_t* name) const = 0;
    virtual void InitEditAxisStage() = 0;
    // The frame shown now.
    virtual BaseParamPlane<double> GetFrame() const = 0;
};
