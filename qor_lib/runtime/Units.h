#pragma once

// Model tolerance, tolerances relative to an object's size, the document's unit
// systems with their names, factors, 3DM codes and labels, and the change of
// the document's unit system.

#include "runtime/Matrix.h"
#include "runtime/Point.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class BoundingBox;

enum UnitSystem_Type : int
{
    UnitSystem_None = 0,
    UnitSystem_Millimeters = 1,
    UnitSystem_Centimeters = 2,
    UnitSystem_Meters = 3,
    UnitSystem_Kilometers = 4,
    UnitSystem_Inches = 5,
    UnitSystem_Feet = 6,
    UnitSystem_Miles = 7,
};

enum DistanceDisplay_Type : int
{
    DistanceDisplay_Decimal = 0,
    DistanceDisplay_FeetAndInches = 1,
};

// The model tolerance, in model units: distances below it count as zero, points
// within half of it lie on a plane.
inline double GetTolerance()
{
    return 0.001;
}

// The model tolerance scaled to a size: 0.001 for boxes with a diagonal from 1
// to 50 (and for empty or point boxes), 1e-5 of the diagonal below 1, and above
// 50 the larger of 0.001 and 1e-5 of the diagonal.
double GetRelativeTolerance(const BoundingBox& box);
double GetRelativeTolerance(const BasePoint3D<double>* points, std::size_t count);
double GetRelativeTolerance(const std::vector<BasePoint3D<double>>& points);
// Homogeneous points, each divided by its weight.
double GetRelativeTolerance(const BasePoint4D<double>* points, std::size_t count);

// Names as stored in settings and exchanged with scripts.
std::wstring UnitsToString(UnitSystem_Type units);
UnitSystem_Type ParseUnits(const std::wstring& text);
std::wstring DistanceDisplayToString(DistanceDisplay_Type display);
DistanceDisplay_Type ParseDistanceDisplay(const std::wstring& text);

// The number of `to` units in one `from` unit; 1 when either has no unit system.
double GetUnitSystemChangeScaleFactor(UnitSystem_Type from, UnitSystem_Type to);
// The 3DM file unit codes.
int ConvertToONUnits(UnitSystem_Type units);
UnitSystem_Type ConvertFromONUnits(int code);

// Short labels shown in the user interface ("mm"), looked up in the UI string
// tables. Without a host to look them up, labels of real units are not known
// and `out` stays unchanged.
void GetUnitSystemLabel(UnitSystem_Type units, std::wstring& out);
void GetUnitSystemLabel(std::wstring& out);
UnitSystem_Type ParseUnitSystemLabel(const std::wstring& text);

// What the document offers for unit systems. The geometry database, the command
// manager and the user interface provide it; until one is installed, unit-system
// changes do nothing.
class IUnitSystemHost
{
public:
    virtual ~IUnitSystemHost() = default;

    virtual UnitSystem_Type GetUnitSystem() const = 0;
    // Sets the unit system, keeping the distance display, and notifies listeners.
    virtual void SetUnitSystem(UnitSystem_Type units) = 0;
    // The setting "ScaleOnUnitChange" of section "Units".
    virtual bool ScaleOnUnitChange() const = 0;
    virtual std::wstring LookUpUIText(const std::wstring& key) const = 0;
    // Runs `body` as a built-in command of that name, so that its changes form one undo record.
    virtual void LaunchCommand(const std::wstring& name, std::function<void()> body) = 0;
    // Replaces every object by its transformed copy, keeping selection, hidden and
    // show-points state, and scales the background image planes (placement by
    // `scale`, sizes by `factor`), all in the running command's undo record.
    virtual void ScaleModel(const BaseMatrix<double>& scale, const BaseMatrix<double>& inverse, double factor) = 0;
    // Records the unit system in the running command's undo record, so that undo
    // restores it together with the objects and the image planes.
    virtual void SetUnitSystemUndoable(UnitSystem_Type units) = 0;
};

// Installs the host (null: none). Main thread only.
void SetUnitSystemHost(IUnitSystemHost* host);
// The document's unit system as the host reports it; none without a host.
UnitSystem_Type GetDocumentUnitSystem();

// Changes the document's unit system; scales the model in the command "Change
// unit system" when both systems are real and "ScaleOnUnitChange" is on.
void UnitSystemChange(UnitSystem_Type from, UnitSystem_Type to);
// The body of "Change unit system".
void UnitSystemChangeCommandFunc();
