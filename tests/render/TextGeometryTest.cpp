// Text shown as glyph geometry: each glyph's filled outline against the toolkit's own fill of the glyph
// path (holes included), the glyphs placed on a plane and drawn, read back as pixels and compared with the
// toolkit's raster engine, and the frame's transform slots that the queued outlines take.

#include "OffscreenTarget.h"
#include "TextFixture.h"

#include "objects/CurveSegment.h"
#include "platform/kernel/IwBase.h"
#include "render/GlyphGeometry.h"
#include "render/QueuedDrawing.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "render/TextGeometry.h"
#include "render/TextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;
using Plane = BaseParamPlane<double>;

class TextGeometryTest : public TextFixture
{
};

bool InsideTriangle(const QPointF& p, const DisplayMeshVertex& a, const DisplayMeshVertex& b,
                    const DisplayMeshVertex& c)
{
    const auto side = [&](const DisplayMeshVertex& u, const DisplayMeshVertex& v)
    { return (v.x - u.x) * (p.y() - u.y) - (v.y - u.y) * (p.x() - u.x); };
    const double d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

bool InsideMeshes(const QPointF& p, const DisplayMeshList& meshes)
{
    for (const DisplayMesh& mesh : meshes)
        for (uint32_t t = 0; t < mesh.TriangleCount(); ++t)
            if (InsideTriangle(p, mesh.Corner(t, 0), mesh.Corner(t, 1), mesh.Corner(t, 2)))
                return true;
    return false;
}

uint32_t GlyphOf(FontTexture& texture, char16_t character)
{
    const QVector<quint32> glyphs = texture.rawFont.glyphIndexesForString(QString(QChar(character)));
    return glyphs.isEmpty() ? 0 : glyphs.front();
}
} // namespace

// The meshes cover what the glyph path fills (its fill rule decides the holes) within the sampling's edge
// pixels, the outline has one polyline per contour, and the box holds the path.
TEST_F(TextGeometryTest, GlyphMeshesFillTheOutlineWithItsHoles)
{
    FontTexture& texture = *GetUIFontTexture();
    const struct
    {
        char16_t character;
        size_t contours;
    } cases[] = {{u'I', 1}, {u'O', 2}, {u'B', 3}, {u'g', 2}, {u'%', 5}, {u'8', 3}};
    for (const auto& c : cases)
    {
        const std::string name(1, char(c.character));
        const uint32_t glyph = GlyphOf(texture, c.character);
        const GlyphMeshGeometryCacheEntry& entry = texture.GetGlyphGeometry(glyph);
        ASSERT_FALSE(entry.meshes.empty()) << name;
        EXPECT_EQ(entry.contours.size(), c.contours) << name;
        EXPECT_EQ(entry.outlineCounts.size(), c.contours) << name;
        uint64_t points = 0;
        for (const uint64_t count : entry.outlineCounts)
            points += count;
        EXPECT_EQ(points, entry.outlinePoints.size()) << name;

        const QPainterPath path = texture.rawFont.pathForGlyph(glyph);
        const QRectF box = path.boundingRect();
        ASSERT_TRUE(entry.bounds.valid) << name;
        EXPECT_NEAR(entry.bounds.min.x, box.left(), 0.05) << name;
        EXPECT_NEAR(entry.bounds.max.x, box.right(), 0.05) << name;
        EXPECT_NEAR(entry.bounds.min.y, box.top(), 0.05) << name;
        EXPECT_NEAR(entry.bounds.max.y, box.bottom(), 0.05) << name;

        // Samples 1/8 pixel apart: those the two disagree on lie within a hair of the outline.
        int inked = 0, disagree = 0;
        for (double y = box.top(); y <= box.bottom(); y += 0.125)
            for (double x = box.left(); x <= box.right(); x += 0.125)
            {
                const QPointF p(x + 1e-3, y + 1e-3);
                const bool filled = path.contains(p);
                inked += filled;
                disagree += filled != InsideMeshes(p, entry.meshes);
            }
        EXPECT_LT(disagree, inked / 50) << name << ": " << disagree << " of " << inked;
    }
    // The same entry again, and glyphs beyond the direct table through the map.
    EXPECT_EQ(&texture.GetGlyphGeometry(GlyphOf(texture, u'O')), &texture.GetGlyphGeometry(GlyphOf(texture, u'O')));
    GlyphMeshGeometryCacheEntry& far = texture.GetGlyphGeometry(70000);
    EXPECT_EQ(&far, &texture.GetGlyphGeometry(70000));
    EXPECT_TRUE(far.meshes.empty());
    EXPECT_EQ(texture.geometries.count(70000), 1u);
    EXPECT_FALSE(texture.GetGlyphGeometry(GlyphOf(texture, u' ')).bounds.valid);
}

