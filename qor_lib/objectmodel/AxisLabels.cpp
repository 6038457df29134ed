#include "objectmodel/AxisLabels.h"

#include "objectmodel/ObjectModel.h"
#include "objectmodel/ViewObjectModel.h"
#include "picking/OrientationPicker.h"
#include "picking/PointPickerLinks.h"
#include "ui/CoordinateInputs.h"

#include <QString>

#include <array>

namespace
{
const std::array<const wchar_t*, 6> c_Texts = {L"x", L"y", L"z", L"-x", L"-y", L"-z"};

bool IsLabel(int32_t label)
{
    return label >= 0 && label < 6;
}

// 0 for x and -x, 1 for y and -y, 2 for z and -z.
int32_t AxisKind(int32_t label)
{
    return label % 3;
}

int32_t Opposite(int32_t label)
{
    return label < 3 ? label + 3 : label - 3;
}

bool IsWorld(const AxisLabels& labels)
{
    return labels.x == AxisLabel_X && labels.y == AxisLabel_Y && labels.z == AxisLabel_Z;
}

double& Component(BasePoint3D<double>& point, int32_t axis)
{
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

const bool s_Installed = []
{
    AxisLabelConversions& conversions = GetAxisLabelConversions();
    conversions.worldToAxisLabel = [](const BasePoint3D<double>& p) { return ConvertWorldPointToAxisLabel(p); };
    conversions.axisLabelToWorld = [](const BasePoint3D<double>& p) { return ConvertAxisLabelPointToWorld(p); };
    PointPickerLinks& picker = GetPointPickerLinks();
    picker.axisLabelDir = [](int axis) { return GetAxisLabelDir(int32_t(axis)); };
    picker.axisLabelChar = [](int worldAxis)
    {
        const AxisLabels& labels = GetDocumentAxisLabels();
        return GetAxisLabelChar(worldAxis == 0 ? labels.x : worldAxis == 1 ? labels.y : labels.z);
    };
    // The orientation picker names the axis under the mouse as the view labels it.
    SetOrientationPickerAxisLabelSource(
        [](int32_t labels[3])
        {
            const AxisLabels& shown = GetDocumentAxisLabels();
            labels[0] = shown.x;
            labels[1] = shown.y;
            labels[2] = shown.z;
        });
    return true;
}();
} // namespace

bool ParseAxisLabels(const std::wstring& text, int32_t& xLabel, int32_t& yLabel, int32_t& zLabel)
{
    const QStringList tokens = QString::fromStdWString(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (tokens.size() != 3)
        return false;
    std::array<int32_t, 3> labels{};
    std::array<bool, 3> kinds{};
    for (int i = 0; i < 3; ++i)
    {
        int32_t found = -1;
        for (int32_t label = 0; label < 6; ++label)
            if (tokens[i].compare(QString::fromWCharArray(c_Texts[size_t(label)]), Qt::CaseInsensitive) == 0)
                found = label;
        if (found < 0)
            return false;
        labels[size_t(i)] = found;
        kinds[size_t(AxisKind(found))] = true;
    }
    if (!kinds[0] || !kinds[1] || !kinds[2])
        return false;
    xLabel = labels[0];
    yLabel = labels[1];
    zLabel = labels[2];
    return true;
}

std::wstring AxisLabelsToString(int32_t xLabel, int32_t yLabel, int32_t zLabel)
{
    const auto text = [](int32_t label) { return std::wstring(IsLabel(label) ? c_Texts[size_t(label)] : L""); };
    return text(xLabel) + L"," + text(yLabel) + L"," + text(zLabel);
}

std::wstring GetAxisLabelChar(int32_t label)
{
    return IsLabel(label) ? std::wstring(1, L"xyz"[AxisKind(label)]) : std::wstring();
}

BasePoint3D<double> GetAxisLabelDir(const AxisLabels& labels, int32_t label)
{
    const std::array<int32_t, 3> shown = {labels.x, labels.y, labels.z};
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        BasePoint3D<double> direction{0, 0, 0};
        if (label == shown[size_t(axis)])
            return Component(direction, axis) = 1, direction;
    }
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        BasePoint3D<double> direction{0, 0, 0};
        if (IsLabel(shown[size_t(axis)]) && label == Opposite(shown[size_t(axis)]))
            return Component(direction, axis) = -1, direction;
    }
    return {0, 0, 0};
}

BasePoint3D<double> ConvertWorldPointToAxisLabel(const AxisLabels& labels, const BasePoint3D<double>& point)
{
    if (IsWorld(labels))
        return point;
    const std::array<int32_t, 3> shown = {labels.x, labels.y, labels.z};
    const std::array<double, 3> world = {point.x, point.y, point.z};
    BasePoint3D<double> result{0, 0, 0};
    std::array<bool, 3> filled{};
    for (size_t axis = 0; axis < 3; ++axis)
    {
        const int32_t label = shown[axis];
        if (!IsLabel(label))
            continue;
        Component(result, AxisKind(label)) = label >= 3 ? -world[axis] : world[axis];
        filled[size_t(AxisKind(label))] = true;
    }
    return filled[0] && filled[1] && filled[2] ? result : point;
}

BasePoint3D<double> ConvertAxisLabelPointToWorld(const AxisLabels& labels, const BasePoint3D<double>& point)
{
    if (IsWorld(labels))
        return point;
    return GetAxisLabelDir(labels, AxisLabel_X) * point.x + GetAxisLabelDir(labels, AxisLabel_Y) * point.y +
           GetAxisLabelDir(labels, AxisLabel_Z) * point.z;
}

const AxisLabels& GetDocumentAxisLabels()
{
    static const AxisLabels world;
    const ObjectModel* root = GetObjectModel();
    const ViewObjectModel* view = root ? root->GetViewObjectModel() : nullptr;
    return view ? view->GetAxisLabels() : world;
}

BasePoint3D<double> GetAxisLabelDir(int32_t label)
{
    return GetAxisLabelDir(GetDocumentAxisLabels(), label);
}

BasePoint3D<double> GetXAxisLabelDir()
{
    return GetAxisLabelDir(AxisLabel_X);
}

BasePoint3D<double> GetYAxisLabelDir()
{
    return GetAxisLabelDir(AxisLabel_Y);
}

BasePoint3D<double> GetZAxisLabelDir()
{
    return GetAxisLabelDir(AxisLabel_Z);
}

bool AreAxisLabelsWorld()
{
    return IsWorld(GetDocumentAxisLabels());
}

BasePoint3D<double> ConvertWorldPointToAxisLabel(const BasePoint3D<double>& point)
{
    return ConvertWorldPointToAxisLabel(GetDocumentAxisLabels(), point);
}

BasePoint3D<double> ConvertAxisLabelPointToWorld(const BasePoint3D<double>& point)
{
    return ConvertAxisLabelPointToWorld(GetDocumentAxisLabels(), point);
}
