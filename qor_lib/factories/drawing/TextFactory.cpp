/*
 * Turns a string into curves, surfaces or solids, one character at a time. Glyph outlines are
 * placed along the frame's x axis in font units scaled to the wanted height, shifted as a whole
 * for alignment, and then either emitted as curves or sorted into regions that become faces or
 * extrusions. Solids depend on the function given to SetRegionExtrusion; while it is null, they
 * produce nothing.
 */
#include "factories/drawing/TextFactory.h"

#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/GlyphContours.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveRegions.h"
#include "objects/CurveSegment.h"
#include "objects/PlanarFaces.h"
#include "platform/kernel/IwBrep.h"
#include "runtime/Matrix.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>

#include <algorithm>
#include <cwctype>
#include <list>
#include <optional>
#include <string>

namespace
{
// ProcessObjects reads these inputs by position, so the order here must match the indices there.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_CoordinateFrame, L"Base point"}, {FactoryInput_String, L"Text"},   {FactoryInput_String, L"Font"},
    {FactoryInput_Bool, L"Bold"},                   {FactoryInput_Bool, L"Italic"},   {FactoryInput_String, L"Type"},
    {FactoryInput_Double, L"Height"},               {FactoryInput_Double, L"Extrusion"},
    {FactoryInput_Bool, L"PreviewMode"},            {FactoryInput_String, L"Style"}, {FactoryInput_String, L"Align"}};

const bool c_Registered = RegisterDrawingFactory<TextFactory>();

RegionExtrusionFn g_RegionExtrusion = nullptr;

using Point3 = BasePoint3D<double>;

// The font of one calculation, its raw font at one pixel per font unit, and its reference height.
struct TextFactoryInfoQt
{
    QFont font;
    QRawFont raw;
    double referenceHeight = 0;

    bool Init(bool bold, bool italic, const std::wstring& family, const std::wstring& style)
    {
        // The size of 72 only serves to find the font, since the raw font gets its own pixel size
        // below. A weight of -1 leaves the weight to Qt.
        font = QFont(QString::fromStdWString(family), 72, bold ? 75 : -1, italic);
        if (!style.empty())
            font.setStyleName(QString::fromStdWString(style));
        raw = QRawFont::fromFont(font, QFontDatabase::Any);
        if (!raw.isValid())
            return false;
        const double units = raw.unitsPerEm();
        raw.setPixelSize(units);
        // The reference height is that of a capital M.
        const std::optional<double> top = GetCharacterOutlineTop(U'M', raw);
        const double t = units / 5;
        // A height below a fifth of the em is not believed. With 1000 units per em, an M reaching
        // 700 gives 700; without a usable M an ascent of 900 gives 900; failing both, the result
        // is 1000. It therefore stays above zero for the later division.
        referenceHeight = top && *top >= t ? *top : raw.ascent() >= t ? raw.ascent() : units;
        return true;
    }
};

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

Curve* Moved(const Curve& curve, const Point3& by)
{
    BaseMatrix<double> move;
    move.SetIdentity();
    // Matrices here act on row vectors, so the translation belongs in the fourth row.
    move.m[3][0] = by.x;
    move.m[3][1] = by.y;
    move.m[3][2] = by.z;
    return curve.Transform(move);
}
} // namespace

void SetRegionExtrusion(RegionExtrusionFn extrude)
{
    g_RegionExtrusion = extrude;
}

QOR_SCRIPTABLE_MEMBERS(TextFactory, GeometryFactoryBase)
{
    table.Method(L"getFonts", &TextFactory::getFonts);
    table.Method(L"getFontStyles", &TextFactory::getFontStyles);
}

QorVariant TextFactory::getFonts(MethodArgs&)
{
    QorList* list = CreateList();
    const QFontDatabase database;
    for (const QString& family : database.families(QFontDatabase::Any))
        if (database.isSmoothlyScalable(family, QString()))
            list->Items().push_back(QorVariant(family.toStdWString()));
    return static_cast<QorScriptable*>(list);
}

QorVariant TextFactory::getFontStyles(MethodArgs& args)
{
    std::wstring family;
    // The family name is required: without it the script gets an error, not an empty list.
    if (!args.GetArg(0, family))
        return ThrowRequiredArgMissing(0, family);
    QorList* list = CreateList();
    for (const QString& style : QFontDatabase().styles(QString::fromStdWString(family)))
        list->Items().push_back(QorVariant(style.toStdWString()));
    return static_cast<QorScriptable*>(list);
}

void TextFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void TextFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    std::wstring text, family, type = L"solids", style, align;
    // Base point, text and font are mandatory. The other inputs are optional, with the starting
    // values below and in the declarations above as their defaults.
    if (!GetFiniteFrameInput(*this, 0, frame) || !GetStringInput(1, text) || !GetStringInput(2, family))
        return;
    bool bold = false, italic = false, preview = false;
    double height = 10, extrusion = 1;
    GetBoolInput(3, bold);
    GetBoolInput(4, italic);
    GetStringInput(5, type);
    GetFiniteDoubleInput(*this, 6, height);
    GetFiniteDoubleInput(*this, 7, extrusion);
    GetBoolInput(8, preview);
    GetStringInput(9, style);
    GetStringInput(10, align);
    if (height <= 1e-12)
        return;
    type = Lower(type);
    // A surface preview shows outlines only, and any type other than curves or surfaces is treated
    // as solids.
    const bool curvesOnly = type == L"curves" || (preview && type == L"surfaces");
    const bool surfaces = !preview && type == L"surfaces";

    TextFactoryInfoQt info;
    if (!info.Init(bold, italic, family, style))
        return;
    // The typed height is that of a capital M, not of the em: height 10 with a reference of 700
    // gives a scale of 1/70.
    const double s = height / info.referenceHeight;
    std::vector<std::vector<CRefPtr<Curve>>> groups;
    double pen = 0;
    // Going through UCS-4 makes a character outside the basic plane one code instead of two
    // surrogates.
    for (char32_t code : QString::fromStdWString(text).toUcs4())
    {
        BaseMatrix<double> m;
        m.SetIdentity();
        // The first three rows are the scaled frame axes and the last is the glyph's origin. The
        // pen counts font units, so it needs the scale too: 1400 at 1/70 starts the glyph 20 along
        // the x axis.
        const Point3 rows[4] = {frame.xaxis * s, frame.yaxis * s, frame.zaxis * s,
                                frame.origin + frame.xaxis * (pen * s)};
        for (int r = 0; r < 4; ++r)
        {
            m.m[r][0] = rows[r].x;
            m.m[r][1] = rows[r].y;
            m.m[r][2] = rows[r].z;
        }
        // Each character keeps its own group, so the region sorting below matches holes only with
        // outlines of the same glyph.
        groups.emplace_back();
        CreateFontContours(code, info.raw, m, pen, groups.back(), false);
    }
    const std::wstring how = Lower(align);
    // The text's width is known only once the pen has passed every character, so alignment comes
    // as a second step. A pen of 2800 at 1/70 is 40 wide: centre shifts by -20, right by -40.
    const double shift = how == L"center" ? -0.5 * s * pen : how == L"right" ? -s * pen : 0;
    if (shift != 0)
        for (std::vector<CRefPtr<Curve>>& group : groups)
            for (CRefPtr<Curve>& curve : group)
                if (CRefPtr<Curve> moved(Moved(*curve, frame.xaxis * shift)); moved)
                    curve = moved;

    const Point3 up = frame.zaxis * extrusion;
    for (const std::vector<CRefPtr<Curve>>& group : groups)
    {
        // A solid preview is a wireframe that skips region sorting and extrusion: the outline, its
        // copy at the far end, and a line between them from each segment's start. An outline of
        // four segments gives six objects.
        if (curvesOnly || preview)
        {
            for (const CRefPtr<Curve>& curve : group)
            {
                created.emplace_back(curve.Get());
                if (curvesOnly)
                    continue;
                if (CRefPtr<Curve> top(Moved(*curve, up)); top)
                    created.emplace_back(top.Get());
                for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
                {
                    const Point3 start = curve->GetSegment(i)->GetStartPoint();
                    created.emplace_back(CreateLineCurve(start, start + up));
                }
            }
            continue;
        }
        std::list<CurveObjectRegion> regions;
        std::list<CurveCluster> rest;
        std::vector<Curve*> raw;
        // These pointers are borrowed; the group keeps the curves alive while they are sorted.
        for (const CRefPtr<Curve>& curve : group)
            raw.push_back(curve.Get());
        SortCurvesIntoRegions(raw, false, true, regions, rest);
        for (const CurveObjectRegion& region : regions)
        {
            // A region for which no body can be built is passed over, and the remaining ones are
            // still made.
            IwBrep* brep = surfaces ? CreatePlanarFace(region, frame.zaxis)
                           : g_RegionExtrusion ? g_RegionExtrusion(region, frame.zaxis, extrusion, true)
                                               : nullptr;
            if (BRep* made = brep ? CreateBRep(brep, nullptr) : nullptr)
                created.emplace_back(made);
        }
    }
}
