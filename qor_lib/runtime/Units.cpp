/*
 * Unit names, codes and scale factors come from one table, and tolerances are fitted to the size
 * of a box. UnitSystem_Type values index the table, so both must keep the same order. The
 * document's unit system and the label texts are reached through the host given to
 * SetUnitSystemHost. A change of units either sets the new system directly or leaves the target in
 * a static variable for a launched command, which scales the model first.
 */
#include "runtime/Units.h"

#include "runtime/BoundingBox.h"

#include <QString>

#include <algorithm>
#include <array>

namespace
{
struct UnitRecord
{
    const wchar_t* name;
    const wchar_t* labelKey;
    // Not derivable from the index: the codes jump from 5 for kilometers to 8 for inches.
    int onCode;
    double millimeters; // length of one unit
};

// Indexed by UnitSystem_Type.
constexpr std::array<UnitRecord, 8> c_Units{{
    {L"No unit system", L"", 0, 1},
    {L"Millimeters", L"Millimeters label", 2, 1},
    {L"Centimeters", L"Centimeters label", 3, 10},
    {L"Meters", L"Meters label", 4, 1000},
    {L"Kilometers", L"Kilometers label", 5, 1000000},
    {L"Inches", L"Inches label", 8, 25.4},
    {L"Feet", L"Feet label", 9, 12 * 25.4},
    {L"Miles", L"Miles label", 10, 5280 * 12 * 25.4},
}};

// Guards the table lookups: UnitSystem_None and values outside the enumeration both fail.
bool IsReal(UnitSystem_Type units)
{
    return units >= UnitSystem_Millimeters && units <= UnitSystem_Miles;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return QString::fromStdWString(a).compare(QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

IUnitSystemHost* s_Host = nullptr;
// Carries the target from UnitSystemChange to the command function, which takes no arguments.
UnitSystem_Type s_TargetUnitSystem = UnitSystem_None;
}

double GetRelativeTolerance(const BoundingBox& box)
{
    if (!box.valid)
        return GetTolerance();
    const double diagonal = box.DiagonalLength();
    // A box shrunk to a point would otherwise give a tolerance of almost zero.
    if (diagonal < 1e-12 || (diagonal >= 1 && diagonal <= 50))
        return GetTolerance();
    const double scaled = diagonal * 1e-5;
    // Small boxes can only tighten the tolerance and large ones only loosen it. A diagonal of 0.5
    // proposes 0.000005, one of 1000 proposes 0.01.
    return diagonal < 1 ? std::min(GetTolerance(), scaled) : std::max(GetTolerance(), scaled);
}

double GetRelativeTolerance(const BasePoint3D<double>* points, std::size_t count)
{
    BoundingBox box;
    box.Initialize(points, count);
    return GetRelativeTolerance(box);
}

double GetRelativeTolerance(const std::vector<BasePoint3D<double>>& points)
{
    return GetRelativeTolerance(points.data(), points.size());
}

double GetRelativeTolerance(const BasePoint4D<double>* points, std::size_t count)
{
    BoundingBox box;
    box.Initialize(points, count);
    return GetRelativeTolerance(box);
}

std::wstring UnitsToString(UnitSystem_Type units)
{
    return c_Units[IsReal(units) ? units : UnitSystem_None].name;
}

UnitSystem_Type ParseUnits(const std::wstring& text)
{
    for (std::size_t i = 0; i < c_Units.size(); ++i)
    {
        if (EqualNoCase(text, c_Units[i].name))
            return static_cast<UnitSystem_Type>(i);
    }
    return UnitSystem_None;
}

std::wstring DistanceDisplayToString(DistanceDisplay_Type display)
{
    return display == DistanceDisplay_FeetAndInches ? L"Feet & Inches" : L"Decimal";
}

DistanceDisplay_Type ParseDistanceDisplay(const std::wstring& text)
{
    return EqualNoCase(text, L"Feet & Inches") ? DistanceDisplay_FeetAndInches : DistanceDisplay_Decimal;
}

double GetUnitSystemChangeScaleFactor(UnitSystem_Type from, UnitSystem_Type to)
{
    if (!IsReal(from) || !IsReal(to) || from == to)
        return 1;
    // The factor multiplies lengths: feet to inches is 304.8 / 25.4 = 12.
    return c_Units[from].millimeters / c_Units[to].millimeters;
}

int ConvertToONUnits(UnitSystem_Type units)
{
    return IsReal(units) ? c_Units[units].onCode : 0;
}

UnitSystem_Type ConvertFromONUnits(int code)
{
    // Starts after UnitSystem_None, which is also the result for code 0 and for unknown codes.
    for (int i = UnitSystem_Millimeters; i <= UnitSystem_Miles; ++i)
    {
        if (c_Units[i].onCode == code)
            return static_cast<UnitSystem_Type>(i);
    }
    return UnitSystem_None;
}

void GetUnitSystemLabel(UnitSystem_Type units, std::wstring& out)
{
    // Only UnitSystem_None clears the text. For an invalid value, or without a host, out keeps
    // what it held.
    if (units == UnitSystem_None)
        out.clear();
    else if (IsReal(units) && s_Host)
        out = s_Host->LookUpUIText(c_Units[units].labelKey);
}

void GetUnitSystemLabel(std::wstring& out)
{
    if (s_Host)
        GetUnitSystemLabel(s_Host->GetUnitSystem(), out);
}

UnitSystem_Type ParseUnitSystemLabel(const std::wstring& text)
{
    for (int i = UnitSystem_Millimeters; i <= UnitSystem_Miles; ++i)
    {
        std::wstring label;
        GetUnitSystemLabel(static_cast<UnitSystem_Type>(i), label);
        // The label stays empty when there is no host, and an empty text must not match it.
        if (!label.empty() && EqualNoCase(text, label))
            return static_cast<UnitSystem_Type>(i);
    }
    return UnitSystem_None;
}

void SetUnitSystemHost(IUnitSystemHost* host)
{
    s_Host = host;
}

UnitSystem_Type GetDocumentUnitSystem()
{
    return s_Host ? s_Host->GetUnitSystem() : UnitSystem_None;
}

void UnitSystemChange(UnitSystem_Type from, UnitSystem_Type to)
{
    if (to == from || !s_Host)
        return;
    // Without two real units there is no ratio to scale by, so the numbers stay and just the unit
    // changes; the same goes when the host declines scaling.
    if (from == UnitSystem_None || to == UnitSystem_None || !s_Host->ScaleOnUnitChange())
    {
        s_Host->SetUnitSystem(to);
        return;
    }
    // Set before the launch, since the command reads it.
    s_TargetUnitSystem = to;
    s_Host->LaunchCommand(L"Change unit system", &UnitSystemChangeCommandFunc);
}

void UnitSystemChangeCommandFunc()
{
    if (!s_Host)
        return;
    // Asked anew instead of relying on the earlier from value, so the factor fits the document as
    // it is when the command runs.
    const UnitSystem_Type current = s_Host->GetUnitSystem();
    if (current == s_TargetUnitSystem)
        return;
    const double factor = GetUnitSystemChangeScaleFactor(current, s_TargetUnitSystem);
    if (factor != 1)
    {
        BaseMatrix<double> scale, inverse;
        for (int i = 0; i < 3; ++i)
        {
            // From centimeters to millimeters the factor is 10, and the inverse gets 0.1.
            scale.m[i][i] = factor;
            inverse.m[i][i] = 1 / factor;
        }
        s_Host->ScaleModel(scale, inverse, factor);
    }
    // Undo brings the old unit system back with the old objects and image planes.
    s_Host->SetUnitSystemUndoable(s_TargetUnitSystem);
}
