#include "objectmodel/DrawingAidsObjectModel.h"

#include "objects/ObjectServices.h"
#include "picking/PointPicker.h"
#include "render/LineStyles.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
using Field = DrawingAidsField;

bool SameName(const std::wstring& a, const wchar_t* b)
{
    return b && QString::fromStdWString(a).compare(QString::fromWCharArray(b), Qt::CaseInsensitive) == 0;
}

std::optional<Field> FindField(DrawingAids& aids, const std::wstring& name)
{
    for (const Field& field : GetDrawingAidsFields(aids))
        if (SameName(name, field.script))
            return field;
    return std::nullopt;
}

QorVariant FieldValue(const Field& field)
{
    switch (field.kind)
    {
    case Field::Bool:
        return QorVariant(*static_cast<bool*>(field.value));
    case Field::Pixels:
    case Field::Opacity:
        return QorVariant(*static_cast<int32_t*>(field.value));
    case Field::Double:
        return QorVariant(*static_cast<double*>(field.value));
    case Field::Float:
        return QorVariant(double(*static_cast<float*>(field.value)));
    case Field::Argb:
        // A 32-bit integer: negative from an alpha of 128 on.
        return QorVariant(int32_t(*static_cast<uint32_t*>(field.value)));
    case Field::LineStyle:
        return QorVariant(std::wstring(LineStyleToString(*static_cast<int32_t*>(field.value))));
    }
    return {};
}

template <class T> bool Store(void* at, T value)
{
    T& stored = *static_cast<T*>(at);
    if (stored == value)
        return false;
    stored = value;
    return true;
}

// Stores the converted value when it differs; true when it changed.  Numbers that are not finite, and
// widths that are not above zero, are ignored.
bool AssignField(const Field& field, const QorVariant& value)
{
    switch (field.kind)
    {
    case Field::Bool:
        return Store(field.value, value.ToBool());
    case Field::LineStyle:
        return Store(field.value, int32_t(StringToLineStyle(value.ToString().c_str())));
    default:
        break;
    }
    const double number = value.ToDouble();
    if (!std::isfinite(number))
        return false;
    switch (field.kind)
    {
    case Field::Argb:
        return Store(field.value, uint32_t(value.ToInt32()));
    case Field::Pixels:
        return Store(field.value, int32_t(std::clamp(number, 0.0, 1000000.0)));
    case Field::Opacity:
        return Store(field.value, int32_t(std::clamp(number, 0.0, 255.0)));
    case Field::Float:
        return number > 0 && Store(field.value, float(number));
    default:
        return Store(field.value, number);
    }
}

// The edits act on the pick that waits, when there is one.
template <class Edit> QorVariant OnWaitingPicker(Edit edit)
{
    if (PointPicker* picker = GetWaitingPicker())
    {
        CRefPtr<PointPicker> held(picker);
        edit(*picker);
    }
    return {};
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(DrawingAidsObjectModel, QorScriptableBase)
{
    table.Method(L"constructionLineReposition", &DrawingAidsObjectModel::constructionLineReposition);
    table.Method(L"constructionLineReorient", &DrawingAidsObjectModel::constructionLineReorient);
    table.Method(L"constructionLineRotate", &DrawingAidsObjectModel::constructionLineRotate);
    table.Method(L"constructionLineDivSnap", &DrawingAidsObjectModel::constructionLineDivSnap);
    table.Method(L"constructionLineProject", &DrawingAidsObjectModel::constructionLineProject);
}

DrawingAidsObjectModel::DrawingAidsObjectModel()
{
    ReadDrawingAids(m_Aids);
    SetDrawingAidsSource(&m_Aids);
}

DrawingAidsObjectModel::~DrawingAidsObjectModel()
{
    SetDrawingAidsSource(nullptr);
}

void DrawingAidsObjectModel::SaveSettings()
{
    WriteDrawingAids(m_Aids);
}

void DrawingAidsObjectModel::RestoreDefaults()
{
    DrawingAids defaults;
    defaults.gridSnap = m_Aids.gridSnap;
    defaults.straightSnap = m_Aids.straightSnap;
    defaults.objectSnap = m_Aids.objectSnap;
    m_Aids = defaults;
    GetPropertyChangeEventSource().NotifyChanged(L"");
}

bool DrawingAidsObjectModel::HasProperty(const std::wstring& name)
{
    return FindField(m_Aids, name) || QorScriptableBase::HasProperty(name);
}

std::vector<std::wstring> DrawingAidsObjectModel::GetDynamicPropertyNames()
{
    std::vector<std::wstring> names;
    for (const Field& field : GetDrawingAidsFields(m_Aids))
        if (field.script)
            names.emplace_back(field.script);
    return names;
}

bool DrawingAidsObjectModel::GetProperty(const std::wstring& name, QorVariant& out)
{
    const std::optional<Field> field = FindField(m_Aids, name);
    if (!field)
        return QorScriptableBase::GetProperty(name, out);
    out = FieldValue(*field);
    return true;
}

bool DrawingAidsObjectModel::PutProperty(const std::wstring& name, QorVariant& value)
{
    const std::optional<Field> field = FindField(m_Aids, name);
    if (!field)
        return QorScriptableBase::PutProperty(name, value);
    if (!AssignField(*field, value))
        return true;
    // The settings store follows at once (the file is written at shutdown as before), so that the readers
    // that go by the store, the object-snap switches of the snap search and the markers among them, see
    // the change at the next mouse move.
    WriteDrawingAids(m_Aids);
    if (field->value == &m_Aids.snapToLockedObjects)
    {
        // Locked objects come into the snap candidates or leave them.
        if (PointPicker* picker = GetWaitingPicker())
            picker->ClearCachedOsnaps();
        ObjectService::InvalidateHitTestMap();
    }
    GetPropertyChangeEventSource().NotifyChanged(field->script);
    return true;
}

QorVariant DrawingAidsObjectModel::constructionLineReposition(MethodArgs&)
{
    return OnWaitingPicker([](PointPicker& picker) { picker.DoConstructionLineReposition(); });
}

QorVariant DrawingAidsObjectModel::constructionLineReorient(MethodArgs&)
{
    return OnWaitingPicker([](PointPicker& picker) { picker.DoConstructionLineReorient(); });
}

QorVariant DrawingAidsObjectModel::constructionLineRotate(MethodArgs& args)
{
    double degrees = 0;
    if (!args.GetArg(0, degrees))
        return ThrowRequiredArgMissing(0, degrees);
    return OnWaitingPicker([degrees](PointPicker& picker) { picker.RotateConstructionLine(degrees); });
}

QorVariant DrawingAidsObjectModel::constructionLineDivSnap(MethodArgs& args)
{
    double divisions = 0;
    if (!args.GetArg(0, divisions))
        return ThrowRequiredArgMissing(0, divisions);
    return OnWaitingPicker([divisions](PointPicker& picker) { picker.SetDivisionSnap(divisions); });
}

QorVariant DrawingAidsObjectModel::constructionLineProject(MethodArgs&)
{
    return OnWaitingPicker([](PointPicker& picker) { picker.DoConstructionLineProject(); });
}