// Filled glyphs on a plane land where the toolkit's painter puts the same text, from the front and,
// turned, from behind.
TEST_F(TextGeometryTest, FilledTextOnAPlaneMatchesTheRasterEngine)
{
    OffscreenTarget target(256);
    const View view = target.PixelView();
    TextLayout layout;
    RenderTextLayout(TextRender_Geometry, TextAlign_Left, L"Plane text", layout);
    // The text box's top left at screen (28, 78): world (-100, 50) in the one-unit-a-pixel Top view.
    const Plane plane({-100, 50, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1});
    QImage reference(target.Size(), target.Size(), QImage::Format_RGB32);
    reference.fill(Qt::black);
    {
        QPainter painter(&reference);
        painter.setFont(PainterFont());
        painter.setPen(Qt::white);
        painter.drawText(QPointF(28, 78 + QFontMetricsF(PainterFont()).ascent()), QStringLiteral("Plane text"));
    }
    const std::vector<uint32_t> pixels = target.Frame(
        view, 0x000000FF, GetDisplayMeshSolidColorProgram(),
        [] { SolidColorDisplayMeshRenderBatch::SetRenderState(false, false, true); },
        [&]
        {
            SolidColorDisplayMeshRenderBatch batch;
            RenderTextGeometry(GetUIFontTexture(), layout, plane, 0, 0, 1, view, 0xFFFFFFFF, batch, nullptr);
        });
    const QImage drawn = TargetImage(pixels, target.Size());
    if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
    {
        drawn.save(QString::fromLocal8Bit(dir) + "/text_geometry.png");
        reference.save(QString::fromLocal8Bit(dir) + "/text_geometry_ref.png");
    }
    // Filled glyphs have hard edges where the painter's are soft: their pixels over half inked are compared.
    // The two agree best unmoved, and then share most of their ink; a glyph missing or moved loses it.
    const auto inked = [](const QImage& image, int x, int y)
    { return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qRed(image.pixel(x, y)) > 127; };
    const auto overlap = [&](int dx, int dy, int& both, int& either)
    {
        both = either = 0;
        for (int y = 60; y < 110; ++y)
            for (int x = 0; x < target.Size(); ++x)
            {
                const bool a = inked(drawn, x + dx, y + dy), b = inked(reference, x, y);
                both += a && b;
                either += a || b;
            }
    };
    int bestBoth = -1, bestX = 0, bestY = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (int both = 0, either = 0; (overlap(dx, dy, both, either), both > bestBoth))
                bestBoth = both, bestX = dx, bestY = dy;
    EXPECT_EQ(bestX, 0);
    EXPECT_EQ(bestY, 0);
    int both = 0, either = 0;
    overlap(0, 0, both, either);
    ASSERT_GT(either, 100);
    EXPECT_GT(double(both) / either, 0.8) << both << " of " << either;
}

// Every occurrence counted for the frame has a slot; a text whose glyph runs out of slots stops there, the
// glyphs before it keep theirs; each pass starts again from the first slot.
TEST_F(TextGeometryTest, QueuedOutlinesTakeTheFramesTransformSlots)
{
    FontTexture* texture = GetUIFontTexture();
    const Plane plane({10, 20, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1});
    const View view;
    // Outlines are queued within a curve pass: here one of the test's own view, emptied at the end, since the
    // queue would otherwise hold whatever view an earlier pass in this process left.
    InitCurveRender(&view, 0.25, 1, LineTextureCoordinates());
    const auto layoutOf = [&](const wchar_t* text)
    {
        auto layout = std::make_unique<TextLayout>();
        RenderTextLayout(texture, TextRender_Geometry, TextAlign_Left, text, *layout);
        return layout;
    };
    GlyphMeshGeometryCacheEntry& a = texture->GetGlyphGeometry(GlyphOf(*texture, u'A'));
    GlyphMeshGeometryCacheEntry& b = texture->GetGlyphGeometry(GlyphOf(*texture, u'B'));

    PreInitGeometryGlyphXForm();
    CountGeometryGlyphs(texture, *layoutOf(L"ABA"));
    InitGeometryGlyphXForm();
    EXPECT_EQ(a.transforms.size(), 2u);
    EXPECT_EQ(b.transforms.size(), 1u);
    const auto aba = layoutOf(L"ABA");
    QueueTextGeometryOutlines(texture, *aba, plane, 0, 0, 2, view, 0xFFFFFFFF, 1, nullptr);
    EXPECT_EQ(a.nextTransform, 2u);
    EXPECT_EQ(b.nextTransform, 1u);
    // The first A sits at the text's origin, scaled by 2 onto the plane (y down the lines is -y).
    const QPointF first = aba->lines()[0].layout->glyphRuns()[0].positions()[0];
    EXPECT_EQ(a.transforms[0].TransformNoW(P3{0, 0, 0}), (P3{10 + first.x() * 2, 20 - first.y() * 2, 0}));
    EXPECT_EQ(a.transforms[0].TransformVector(P3{1, 1, 0}), (P3{2, -2, 0}));

    // A later text in the same pass finds the slots used up and queues nothing.
    QueueTextGeometryOutlines(texture, *layoutOf(L"BA"), plane, 0, 0, 2, view, 0xFFFFFFFF, 1, nullptr);
    EXPECT_EQ(b.nextTransform, 1u);
    EXPECT_EQ(a.nextTransform, 2u);

    // The next pass reuses the slots; "AAB" with one A counted stops at the second A: B keeps its slot free.
    PreInitGeometryGlyphXForm();
    CountGeometryGlyphs(texture, *layoutOf(L"AB"));
    InitGeometryGlyphXForm();
    QueueTextGeometryOutlines(texture, *layoutOf(L"AAB"), plane, 0, 0, 1, view, 0xFFFFFFFF, 1, nullptr);
    EXPECT_EQ(a.nextTransform, 1u);
    EXPECT_EQ(b.nextTransform, 0u);
    ResetGeometryGlyphXForm();
    EXPECT_EQ(a.nextTransform, 0u);

    std::vector<TextGeometryGlyph> records;
    ExtractTextGeometry(texture, *layoutOf(L"A B"), plane, 0, 0, 1, view, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].entry, &a);
    EXPECT_EQ(records[1].entry, &b);
    EXPECT_FALSE(records[1].pageText);
    EXPECT_GT(records[1].placement.m[3][0], records[0].placement.m[3][0]);
    ResetCurveData();
}

