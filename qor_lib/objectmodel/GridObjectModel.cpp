#include "objectmodel/GridObjectModel.h"

#include "render/FrameSettings.h"
#include "render/LineStyles.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"
#include "script/Variant.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"

#include <QString>

#include <climits>
#include <cmath>
#include <vector>

namespace
{
const wchar_t* const c_Grid = L"Grid";

// One preference of the grid: its key, its script name (null: none), its rules and where it lives.
struct GridField
{
    enum Kind
    {
        Flag,
        // A double spacing: 0 assigned is ignored.
        Spacing,
        // Lines each side of the centre: an assignment below 1 is ignored.
        Sections,
        // Any integer; 0 accents no lines.
        Frequency,
        // A float of pixels above 0.
        Width,
        // 0xFFRRGGBB, its alpha always 255; scripts see 0xRRGGBB.
        Colour,
        // A LineStyle_Type; unknown names are "Solid".
        Style,
    };
    const wchar_t* key;
    const wchar_t* script;
    Kind kind;
    void* value;
};

// In the order the section is written.
std::vector<GridField> Fields()
{
    GridSettings& extent = GetGridSettings();
    GridDrawSettings& look = GetFrameSettings().grid;
    using F = GridField;
    return {
        {L"ShowGrid", L"display", F::Flag, &look.showGrid},
        {L"ShowGridAxes", L"showXYAxes", F::Flag, &look.showGridAxes},
        {L"NumSections", L"sections", F::Sections, &extent.numSections},
        {L"AccentedFrequency", L"accentedLineFrequency", F::Frequency, &extent.accentedFrequency},
        {L"GridSize", L"size", F::Spacing, &extent.gridSize},
        {L"SnapSize", L"snapSize", F::Spacing, &extent.snapSize},
        {L"LineWidth", L"lineWidth", F::Width, &look.lineWidth},
        {L"AccentedLineWidth", L"accentedLineWidth", F::Width, &look.accentedLineWidth},
        {L"LineColor", L"lineColor", F::Colour, &look.lineColor},
        {L"AccentedLineColor", L"accentedLineColor", F::Colour, &look.accentedLineColor},
        {L"GridXAxisColor", L"xAxisColor", F::Colour, &look.xAxisColor},
        {L"GridYAxisColor", L"yAxisColor", F::Colour, &look.yAxisColor},
        {L"GridZAxisColor", L"zAxisColor", F::Colour, &look.zAxisColor},
        {L"LineStyle", L"lineStyle", F::Style, &look.lineStyle},
        {L"AccentedLineStyle", L"accentedLineStyle", F::Style, &look.accentedLineStyle},
        {L"ShowGridInOrthoViewsOnly", nullptr, F::Flag, &look.showGridInOrthoViewsOnly},
        {L"ShowGridZAxisIn3DView", L"showGridZAxisIn3DView", F::Flag, &look.showGridZAxisIn3DView},
        {L"UseOldStyleGridAxisColors", nullptr, F::Flag, &look.useOldStyleGridAxisColors},
    };
}

template <class T> T& Stored(const GridField& field)
{
    return *static_cast<T*>(field.value);
}

bool SameName(const std::wstring& a, const wchar_t* b)
{
    return b && QString::fromStdWString(a).compare(QString::fromWCharArray(b), Qt::CaseInsensitive) == 0;
}

const GridField* FindField(const std::wstring& name)
{
    static thread_local std::vector<GridField> fields;
    fields = Fields();
    for (const GridField& field : fields)
        if (SameName(name, field.script))
            return &field;
    return nullptr;
}

void ForceOpaque(uint32_t& colour)
{
    colour |= 0xFF000000u;
}

// A value of the file that cannot be used keeps the default, with a line in the log naming it.
void LogUnusable(const GridField& field)
{
    std::wstring text;
    Settings.GetString(c_Grid, field.key, text);
    QOR_LOG("settings [Grid] " << QString::fromWCharArray(field.key).toStdString() << "="
                               << QString::fromStdWString(text).toStdString()
                               << " is not usable; keeping the default");
}

// True when the key is absent, or present and taken.
bool ReadField(const GridField& field)
{
    std::wstring text;
    if (!Settings.GetString(c_Grid, field.key, text))
        return true;
    switch (field.kind)
    {
    case GridField::Flag:
        return Settings.GetValue(c_Grid, field.key, Stored<bool>(field));
    case GridField::Sections:
    case GridField::Frequency:
    {
        unsigned count = 0;
        if (!Settings.GetValue(c_Grid, field.key, count) || count > unsigned(INT_MAX))
            return false;
        Stored<int>(field) = int(count);
        return true;
    }
    case GridField::Spacing:
    {
        // A spacing that is not finite would put every grid line at infinity.
        double spacing = 0;
        if (!Settings.GetValue(c_Grid, field.key, spacing) || !std::isfinite(spacing))
            return false;
        Stored<double>(field) = spacing;
        return true;
    }
    case GridField::Width:
    {
        double width = 0;
        if (!Settings.GetValue(c_Grid, field.key, width) || !std::isfinite(width) || !(width > 0))
            return false;
        Stored<float>(field) = float(width);
        return true;
    }
    case GridField::Colour:
        return Settings.GetRGBValue(c_Grid, field.key, Stored<uint32_t>(field));
    case GridField::Style:
        // An empty value keeps the default; any other text is a style name, unknown ones "Solid".
        if (!text.empty())
            Stored<int>(field) = StringToLineStyle(text.c_str());
        return true;
    }
    return true;
}

void WriteField(const GridField& field)
{
    switch (field.kind)
    {
    case GridField::Flag:
        Settings.SetValue(c_Grid, field.key, Stored<bool>(field));
        break;
    case GridField::Sections:
    case GridField::Frequency:
        Settings.SetString(c_Grid, field.key, std::to_wstring(Stored<int>(field)));
        break;
    case GridField::Spacing:
        Settings.SetValue(c_Grid, field.key, Stored<double>(field), 8);
        break;
    case GridField::Width:
        Settings.SetValue(c_Grid, field.key, double(Stored<float>(field)), 6);
        break;
    case GridField::Colour:
        Settings.SetRGBValue(c_Grid, field.key, Stored<uint32_t>(field) & 0xFFFFFFu);
        break;
    case GridField::Style:
        Settings.SetValue(c_Grid, field.key, LineStyleToString(Stored<int>(field)));
        break;
    }
}

QorVariant FieldValue(const GridField& field)
{
    switch (field.kind)
    {
    case GridField::Flag:
        return QorVariant(Stored<bool>(field));
    case GridField::Sections:
    case GridField::Frequency:
        return QorVariant(int32_t(Stored<int>(field)));
    case GridField::Spacing:
        return QorVariant(Stored<double>(field));
    case GridField::Width:
        return QorVariant(double(Stored<float>(field)));
    case GridField::Colour:
        return QorVariant(int32_t(Stored<uint32_t>(field) & 0xFFFFFFu));
    case GridField::Style:
    {
        const wchar_t* name = LineStyleToString(Stored<int>(field));
        return QorVariant(std::wstring(name ? name : L"Solid"));
    }
    }
    return QorVariant();
}

template <class T> bool Change(const GridField& field, T value)
{
    T& stored = Stored<T>(field);
    if (value == stored)
        return false;
    stored = value;
    return true;
}

// Stores the assigned value by the field's rule; true when it changed.  No assignment fails: values outside
// the rules are ignored.
bool AssignField(const GridField& field, const QorVariant& value)
{
    // Numbers that are not finite are refused, whatever the field would make of them.
    if (field.kind != GridField::Flag && field.kind != GridField::Style && !std::isfinite(value.ToDouble()))
        return false;
    switch (field.kind)
    {
    case GridField::Flag:
        return Change(field, value.ToBool());
    case GridField::Sections:
    {
        const int32_t sections = value.ToInt32();
        return sections >= 1 && Change<int>(field, sections);
    }
    case GridField::Frequency:
        return Change<int>(field, value.ToInt32());
    case GridField::Spacing:
    {
        const double spacing = value.ToDouble();
        return spacing != 0 && Change(field, spacing);
    }
    case GridField::Width:
    {
        const double width = value.ToDouble();
        return width > 0 && Change(field, float(width));
    }
    case GridField::Colour:
        return Change(field, uint32_t(value.ToInt32()) | 0xFF000000u);
    case GridField::Style:
        return Change<int>(field, StringToLineStyle(value.ToString().c_str()));
    }
    return false;
}

void ForceOpaqueColours()
{
    for (const GridField& field : Fields())
        if (field.kind == GridField::Colour)
            ForceOpaque(Stored<uint32_t>(field));
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(GridObjectModel, QorScriptableBase) {}

GridObjectModel::GridObjectModel()
{
    SetDefaults();
    for (const GridField& field : Fields())
        if (!ReadField(field))
            LogUnusable(field);
    ForceOpaqueColours();
}

GridObjectModel::~GridObjectModel() = default;

void GridObjectModel::SetDefaults()
{
    GetGridSettings() = GridSettings();
    GetFrameSettings().grid = GridDrawSettings();
    ForceOpaqueColours();
}

void GridObjectModel::RestoreDefaults()
{
    SetDefaults();
    RegenGrids();
    GetPropertyChangeEventSource().NotifyChanged(L"");
}

void GridObjectModel::SaveSettings()
{
    for (const GridField& field : Fields())
        WriteField(field);
}

bool GridObjectModel::HasProperty(const std::wstring& name)
{
    return FindField(name) || QorScriptableBase::HasProperty(name);
}

bool GridObjectModel::GetProperty(const std::wstring& name, QorVariant& out)
{
    const GridField* field = FindField(name);
    if (!field)
        return QorScriptableBase::GetProperty(name, out);
    out = FieldValue(*field);
    return true;
}

bool GridObjectModel::PutProperty(const std::wstring& name, QorVariant& value)
{
    const GridField* found = FindField(name);
    if (!found)
        return QorScriptableBase::PutProperty(name, value);
    const GridField field = *found;
    if (!AssignField(field, value))
        return true;
    RegenGrids();
    GetPropertyChangeEventSource().NotifyChanged(field.script);
    return true;
}

std::vector<std::wstring> GridObjectModel::GetDynamicPropertyNames()
{
    std::vector<std::wstring> names;
    for (const GridField& field : Fields())
        if (field.script)
            names.emplace_back(field.script);
    return names;
}

void RegenGrids()
{
    for (ViewPanel* panel : GetViewPanels())
        for (Viewport* viewport : panel->GetViewports())
            if (viewport)
                viewport->GridChanged();
}
