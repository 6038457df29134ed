#include "ui/CoordinateInputs.h"

#include "commands/CommandManager.h"
#include "commands/CommandUILink.h"
#include "database/SelectionCommands.h"
#include "runtime/NumberText.h"
#include "runtime/ParseNumber.h"
#include "script/MethodArgs.h"
#include "script/PointOM.h"
#include "ui/CommandLineText.h"
#include "ui/ElementRegistry.h"
#include "ui/PickerLinks.h"
#include "ui/StringTables.h"
#include "ui/UnitsLabel.h"
#include "views/ConstructionPlanes.h"
#include "views/ViewLinks.h"

namespace
{

CoordinateXYZInput* s_XYZInput = nullptr;
CoordinateDistanceInput* s_DistanceInput = nullptr;
CoordinateAngleInput* s_AngleInput = nullptr;

template <class T> void Forget(T*& reference, T* element)
{
    if (reference == element)
        reference = nullptr;
}

BasePoint3D<double> WorldToAxisLabel(const BasePoint3D<double>& point)
{
    const auto convert = GetAxisLabelConversions().worldToAxisLabel;
    return convert ? convert(point) : point;
}

BasePoint3D<double> AxisLabelToWorld(const BasePoint3D<double>& point)
{
    const auto convert = GetAxisLabelConversions().axisLabelToWorld;
    return convert ? convert(point) : point;
}

// Short coordinates line up in columns starting at 0, 11 and 22.
std::wstring ColumnText(const std::wstring& x, const std::wstring& y, const std::wstring& z)
{
    size_t counter = x.size() + y.size() + z.size() + 4;
    std::wstring text = x + L"  ";
    for (; counter <= 23 && text.size() <= 10; ++counter)
        text += L' ';
    text += y + L"  ";
    for (; counter <= 23 && text.size() <= 21; ++counter)
        text += L' ';
    return text + z;
}

// A typed point for the waiting pick: from axis labels to world coordinates, onto its base.
void PickTypedPoint(const CommandLineText& typed)
{
    if (!IsPointPickerWaiting())
        return;
    const PickerLinks& links = GetPickerLinks();
    const BasePoint3D<double> vector = AxisLabelToWorld(typed.point);
    BasePoint3D<double> base;
    if (typed.relative)
    {
        const bool hasBase = (links.getBasePoint && links.getBasePoint(base)) ||
                             (links.getLastPickedPoint && links.getLastPickedPoint(base));
        if (!hasBase)
        {
            if (links.setPendingRelativeOffset)
                links.setPendingRelativeOffset(vector);
            return;
        }
    }
    BasePoint3D<double> point;
    if (typed.world || !ShouldDisplayPointsInCPlaneCoordinates())
        point = base + vector;
    else
    {
        BaseParamPlane<double> plane = GetGlobalCPlane();
        if (typed.relative)
            plane.origin = base;
        point = plane.Evaluate(vector.x, vector.y, vector.z);
    }
    if (links.setPoint)
        links.setPoint(point);
}

void ShowInField(NumericInput* field, const double* value)
{
    if (!field)
        return;
    if (value)
        field->SetText(*value, false);
    else
        field->TextInputBase::SetText(std::wstring(), false);
}

[[maybe_unused]] const bool s_Registered = []
{
    RegisterElementConstructor(L"qor:PointInput", &RegisterElementHelper<PointInput>::Construct);
    RegisterElementConstructor(L"qor:CoordinateXYZInput", &RegisterElementHelper<CoordinateXYZInput>::Construct);
    RegisterElementConstructor(L"qor:CoordinateDistanceInput",
                               &RegisterElementHelper<CoordinateDistanceInput>::Construct);
    RegisterElementConstructor(L"qor:CoordinateAngleInput", &RegisterElementHelper<CoordinateAngleInput>::Construct);
    // The viewports show the point under the pointer in the command line.
    GetViewLinks().setCoordinateText = [](const BasePoint3D<double>& point)
    {
        if (CoordinateXYZInput* field = GetXYZInput())
            field->SetText(point, false);
    };
    GetViewLinks().clearCoordinateText = &ClearCoordinateText;
    // With "CommandLineTypeTextEntry", any character typed outside a field starts the command line.
    GetCommandUILink().activateCoordinateInput = [](wchar_t ch)
    {
        CoordinateXYZInput* field = GetXYZInput();
        if (!field)
            return false;
        CRefPtr<WebKitControl> keep(field);
        field->ActivateInline(ch);
        return true;
    };
    return true;
}();

} // namespace

AxisLabelConversions& GetAxisLabelConversions()
{
    static AxisLabelConversions conversions;
    return conversions;
}

QOR_SCRIPTABLE_MEMBERS(PointInput, TextInputBase)
{
    table.Property(L"value", &PointInput::get_value, &PointInput::put_value);
    table.Property(L"pointValue", &PointInput::get_value, &PointInput::put_value);
}

PointInput::PointInput()
{
    SetFlyoutPage(L"PointTextEntry.htm");
}

void PointInput::SetText(const BasePoint3D<double>& point, bool force)
{
    std::wstring prefix;
    BasePoint3D<double> shown = point;
    if (ShouldDisplayPointsInCPlaneCoordinates())
    {
        shown = GetGlobalCPlane().ConvertCoordinateBasis(point);
        prefix = ::GetText(L"CPlane coordinate display prefix") + L" ";
    }
    shown = WorldToAxisLabel(shown);
    TextInputBase::SetText(prefix + ColumnText(FormatCoordinate(shown.x, -1), FormatCoordinate(shown.y, -1),
                                               FormatCoordinate(shown.z, -1)),
                           force);
}

