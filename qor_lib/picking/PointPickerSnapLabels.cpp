// The two labels drawn beside the cursor during a pick: which straight snap holds the point, and which
// object snaps it lies on.

#include "picking/PointPicker.h"

#include "objects/ConstructionLine.h"
#include "picking/ObjectSnaps.h"
#include "picking/SnapLabelLink.h"
#include "runtime/NumberText.h"
#include "views/ViewLinks.h"

#include <cmath>
#include <set>

namespace
{
// With no getText hook installed the key itself becomes the text, so a label still appears.
std::wstring Text(const std::wstring& key)
{
    const auto getText = GetViewLinks().getText;
    return getText ? getText(key) : key;
}

void AppendSeparated(std::wstring& label, const std::wstring& text)
{
    if (!label.empty())
        label += L", ";
    label += text;
}
} // namespace

// One link serves all callers. It is created on the first call and lives until the program ends,
// so a hook set through the reference affects later labels.
SnapLabelLink& GetSnapLabelLink()
{
    static SnapLabelLink link;
    return link;
}

// Without a hook, axes 0, 1 and 2 give the world X, Y and Z unit vectors.
BasePoint3D<double> GetAxisLabelDirection(int axis)
{
    if (const auto direction = GetSnapLabelLink().axisLabelDirection)
        return direction(axis);
    return {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
}

wchar_t GetAxisLabelChar(int axis)
{
    if (const auto letter = GetSnapLabelLink().axisLabelChar)
        return letter(axis);
    return static_cast<wchar_t>(L'X' + axis);
}

// The first entry may supply an axis name, then the loop adds an angle or custom label and
// collects flags. Appending from the flags afterwards names tangent, perpendicular and normal once
// each in a fixed order, whatever the order of the entries.
std::wstring PointPicker::GetStraightSnapText() const
{
    std::wstring label;
    if (straightSnaps.empty())
        return label;
    if (straightSnaps.front().kind != 6)
    {
        static const wchar_t* const keys[] = {L"StraightSnapX",    L"StraightSnapNegX", L"StraightSnapY",
                                              L"StraightSnapNegY", L"StraightSnapZ",    L"StraightSnapNegZ"};
        const BasePoint3D<double>& dir = straightSnaps.front().dir;
        // Keys come in pairs per axis, positive first: i = 3 gives axis 1 negated, hence
        // StraightSnapNegY. The comparison is exact, so a direction even slightly off an axis gets
        // no name here.
        for (int i = 0; i < 6 && label.empty(); ++i)
        {
            const BasePoint3D<double> axis = GetAxisLabelDirection(i / 2);
            if (dir == (i % 2 ? -axis : axis))
                label = Text(keys[i]);
        }
    }
    bool elevation = false, tangent = false, perpendicular = false, normal = false;
    for (const StraightSnapInfo& info : straightSnaps)
    {
        switch (info.kind)
        {
        case 1:
            // An axis name found above wins over the number. The angle is in radians, so pi / 6 is
            // formatted as 30 degrees.
            if (label.empty())
                label = FormatNumber(info.angle * 57.29577951308232, 2, nullptr);
            break;
        case 2:
            elevation = true;
            break;
        case 3:
            tangent = true;
            break;
        case 4:
            perpendicular = true;
            break;
        case 5:
            normal = true;
            break;
        case 6:
            if (!customStraightSnaps.empty())
                label = customStraightSnaps.front().label;
            break;
        }
    }
    // Elevation is named only when nothing above has filled the label, such as an axis name for
    // the same line.
    if (elevation && label.empty())
        label = Text(L"StraightSnapElev");
    if (tangent)
        AppendSeparated(label, Text(L"StraightSnapTan"));
    if (perpendicular)
        AppendSeparated(label, Text(L"StraightSnapPerp"));
    if (normal)
        AppendSeparated(label, Text(L"StraightSnapNormal"));
    return label;
}

std::wstring PointPicker::GetObjectSnapText(const BaseLine3D<double>* axisLine) const
{
    std::set<ObjectSnap_Type> kinds;
    bool cplaneOrigin = false;
    for (const OsnapPoint& snap : osnaps)
    {
        // Kinds 7 and 8 count as 6, and 12 as 11, so the set names such a group once. The set also
        // sorts, which fixes the order of the texts.
        const ObjectSnap_Type kind = snap.kind == 7 || snap.kind == 8 ? 6 : snap.kind == 12 ? 11 : snap.kind;
        kinds.insert(kind);
        if (kind == 1 && !(snap.point == BasePoint3D<double>{0, 0, 0}))
            cplaneOrigin = true;
    }
    // On a surface goes without saying when the point snaps to something else on it.
    if (kinds.size() > 1)
        kinds.erase(14);
    std::wstring label;
    for (const ObjectSnap_Type kind : kinds)
    {
        if (kind < 1 || kind > 19)
            continue;
        std::wstring text;
        if (kind == 1 && cplaneOrigin)
            text = Text(L"Origin (cplane)");
        else if (kind == 2 && axisLine)
        {
            text = Text(L"On axis");
            // The axis letter appears only when the line starts at the world origin and runs in a
            // positive axis direction; one along -X stays "On axis".
            const BasePoint3D<double> dir = axisLine->GetDir();
            if (axisLine->start.Length() <= 1e-8)
                for (int axis = 0; axis < 3; ++axis)
                    if ((dir -
                         BasePoint3D<double>{axis == 0 ? 1.0 : 0, axis == 1 ? 1.0 : 0, axis == 2 ? 1.0 : 0})
                            .Length() <= 1e-8)
                        text = Text(L"On ") + GetAxisLabelChar(axis);
        }
        else
            text = ::GetObjectSnapText(kind).value_or(std::wstring());
        AppendSeparated(label, text);
        if (kind != 19)
            continue;
        // The division the point snapped to, of how many.
        for (const OsnapPoint& snap : osnaps)
        {
            const ConstructionLine* line =
                snap.kind == 19
                    ? CastToConstructionLine(dynamic_cast<const GeomObjectBase*>(snap.object.Get()))
                    : nullptr;
            if (!line)
                continue;
            // With 4 divisions and parameter 0.5 the suffix counts 2 of 4. It follows its own text
            // directly, without a separator.
            const double n = line->GetDivisionSnap();
            if (line->HasDivisionSnap() && n >= 1e-12)
                label += L"(" + std::to_wstring(std::lround(n * snap.parameter)) + L"/" +
                         FormatNumber(n, -1, nullptr) + L")";
            // The first construction line of kind 19 settles the matter, even if it has no
            // division snap.
            break;
        }
    }
    return label;
}
