// "text" with DejaVu Sans loaded by the test: outlines on the glyphs' painter paths, the capital M as tall as
// asked, faces as large as the filled paths, solids as their area times the height, "o" one face with a hole,
// the alignments, and a preview of solids that makes no B-reps.

#include "DrawingFixture.h"

#include "factories/drawing/TextFactory.h"
#include "objects/BRep.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

namespace
{
constexpr const char* c_Font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextTest : public DrawingTest
{
protected:
    void SetUp() override
    {
        if (QFontDatabase::addApplicationFont(c_Font) < 0)
            GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
    }
    static CRefPtr<GeometryFactoryBase> Text(const wchar_t* text, const wchar_t* type)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(L"text");
        SetFrame(factory, 0);
        factory->SetInput(1, QorVariant(text));
        factory->SetInput(2, QorVariant(L"DejaVu Sans"));
        factory->SetInput(5, QorVariant(type));
        factory->SetDoubleInput(6, 10);
        return factory;
    }
    static BoundingBox Box(const GeometryFactoryBase::ObjectVector& objects)
    {
        BoundingBox all;
        for (const CRefPtr<GeomObjectBase>& object : objects)
            if (BoundingBox box; object->GetBoundingBox(box))
                all.Union(box);
        return all;
    }
};

// The font at one pixel per font unit, as the command reads it, and the scale that makes its M 10 tall.
QRawFont RawFont()
{
    QRawFont raw = QRawFont::fromFont(QFont("DejaVu Sans", 72), QFontDatabase::Any);
    raw.setPixelSize(raw.unitsPerEm());
    return raw;
}

double Scale(const QRawFont& raw)
{
    const QPainterPath m = raw.pathForGlyph(raw.glyphIndexesForString("M").front());
    return 10 / m.boundingRect().height();
}

// The area the path fills, exactly: the integral of x dy along its lines and cubics (a polynomial of degree
// 5, which three Gauss points integrate exactly); the contours of a hole run the other way.
double FilledArea(const QPainterPath& path)
{
    const double nodes[3] = {-std::sqrt(0.6), 0, std::sqrt(0.6)}, weights[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    double area = 0;
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i)
    {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::CurveToElement)
        {
            const QPointF p[4] = {last, e, path.elementAt(i + 1), path.elementAt(i + 2)};
            for (int k = 0; k < 3; ++k)
            {
                const double t = (nodes[k] + 1) / 2, u = 1 - t;
                const double x = u * u * u * p[0].x() + 3 * u * u * t * p[1].x() + 3 * u * t * t * p[2].x() +
                                 t * t * t * p[3].x();
                const double dy = 3 * (u * u * (p[1].y() - p[0].y()) + 2 * u * t * (p[2].y() - p[1].y()) +
                                       t * t * (p[3].y() - p[2].y()));
                area += weights[k] / 2 * x * dy;
            }
            last = p[3];
            i += 2;
            continue;
        }
        if (e.type == QPainterPath::LineToElement)
            area += (last.x() + e.x) / 2 * (e.y - last.y());
        last = e;
    }
    return std::abs(area);
}

TEST_F(TextTest, CurvesFollowTheGlyphsAndTheSecondMIsAdvanced)
{
    const GeometryFactoryBase::ObjectVector curves = Calculate(Text(L"MM", L"Curves"));
    ASSERT_EQ(2u, curves.size());
    const QRawFont raw = RawFont();
    const double s = Scale(raw);
    const quint32 glyph = raw.glyphIndexesForString("M").front();
    const double advance = raw.advancesForGlyphIndexes(QVector<quint32>{glyph}).front().x() * s;
    BoundingBox first, second;
    ASSERT_TRUE(curves[0]->GetBoundingBox(first) && curves[1]->GetBoundingBox(second));
    EXPECT_NEAR(10, first.max.y - first.min.y, 1e-6);
    EXPECT_NEAR(advance, second.min.x - first.min.x, 1e-6);

    // Points along the outline lie on the painter path's outline (flattened finely, y turned up).
    const QPainterPath path = raw.pathForGlyph(glyph);
    const QPolygonF outline = path.toFillPolygon();
    const auto* curve = CastToCurve(curves[0].Get());
    const IwExtent1d d = curve->GetDomain();
    for (int i = 0; i < 40; ++i)
    {
        const Point3 p = curve->EvaluatePoint(d.min + (d.max - d.min) * i / 40);
        double nearest = 1e300;
        for (int j = 0; j < outline.size(); ++j)
        {
            const QPointF a = outline[j], b = outline[(j + 1) % outline.size()];
            const Point3 pa{a.x() * s, -a.y() * s, 0}, pb{b.x() * s, -b.y() * s, 0};
            const Point3 ab = pb - pa;
            const double t = std::clamp((p - pa).Dot(ab) / std::max(ab.LengthSq(), 1e-300), 0.0, 1.0);
            nearest = std::min(nearest, (pa + ab * t).DistanceTo(p));
        }
        EXPECT_LT(nearest, 1e-6) << i;
    }
}

