/*
 * Turns snap kinds into display labels and fills in curve parameters on demand. A static
 * initializer registers both services with the snap record at load, wrapping the optional label in
 * a bool and an output string that stays untouched when there is no label.
 */
#include "picking/ObjectSnaps.h"

#include "objects/CurveSegment.h"
#include "views/ViewLinks.h"

#include <iterator>

namespace
{

constexpr const wchar_t* c_Labels[] = {
    L"Origin", L"On axis", L"End", L"Mid",        L"Cen", L"Int",       L"Int",       L"Int", L"CPlane Int", L"Quad",
    L"Pt",     L"Pt",      L"On",  L"On srf",     L"Perp", L"Tan",      L"Perp/Perp", L"Tan/Tan", L"Div",
};
// The table is indexed by kind minus one, so the order of its entries matters: kind 3 reads entry
// 2, "End", and kind 19 the last, "Div".
static_assert(std::size(c_Labels) == 19);

void CompleteOnSegment(const CRefPtr<QorScriptable>& object, double& parameter, const BasePoint3D<double>& point)
{
    // A parameter that is already set is kept, so a repeated call does not project the point
    // again.
    if (parameter != c_UnsetOsnapParameter)
        return;
    if (const auto* segment = dynamic_cast<const CurveSegment*>(object.Get()))
        parameter = segment->GetClosestPoint(point);
}

const bool s_Installed = []
{
    ObjectSnapServices services;
    services.getObjectSnapText = [](ObjectSnap_Type type, std::wstring& text)
    {
        std::optional<std::wstring> label = GetObjectSnapText(type);
        if (label)
            text = std::move(*label);
        return label.has_value();
    };
    services.calculateOsnapParameters = &CalculateOsnapParameters;
    SetObjectSnapServices(services);
    return true;
}();

} // namespace

const wchar_t* GetObjectSnapLabel(ObjectSnap_Type type)
{
    return type >= 1 && type <= ObjectSnap_Type(std::size(c_Labels)) ? c_Labels[type - 1] : nullptr;
}

std::optional<std::wstring> GetObjectSnapText(ObjectSnap_Type type)
{
    const wchar_t* label = GetObjectSnapLabel(type);
    if (!label)
        return std::nullopt;
    // The label itself where the tables have no text for it.
    if (const auto getText = GetViewLinks().getText)
        if (std::wstring text = getText(label); !text.empty())
            return text;
    return std::wstring(label);
}

bool CalculateOsnapParameters(OsnapPoint& osnap)
{
    if (osnap.kind == 0 || osnap.kind == 5 || osnap.kind == 11)
        return false;
    CompleteOnSegment(osnap.object, osnap.parameter, osnap.point);
    CompleteOnSegment(osnap.otherObject, osnap.otherParameter, osnap.point);
    return true;
}