namespace
{
// Three quarters of a page point a screen pixel.
class PageAt72Points : public TextPageExport
{
public:
    double PixelsToPoints(double pixels) const override { return pixels * 0.75; }
};

double PolygonArea(const BasePoint3D<double>* points, size_t count)
{
    double twice = 0;
    for (size_t i = 0; i + 1 < count; ++i)
        twice += points[i].x * points[i + 1].y - points[i + 1].x * points[i].y;
    return std::abs(twice) / 2;
}
} // namespace

// Screen text for the drawing export lies flat on the page, y up; each contour becomes a closed page polyline
// that encloses what the contour does; a perspective export keeps only what its screen shows.
TEST_F(TextGeometryTest, PageRecordsAndTheirContoursAsPagePolylines)
{
    FontTexture* texture = GetUIFontTexture();
    TextLayout layout;
    RenderTextLayout(texture, TextRender_Geometry, TextAlign_Left, L"O", layout);
    std::vector<TextGeometryGlyph> records;
    const View view;
    ExtractTextGeometry(texture, layout, QRectF(100, 500, 50, 20), view, PageAt72Points(), records);
    ASSERT_EQ(records.size(), 1u);
    const TextGeometryGlyph& o = records.front();
    EXPECT_TRUE(o.pageText);
    ASSERT_EQ(o.contours->size(), 2u);

    View parallel;
    parallel.SetToDefaultView(c_WorldPlane, View_Top, true, true);
    parallel.SetScreenSize(200, 200);
    GlyphContourExport flat;
    flat.view = &parallel;
    Buffer<BasePoint3D<double>> outline;
    LinearizeGlyphContour(o, 0, flat, outline);
    ASSERT_GT(outline.size(), 8u);
    EXPECT_LT((outline[0] - outline[outline.size() - 1]).Length(), 1e-9) << "closed";
    // The same contour sampled finely and mapped the same way.
    std::vector<BasePoint3D<double>> fine;
    const Curve& contour = *(*o.contours)[0];
    for (size_t s = 0; s < contour.GetSegmentCount(); ++s)
    {
        const CurveSegment& segment = *contour.GetSegment(s);
        const IwExtent1d domain = segment.GetDomain();
        for (int k = 0; k < 400; ++k)
        {
            const BasePoint3D<double> point = segment.EvaluatePoint(domain.min + (domain.max - domain.min) * k / 400);
            fine.push_back(o.pageTransform.TransformNoW(point));
        }
    }
    fine.push_back(fine.front());
    const double area = PolygonArea(fine.data(), fine.size());
    EXPECT_NEAR(PolygonArea(outline.data(), outline.size()), area, 0.01 * area);
    for (const BasePoint3D<double>& p : outline)
    {
        EXPECT_GE(p.x, 100 + o.bounds->min.x * 0.75 - 0.2);
        EXPECT_LE(p.y, 500 - o.bounds->min.y * 0.75 + 0.2) << "page y points up";
    }
    LinearizeGlyphContour(o, 2, flat, outline);
    EXPECT_TRUE(outline.empty());

    // In perspective, a screen that ends across the glyph cuts its outline there.
    View perspective = parallel;
    perspective.SwitchToPerspective();
    perspective.SetScreenSize(104, 600);
    GlyphContourExport cut;
    cut.view = &perspective;
    LinearizeGlyphContour(o, 0, cut, outline);
    ASSERT_FALSE(outline.empty());
    for (const BasePoint3D<double>& p : outline)
        EXPECT_LE(p.x, 104 + 1e-9);
}