TEST_F(TextTest, FacesAndSolidsHaveTheFilledAreaAndOIsOneFaceWithAHole)
{
    const QRawFont raw = RawFont();
    const double s = Scale(raw);
    for (const wchar_t* type : {L"surfaces", L"Solids"})
    {
        SCOPED_TRACE(std::string(type, type + std::wcslen(type)));
        CRefPtr<GeometryFactoryBase> factory = Text(L"o", type);
        factory->SetDoubleInput(7, 2);
        const GeometryFactoryBase::ObjectVector made = Calculate(factory);
        ASSERT_EQ(1u, made.size());
        const TopoDS_Shape shape = ToOcctShape(*static_cast<const BRep*>(made.front().Get())->GetIwBrep());
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
        const double filled = FilledArea(raw.pathForGlyph(raw.glyphIndexesForString("o").front())) * s * s;
        if (std::wstring(type) == L"surfaces")
        {
            size_t wires = 0;
            for (TopExp_Explorer it(shape, TopAbs_WIRE); it.More(); it.Next())
                ++wires;
            EXPECT_EQ(2u, wires);
            GProp_GProps props;
            BRepGProp::SurfaceProperties(shape, props, 1e-9);
            EXPECT_NEAR(filled, props.Mass(), 1e-6 * filled);
        }
        else
        {
            // A prism of the face: valid and closed, with the face at the bottom and again 2 higher, so its
            // volume is the face's area times 2. (OCCT's volume integration over the walls' creased B-spline
            // faces is off by up to 3e-3, so the caps are measured instead.)
            EXPECT_TRUE(static_cast<const BRep*>(made.front().Get())->IsSolid());
            std::vector<double> capHeights;
            for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
            {
                GProp_GProps face;
                BRepGProp::SurfaceProperties(it.Current(), face, 1e-9);
                if (std::abs(face.Mass() - filled) < 1e-6 * filled)
                    capHeights.push_back(face.CentreOfMass().Z());
            }
            ASSERT_EQ(2u, capHeights.size());
            EXPECT_NEAR(2, std::abs(capHeights[1] - capHeights[0]), 1e-12);
        }
    }
}

TEST_F(TextTest, AlignmentsAndThePreviewOfSolids)
{
    const BoundingBox left = Box(Calculate(Text(L"MM", L"curves")));
    for (const auto& [align, shift] : {std::pair{L"center", -0.5}, {L"RIGHT", -1.0}, {L"cetner", 0.0}})
    {
        CRefPtr<GeometryFactoryBase> factory = Text(L"MM", L"curves");
        factory->SetInput(10, QorVariant(align));
        const BoundingBox box = Box(Calculate(factory));
        const QRawFont raw = RawFont();
        const double pen = 2 * raw.advancesForGlyphIndexes(QVector<quint32>{raw.glyphIndexesForString("M").front()})
                                   .front()
                                   .x() *
                           Scale(raw);
        EXPECT_NEAR(left.min.x + shift * pen, box.min.x, 1e-6);
    }

    CRefPtr<GeometryFactoryBase> preview = Text(L"o", L"solids");
    preview->SetBoolInput(8, true);
    preview->SetDoubleInput(7, 2);
    const GeometryFactoryBase::ObjectVector shown = Calculate(preview);
    ASSERT_GT(shown.size(), 4u);
    for (const CRefPtr<GeomObjectBase>& object : shown)
        EXPECT_TRUE(CastToCurve(object.Get())) << "a preview makes curves only";
    EXPECT_NEAR(2, Box(shown).max.z, 1e-9);

    CRefPtr<GeometryFactoryBase> flat = Text(L"o", L"solids");
    flat->SetDoubleInput(6, 0);
    EXPECT_TRUE(Calculate(flat).empty());
    EXPECT_TRUE(Calculate(Text(L"", L"curves")).empty());
}

TEST_F(TextTest, TheCommandPlacesTheTypedTextAtThePickWithUndo)
{
    Options()[L"TextText"] = QorVariant(L"ab");
    Options()[L"TextHeight"] = QorVariant(5.0);
    RunCommand(L"Text", {Pick({10, 20, 0})});
    ASSERT_FALSE(CreatedFactories().empty());
    const std::vector<GeomObjectBase*> solids = ShownObjects();
    ASSERT_EQ(2u, solids.size());
    BoundingBox placed;
    for (GeomObjectBase* solid : solids)
    {
        EXPECT_TRUE(dynamic_cast<const BRep*>(solid) && static_cast<const BRep*>(solid)->IsSolid());
        if (BoundingBox box; solid->GetBoundingBox(box))
            placed.Union(box);
    }
    EXPECT_NEAR(10, placed.min.x, 1);
    EXPECT_NEAR(20, placed.min.y, 1);
    Undo();
    EXPECT_TRUE(ShownObjects().empty());
    Redo();
    EXPECT_EQ(2u, ShownObjects().size());
}

// On a first run there is no text yet: the command waits with its page, a point picked before any text is
// typed is not taken, and the text typed meanwhile is placed at the next pick.
TEST_F(TextTest, TextTypedWhileTheCommandWaitsIsPlacedAtTheNextPick)
{
    const Pick typeTheText([] { Options()[L"TextText"] = QorVariant(L"ab"); });
    RunCommand(L"Text", {Pick({10, 20, 0}), typeTheText});
    EXPECT_EQ(ScriptErrors(), std::vector<std::wstring>{});
    const std::vector<GeomObjectBase*> solids = ShownObjects();
    ASSERT_EQ(2u, solids.size());
    BoundingBox placed;
    for (GeomObjectBase* solid : solids)
        if (BoundingBox box; solid->GetBoundingBox(box))
            placed.Union(box);
    EXPECT_NEAR(0, placed.min.x, 1) << "at the pick after the text was typed";
    EXPECT_NEAR(0, placed.min.y, 1);
}
} // namespace
