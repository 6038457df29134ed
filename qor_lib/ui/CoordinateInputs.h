#pragma once

// Point fields: "qor:PointInput" on option pages, and the command line's
// coordinate field "qor:CoordinateXYZInput" with its distance field
// "qor:CoordinateDistanceInput" and angle field "qor:CoordinateAngleInput".
// What is committed in the coordinate field while a point pick waits becomes
// the picked point, a distance or an angle constraint for the pick, a command
// to run, or the name of objects to select; a number committed in the
// distance or angle field constrains the running pick.  The point picker
// shows the moving point, its distance and its angle in these fields.  The
// command line's fields are one of each: the latest made is the one driven.
// Main thread only.

#include "runtime/Point.h"
#include "ui/NumericInputs.h"

class PointInput : public TextInputBase
{
    QOR_SCRIPTABLE_CLASS(PointInput)
public:
    PointInput();

    virtual void OnValueUpdate(const BasePoint3D<double>& point);
    void Commit() override;
    // Shows the point in axis-label form (in the construction plane when
    // coordinates show there), with the coordinates in columns.
    void SetText(const BasePoint3D<double>& point, bool force);
    using TextInputBase::SetText;

    QorVariant get_value();
    void put_value(QorVariant& value);

protected:
    void OnAfterDocumentReady() override;
};

class CoordinateXYZInput : public PointInput
{
public:
    CoordinateXYZInput();
    ~CoordinateXYZInput() override;

    bool IsTextEntryCharacter(wchar_t ch) override;
    void Commit() override;
};

class CoordinateDistanceInput : public DistanceInput
{
public:
    CoordinateDistanceInput();
    ~CoordinateDistanceInput() override;

    void OnValueUpdate(double value) override;
};

class CoordinateAngleInput : public NumericInput
{
public:
    CoordinateAngleInput();
    ~CoordinateAngleInput() override;

    void OnValueUpdate(double value) override;
};

CoordinateXYZInput* GetXYZInput();
CoordinateDistanceInput* GetDistanceInput();
CoordinateAngleInput* GetAngleInput();

// What the point picker shows while the pointer moves; a null distance or angle empties its field.
// Nothing is forced: a field being typed into keeps its text.
void SetCoordinateText(const BasePoint3D<double>& point, const double* distance, const double* angle);
void ClearCoordinateText();
void ClearDistanceText();
void ClearAngleText();
void SetDistanceText(double& distance);
void SetAngleText(double& angle);

// The user's axis labels: world points to the coordinates the user reads and
// types, and back.  The view object installs them; the identity until then.
struct AxisLabelConversions
{
    BasePoint3D<double> (*worldToAxisLabel)(const BasePoint3D<double>& point) = nullptr;
    BasePoint3D<double> (*axisLabelToWorld)(const BasePoint3D<double>& point) = nullptr;
};
AxisLabelConversions& GetAxisLabelConversions();