QorVariant PointInput::get_value()
{
    BasePoint3D<double> point;
    if (!ParsePoint(GetText(), point.x, point.y, point.z))
        return QorVariant();
    return QorVariant(static_cast<QorScriptable*>(CreatePoint(point)));
}

void PointInput::put_value(QorVariant& value)
{
    BasePoint3D<double> point;
    if (!PointFromInterface(point, value))
    {
        value = ThrowInvalidArgument();
        return;
    }
    BasePoint3D<double> old;
    const bool same = ParsePoint(GetText(), old.x, old.y, old.z) && old == point;
    SetText(point, false);
    if (same)
        return;
    GetPropertyChangeEventSource().NotifyChanged(L"value");
    GetPropertyChangeEventSource().NotifyChanged(L"pointValue");
}

void PointInput::Commit()
{
    BasePoint3D<double> point;
    if (ParsePoint(GetText(), point.x, point.y, point.z))
        OnValueUpdate(point);
}

void PointInput::OnValueUpdate(const BasePoint3D<double>&)
{
    CRefPtr<WebKitControl> keep(this);
    FireCommandUIEvent();
    GetPropertyChangeEventSource().NotifyChanged(L"value");
    GetPropertyChangeEventSource().NotifyChanged(L"pointValue");
    FireOnValueChange();
}

void PointInput::OnAfterDocumentReady()
{
    TextInputBase::OnAfterDocumentReady();
    bool noLabel = false;
    if (!GetStyleBooleanProperty(L"noautounitslabel", noLabel) || !noLabel)
        InsertUnitsLabel(*this);
}

CoordinateXYZInput::CoordinateXYZInput()
{
    SetNotRegistered(true);
    SetFlyoutShape(FlyoutAboveLeft);
    s_XYZInput = this;
}

CoordinateXYZInput::~CoordinateXYZInput()
{
    Forget(s_XYZInput, this);
}

bool CoordinateXYZInput::IsTextEntryCharacter(wchar_t ch)
{
    if ((ch >= L'0' && ch <= L'9') || ch == L'-' || ch == L'.' || ch == L'<')
        return true;
    return (ch == L'r' || ch == L'R' || ch == L'@' || ch == L'w' || ch == L'W') && IsPointPickerWaiting();
}

void CoordinateXYZInput::Commit()
{
    CRefPtr<WebKitControl> keep(this);
    const std::wstring text = GetText();
    CommandLineText typed = ParseCommandLineText(text);
    const PickerLinks& links = GetPickerLinks();
    switch (typed.type)
    {
    case CommandLineText_Nothing:
        return;
    case CommandLineText_Point:
        PickTypedPoint(typed);
        return;
    case CommandLineText_Distance:
        if (links.setDistanceConstraint)
            links.setDistanceConstraint(typed.value);
        SetDistanceText(typed.value);
        return;
    case CommandLineText_Angle:
        if (links.setAngleConstraint)
            links.setAngleConstraint(typed.value);
        SetAngleText(typed.value);
        return;
    case CommandLineText_Command:
    {
        // The command line is ready for the command's own input: its name is done with.
        TextInputBase::SetText(std::wstring(), true);
        CommandManager* manager = GetCommandManager();
        if (!manager || !manager->ExecCommand(text, false, true))
            SelectNamed(text);
        return;
    }
    }
}

CoordinateDistanceInput::CoordinateDistanceInput()
{
    SetNotRegistered(true);
    SetFlyoutShape(FlyoutAboveLeft);
    s_DistanceInput = this;
}

CoordinateDistanceInput::~CoordinateDistanceInput()
{
    Forget(s_DistanceInput, this);
}

void CoordinateDistanceInput::OnValueUpdate(double value)
{
    if (const auto constrain = GetPickerLinks().setDistanceConstraint)
        constrain(value);
}

CoordinateAngleInput::CoordinateAngleInput()
{
    SetNotRegistered(true);
    SetFlyoutShape(FlyoutAboveLeft);
    s_AngleInput = this;
}

CoordinateAngleInput::~CoordinateAngleInput()
{
    Forget(s_AngleInput, this);
}

void CoordinateAngleInput::OnValueUpdate(double value)
{
    if (const auto constrain = GetPickerLinks().setAngleConstraint)
        constrain(value);
}

CoordinateXYZInput* GetXYZInput()
{
    return s_XYZInput;
}

CoordinateDistanceInput* GetDistanceInput()
{
    return s_DistanceInput;
}

CoordinateAngleInput* GetAngleInput()
{
    return s_AngleInput;
}

void SetCoordinateText(const BasePoint3D<double>& point, const double* distance, const double* angle)
{
    ShowInField(s_DistanceInput, distance);
    ShowInField(s_AngleInput, angle);
    if (s_XYZInput)
        s_XYZInput->SetText(point, false);
}

void ClearCoordinateText()
{
    ClearDistanceText();
    ClearAngleText();
    if (s_XYZInput)
        s_XYZInput->TextInputBase::SetText(std::wstring(), false);
}

void ClearDistanceText()
{
    ShowInField(s_DistanceInput, nullptr);
}

void ClearAngleText()
{
    ShowInField(s_AngleInput, nullptr);
}

void SetDistanceText(double& distance)
{
    ShowInField(s_DistanceInput, &distance);
}

void SetAngleText(double& angle)
{
    ShowInField(s_AngleInput, &angle);
}
