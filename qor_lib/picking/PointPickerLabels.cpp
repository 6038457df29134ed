// The two texts drawn beside the cursor while a point is picked: the straight snap's (its axis, angle,
// elevation, tangent, perpendicular or normal) and the object snaps' (their kinds, with the construction
// plane's origin, the axis letters and the division index of a divided construction line).

#include "picking/PointPicker.h"

#include "objects/ConstructionLine.h"
#include "picking/ObjectSnaps.h"
#include "picking/PointPickerLinks.h"
#include "runtime/NumberText.h"
#include "views/ViewLinks.h"

#include <array>
#include <cmath>
#include <set>

namespace
{
// The translated text of a key; the key itself where the tables have none.
std::wstring Text(const wchar_t* key)
{
    if (const auto getText = GetViewLinks().getText)
        if (std::wstring text = getText(key); !text.empty())
            return text;
    return key;
}

BasePoint3D<double> AxisLabelDir(int axis)
{
    if (const auto dir = GetPointPickerLinks().axisLabelDir)
        return dir(axis);
    // The fallback is the unit vector of the axis: axis 1 gives (0, 1, 0).
    BasePoint3D<double> world{0, 0, 0};
    (axis == 0 ? world.x : axis == 1 ? world.y : world.z) = 1;
    return world;
}

std::wstring AxisLabelChar(int worldAxis)
{
    if (const auto letter = GetPointPickerLinks().axisLabelChar)
        return letter(worldAxis);
    // The axis indexes the literal, so it must be 0, 1 or 2; 1 gives "y".
    return std::wstring(1, L"xyz"[worldAxis]);
}

void Append(std::wstring& label, const std::wstring& text)
{
    // The separator goes only between parts, so the first part starts the label without a comma.
    if (!label.empty())
        label += L", ";
    label += text;
}

// The world axis (0, 1, 2) the line lies on, from the origin; -1 for none.
int WorldAxisOf(const BaseLine3D<double>& line)
{
    // The line must start within 1e-8 of the origin, and it needs a length of at least 1e-12 or it
    // could not be normalized.
    if (line.start.Length() > 1e-8 || (line.end - line.start).LengthSq() < 1e-24)
        return -1;
    const BasePoint3D<double> u = (line.end - line.start).Normalized();
    const std::array<BasePoint3D<double>, 3> axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The unit direction is compared with each axis within 1e-8: a line from the origin to (0, 5,
    // 0) gives (0, 1, 0) and returns 1.
    for (int axis = 0; axis < 3; ++axis)
        if ((u - axes[size_t(axis)]).Length() <= 1e-8)
            return axis;
    return -1;
}
} // namespace

std::wstring PointPicker::GetStraightSnapText() const
{
    std::wstring label;
    if (straightSnaps.empty())
        return label;
    // Kind 6 takes its text from the custom snaps further down, so no axis name is looked for.
    if (straightSnaps.front().kind != 6)
    {
        static const wchar_t* const keys[] = {L"StraightSnapX", L"StraightSnapNegX", L"StraightSnapY",
                                              L"StraightSnapNegY", L"StraightSnapZ", L"StraightSnapNegZ"};
        const BasePoint3D<double>& dir = straightSnaps.front().dir;
        for (int i = 0; i < 6; ++i)
        {
            // The keys stand in pairs, positive then negative: i / 2 is the axis and an odd i
            // reverses it. For i = 3 that is axis 1 reversed, StraightSnapNegY. The comparison is
            // exact, so a direction slightly off the axis gets no axis name.
            const BasePoint3D<double> axis = AxisLabelDir(i / 2);
            if (dir == (i % 2 ? -axis : axis))
            {
                label = Text(keys[i]);
                break;
            }
        }
    }
    bool elevation = false, tangent = false, perpendicular = false, normal = false;
    for (const StraightSnapInfo& snap : straightSnaps)
    {
        // The angle is in radians and is shown in degrees: 0.5236 gives about 30. An axis name
        // found above takes precedence over the number.
        if (snap.kind == 1 && label.empty())
            label = FormatNumber(snap.angle * 57.29577951308232, 2, nullptr);
        else if (snap.kind == 6 && !customStraightSnaps.empty())
            label = customStraightSnaps.front().label;
        elevation |= snap.kind == 2;
        tangent |= snap.kind == 3;
        perpendicular |= snap.kind == 4;
        normal |= snap.kind == 5;
    }
    // Elevation is named only when nothing better describes the direction, while the three texts
    // below are added to whatever is there.
    if (elevation && label.empty())
        label = Text(L"StraightSnapElev");
    if (tangent)
        Append(label, Text(L"StraightSnapTan"));
    if (perpendicular)
        Append(label, Text(L"StraightSnapPerp"));
    if (normal)
        Append(label, Text(L"StraightSnapNormal"));
    return label;
}

std::wstring PointPicker::GetObjectSnapText() const
{
    constexpr ObjectSnap_Type c_Origin = 1, c_OnAxis = 2, c_Int = 6, c_Pt = 11, c_OnSrf = 14, c_Div = 19;
    // The set names each kind once and in rising order of its number, whatever the order of the
    // snaps.
    std::set<ObjectSnap_Type> kinds;
    bool shiftedOrigin = false;
    for (const OsnapPoint& snap : osnaps)
    {
        ObjectSnap_Type kind = snap.kind;
        // Kinds 7 and 8 count as 6, and 12 as 11, so related snaps share one text: 6, 7 and 12
        // together leave just 6 and 11.
        if (kind == 7 || kind == 8)
            kind = c_Int;
        else if (kind == 12)
            kind = c_Pt;
        kinds.insert(kind);
        // An origin snap away from the exact world origin belongs to a construction plane, and is
        // named so below.
        if (kind == c_Origin && !(snap.point == BasePoint3D<double>{0, 0, 0}))
            shiftedOrigin = true;
    }
    // The surface kind says little beside a more exact one: 11 and 14 leave 11, but 14 alone
    // stays.
    if (kinds.size() > 1)
        kinds.erase(c_OnSrf);

    std::wstring label;
    for (const ObjectSnap_Type kind : kinds)
    {
        if (kind == c_Origin && shiftedOrigin)
            Append(label, Text(L"Origin (cplane)"));
        else if (kind == c_OnAxis)
        {
            // The axis of the snap's line, when it is a world axis through the origin.
            int axis = -1;
            for (const OsnapPoint& snap : osnaps)
                if (const auto* line = snap.kind == c_OnAxis ? dynamic_cast<const ConstructionLine*>(snap.object.Get())
                                                             : nullptr)
                    axis = WorldAxisOf(line->GetLine());
            // When several axis snaps carry a construction line, the last one decides; -1 gives
            // the general text.
            Append(label, axis >= 0 ? Text(L"On ") + AxisLabelChar(axis) : Text(L"On axis"));
        }
        else if (const std::optional<std::wstring> text = ::GetObjectSnapText(kind))
            Append(label, text->empty() ? std::wstring(GetObjectSnapLabel(kind)) : *text);
        if (kind != c_Div)
            continue;
        for (const OsnapPoint& snap : osnaps)
        {
            // A snap of another kind, or one whose object is no construction line, gives null and
            // is passed over.
            const auto* line = snap.kind == c_Div ? dynamic_cast<const ConstructionLine*>(snap.object.Get()) : nullptr;
            if (!line)
                continue;
            const double n = line->GetDivisionSnap();
            // The parameter is turned into an index by rounding: with n = 5 and parameter 0.4 the
            // text begins with "(2/". The lower bound on n keeps out a division count of zero.
            if (line->HasDivisionSnap() && n >= 1e-12)
                label += L"(" + std::to_wstring(std::lround(n * snap.parameter)) + L"/" +
                         FormatNumber(n, -1, nullptr) + L")";
            // The first construction line found decides, even if it has no division to show.
            break;
        }
    }
    return label;
}
