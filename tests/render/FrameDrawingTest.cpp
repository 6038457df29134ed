// The frame of a viewport as a user sees it: solids shaded in their colours with their edges, curves, the
// wireframe and hidden-line rules, read back as pixels at places computed from the camera.

#include "FrameFixture.h"
#include "GridMesh.h"

#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBase.h"
#include "render/FrameSettings.h"
#include "render/FramePassLinks.h"
#include "render/FrameState.h"
#include "render/LightingModel.h"
#include "platform/renderer/Renderer.h"
#include "runtime/DisplayMesh.h"
#include "views/ViewSettings.h"

#include <cmath>
#include <map>
#include <string>

namespace
{
using P3 = BasePoint3D<double>;

// A face's largest front-facing display triangle: its centre and normal.
bool FrontTriangle(const Face& face, const View& view, P3& centre, P3& normal)
{
    const DisplayMeshList* meshes = face.GetMeshes().get();
    double best = 0;
    for (size_t m = 0; meshes && m < meshes->size(); ++m)
    {
        const DisplayMesh& mesh = (*meshes)[m];
        for (uint32_t t = 0; t < mesh.TriangleCount(); ++t)
        {
            P3 c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = {mesh.Corner(t, k).x, mesh.Corner(t, k).y, mesh.Corner(t, k).z};
            const P3 cross = (c[1] - c[0]).Cross(c[2] - c[0]);
            const double area = cross.Length();
            const P3 mid = (c[0] + c[1] + c[2]) * (1.0 / 3);
            const P3 n = cross.Normalized();
            const DisplayMeshVertex& v = mesh.Corner(t, 0);
            const P3 vertexNormal{v.nx, v.ny, v.nz};
            const P3 toEye = view.Perspective ? view.Camera - mid : view.NegDirectionAxis;
            if (area > best && vertexNormal.Dot(toEye) > 0.3 * toEye.Length())
            {
                best = area;
                centre = mid;
                normal = n.Dot(vertexNormal) < 0 ? -n : n;
            }
        }
    }
    return best > 0;
}

class FrameDrawingTest : public FrameTest
{
protected:
    // Lines 3 px wide: every pixel whose centre lies within 1 px of a line's axis shows its colour in full,
    // the rest of the rim is a blend.
    static constexpr float c_LineWidth = 3;

    void SetUp() override
    {
        FrameTest::SetUp();
        m_SavedSettings = GetFrameSettings();
        GetFrameSettings().lineWidth = c_LineWidth;
    }
    void TearDown() override
    {
        GetFrameSettings() = m_SavedSettings;
        FrameTest::TearDown();
    }

    void AddScene(const P3& offset)
    {
        BaseParamPlane<double> frame;
        frame.origin = offset;
        m_Box = CreateBox(frame, 4, 4, 4);
        frame.origin = offset + P3{2, 12, 2};
        m_Sphere = CreateSphere(frame, 2);
        const P3 controls[4] = {offset + P3{-2, -6, 0}, offset + P3{2, -9, 1}, offset + P3{6, -4, 0},
                                offset + P3{10, -8, 1}};
        m_Nurbs = CreateUniformCurve(controls, 4, 3);
        const P3 corners[3] = {offset + P3{8, 0, 0}, offset + P3{12, 0, 0}, offset + P3{12, 6, 0}};
        m_Polyline = CreatePolylineCurve(corners, 3);
        ASSERT_TRUE(m_Box && m_Sphere && m_Nurbs && m_Polyline);
        for (GeomObjectBase* object : std::initializer_list<GeomObjectBase*>{m_Box, m_Sphere, m_Nurbs, m_Polyline})
            m_Database->AddObject(object);
    }

    // Each front face of the box at its projected triangle centre shows its colour lit.
    void ExpectShadedFaces(const QImage& image, const View& view, int tolerance)
    {
        std::unique_ptr<LightingModel> model(CreateLightingModel());
        model->InitDirectShading(&view);
        int probed = 0;
        for (const BRep* brep : {m_Box, m_Sphere})
            for (const CRefPtr<Face>& face : brep->GetFaces())
            {
                P3 centre, normal;
                if (!FrontTriangle(*face, view, centre, normal))
                    continue;
                const QRgb want = Rgb(model->Shade(centre, normal, face->GetSurfaceColor()));
                const QPoint at = Pixel(view, centre);
                EXPECT_LE(ChannelDistance(image.pixel(at), want), tolerance)
                    << "face at " << at.x() << "," << at.y() << " shows " << std::hex << image.pixel(at) << " for "
                    << want;
                ++probed;
            }
        EXPECT_GE(probed, 3);
    }

    // Draws a frame; the indices and vertices its draw calls took.
    uint64_t DrawnElements(Viewport& viewport, bool fit = true)
    {
        const uint64_t before = bgfx::getStats()->drawnElements;
        Draw(viewport, fit);
        return bgfx::getStats()->drawnElements - before;
    }

    FrameSettings m_SavedSettings;
    BRep* m_Box = nullptr;
    BRep* m_Sphere = nullptr;
    Curve* m_Nurbs = nullptr;
    Curve* m_Polyline = nullptr;
};
} // namespace

TEST_F(FrameDrawingTest, SolidsAreShadedWithEdgesAndCurvesAtTheirProjectedPlaces)
{
    ASSERT_NO_FATAL_FAILURE(AddScene({0, 0, 0}));
    Viewport& viewport = Viewport3D();
    BasePoint3D<double> target;
    viewport.GetView().FitToGeometry(false, false, false, target, 20, nullptr, nullptr, nullptr);
    const View before = viewport.GetView();
    const QImage image = Draw(viewport, false);
    Save(image, "frame_shaded.png");

    // The camera is exactly as before the frame.
    const View& after = viewport.GetView();
    EXPECT_EQ(after.Camera, before.Camera);
    EXPECT_EQ(after.Scale, before.Scale);
    EXPECT_EQ(after.NearClip, before.NearClip);
    EXPECT_EQ(after.FarClip, before.FarClip);
    EXPECT_EQ(after.Revision, before.Revision);
    EXPECT_EQ(std::memcmp(after.ViewMatrixF, before.ViewMatrixF, sizeof(before.ViewMatrixF)), 0);

    ExpectShadedFaces(image, after, 6);
    EXPECT_EQ(image.pixel(2, 2), Rgb(GetViewSettings().backgroundColor));

    // Curves: the pixel of each point along them shows their wire colour.
    for (const Curve* curve : {m_Nurbs, m_Polyline})
    {
        const IwExtent1d domain = curve->GetDomain();
        for (double f : {0.2, 0.45, 0.7})
        {
            const P3 point = curve->EvaluatePoint(domain.GetMin() + f * domain.GetLength());
            EXPECT_LE(NearestNear(image, Pixel(after, point), Rgb(curve->GetWireColor()), 0), 2) << f;
        }
    }
    // The box's edges where a face beside them faces the eye. On the outline the face rises in front of the
    // biased line within a pixel of the edge, so only the outer half of the line is sure to show: a pixel
    // within 1 px of the axis on that side, which lies within 2 px of the edge's own pixel.
    int edges = 0;
    for (const CRefPtr<Curve>& edge : m_Box->GetEdgeCurves())
    {
        bool front = false;
        for (const Face* face : m_Box->GetAdjacentFaces(edge.Get()))
        {
            P3 centre, normal;
            front = front || FrontTriangle(*face, after, centre, normal);
        }
        if (!front)
            continue;
        const IwExtent1d domain = edge->GetDomain();
        const P3 mid = edge->EvaluatePoint(domain.GetMin() + 0.5 * domain.GetLength());
        EXPECT_LE(NearestNear(image, Pixel(after, mid), Rgb(edge->GetWireColor()), 2), 2);
        ++edges;
    }
    EXPECT_GE(edges, 6);
}

TEST_F(FrameDrawingTest, WireframeObjectsHaveNoFillAndShowTheirEdges)
{
    ASSERT_NO_FATAL_FAILURE(AddScene({0, 0, 0}));
    Viewport& viewport = Viewport3D();
    const QImage shaded = Draw(viewport);
    m_Box->SetDisplayMode(DisplayMode_Wireframe);
    m_Sphere->SetDisplayMode(DisplayMode_Wireframe);
    const QImage wire = Draw(viewport, false);
    Save(wire, "frame_wireframe.png");
    const View& view = viewport.GetView();
    const QRgb background = Rgb(GetViewSettings().backgroundColor);
    for (const CRefPtr<Face>& face : m_Box->GetFaces())
    {
        P3 centre, normal;
        if (FrontTriangle(*face, view, centre, normal))
            EXPECT_EQ(wire.pixel(Pixel(view, centre)), background);
    }
    // Every edge shows through in the hidden-line style, its dashes black at alpha 100 over the background; a
    // search 5 px around the middle spans more than the gap between two dashes.
    const FrameSettings& settings = GetFrameSettings();
    const double alpha = std::lround((255 - settings.hiddenLineOpacity) * 0.3 + settings.hiddenLineOpacity) / 255.0;
    const QRgb blended = qRgb(int(qRed(background) * (1 - alpha) + 0.5), int(qGreen(background) * (1 - alpha) + 0.5),
                              int(qBlue(background) * (1 - alpha) + 0.5));
    for (const CRefPtr<Curve>& edge : m_Box->GetEdgeCurves())
    {
        const IwExtent1d domain = edge->GetDomain();
        const P3 mid = edge->EvaluatePoint(domain.GetMin() + 0.5 * domain.GetLength());
        EXPECT_LE(NearestNear(wire, Pixel(view, mid), blended, 5), 2);
    }
}

TEST_F(FrameDrawingTest, HiddenLinePassesFollowTheSettings)
{
    // Two boxes of straight edges: every edge is one wide-line quad, in the visible pass and again in the
    // hidden one, so the indices a frame draws tell which edges the hidden pass took.
    BaseParamPlane<double> frame;
    m_Box = CreateBox(frame, 4, 4, 4);
    frame.origin = {20, 0, 0};
    BRep* other = CreateBox(frame, 2, 2, 2);
    ASSERT_TRUE(m_Box && other);
    m_Database->AddObject(m_Box);
    m_Database->AddObject(other);
    Viewport& viewport = Viewport3D();
    FrameSettings& settings = GetFrameSettings();
    const FrameSettings saved = settings;
    const uint64_t perEdge = 6;

    settings.showHiddenLines = false;
    const uint64_t none = DrawnElements(viewport);
    settings.showHiddenLines = true;
    const uint64_t all = DrawnElements(viewport);
    EXPECT_EQ(all - none, perEdge * (m_Box->GetEdgeCurves().size() + other->GetEdgeCurves().size()));

    // A selected edge is left to the selected-item passes; its B-rep's other edges are the only ones drawn
    // again where covered.
    settings.hiddenLinesSelectedOnly = true;
    other->GetEdgeCurves()[0]->SetSelected(true);
    const uint64_t selectedOnly = DrawnElements(viewport);
    EXPECT_TRUE(GetFrameState().anySelectedEdges);
    settings.showHiddenLines = false;
    const uint64_t selectedNone = DrawnElements(viewport);
    settings = saved;
    EXPECT_EQ(selectedOnly - selectedNone, perEdge * (other->GetEdgeCurves().size() - 1));
}

TEST_F(FrameDrawingTest, WithoutBRepsNoHiddenCurvesAndSelectedCurvesAreLeftToTheirPass)
{
    const P3 corners[2] = {{0, 0, 0}, {5, 5, 0}};
    Curve* curve = CreatePolylineCurve(corners, 2);
    m_Database->AddObject(curve);
    Curve* selected = CreateLineCurve({0, 5, 0}, {5, 0, 0});
    m_Database->AddObject(selected);
    selected->SetSelected(true);
    Viewport& viewport = Viewport3D();
    FrameSettings& settings = GetFrameSettings();
    const FrameSettings saved = settings;
    settings.showHiddenLines = false;
    const uint64_t without = DrawnElements(viewport);
    settings.showHiddenLines = true;
    const uint64_t with = DrawnElements(viewport);
    const QImage image = Picture();
    settings = saved;
    // Nothing is drawn again where covered, since nothing can cover a curve.
    EXPECT_EQ(with, without);
    EXPECT_TRUE(GetFrameState().anySelectedCurves);
    // The curve pass draws the unselected curve and leaves the selected one to the selected-item pass,
    // which draws it in the selected colour.
    const View& view = viewport.GetView();
    EXPECT_LE(NearestNear(image, Pixel(view, {1, 1, 0}), Rgb(curve->GetWireColor()), 0), 2);
    EXPECT_LE(NearestNear(image, Pixel(view, {1, 4, 0}), Rgb(GetFrameSettings().lineSelectedColor), 1), 2);
}

TEST_F(FrameDrawingTest, CoveredCurvesShowOnlyWithHiddenLines)
{
    BaseParamPlane<double> frame;
    m_Box = CreateBox(frame, 4, 4, 4);
    m_Database->AddObject(m_Box);
    // A line straight behind the box in the front view.
    Curve* behind = CreateLineCurve({-2, 10, 2}, {6, 10, 2});
    m_Database->AddObject(behind);
    Viewport& front = *m_Panel->GetFrontViewport();
    FrameSettings& settings = GetFrameSettings();
    const FrameSettings saved = settings;
    settings.showHiddenLines = false;
    const QImage without = Draw(front);
    settings.showHiddenLines = true;
    const QImage with = Draw(front, false);
    Save(with, "frame_hidden.png");
    settings = saved;
    const QPoint covered = Pixel(front.GetView(), {2, 10, 2});
    // Where the box covers the line: the face alone, then the face with the dashed hidden line blended over
    // it (looked for across more than the gap between two dashes).
    EXPECT_GT(NearestNear(without, covered, Rgb(behind->GetWireColor()), 0), 20);
    int change = 0;
    for (int dx = -5; dx <= 5; ++dx)
        change = std::max(change, ChannelDistance(with.pixel(covered + QPoint(dx, 0)), without.pixel(covered + QPoint(dx, 0))));
    EXPECT_GT(change, 5);
    // Outside the box the line is drawn either way.
    const QPoint open = Pixel(front.GetView(), {5.5, 10, 2});
    EXPECT_LE(NearestNear(without, open, Rgb(behind->GetWireColor()), 0), 2);
}

// Light maps and the other renderer resources are made again after a restart: the picture is the same.
TEST_F(FrameDrawingTest, ARendererRestartDrawsTheSamePicture)
{
    ASSERT_NO_FATAL_FAILURE(AddScene({0, 0, 0}));
    const QImage before = Draw(Viewport3D());
    m_Target.reset();
    ShutdownBGFX();
    InitializeBGFX();
    ASSERT_TRUE(IsBGFXInitialized());
    m_Target = std::make_unique<FrameBuffer>(QSize(c_Width, c_Height));
    const QImage after = Draw(Viewport3D(), false);
    // Where line rims overlap, the blends round in whatever order the display workers finish.
    EXPECT_LE(Compare(before, after).first, 2);
}

TEST_F(FrameDrawingTest, ControlPolygonsJoinConsecutivePointsAndCloseClosedCurves)
{
    const P3 controls[5] = {{0, 0, 0}, {2, 3, 0}, {4, 0, 0}, {6, 3, 0}, {8, 0, 0}};
    Curve* open = CreateUniformCurve(controls, 5, 3);
    Curve* closed = CreateClosedUniformCurve(controls, 4, 3);
    ASSERT_TRUE(open && closed);
    m_Database->AddObject(open);
    m_Database->AddObject(closed);
    open->SetShowPoints(true);
    closed->SetShowPoints(true);
    const size_t openPoints = open->GetEditPoints().size(), closedPoints = closed->GetEditPoints().size();
    Viewport& viewport = Viewport3D();
    // Every segment is one wide-line quad of six indices, whichever sweep draws it.
    const uint64_t withPoints = DrawnElements(viewport);
    const QImage plain = Picture();
    open->SetShowPoints(false);
    closed->SetShowPoints(false);
    // The same view: curves are flattened to pixels, so a refit would change their own segments.
    const uint64_t withoutPoints = DrawnElements(viewport, false);
    // The points' pictures are one quad each too: an unselected edit point twice (faint where surfaces
    // cover it, then in front), a selected one once.
    const size_t pictures = 2 * (openPoints + closedPoints);
    EXPECT_EQ(withPoints - withoutPoints, 6 * ((openPoints - 1) + closedPoints + pictures));

    // A selected point moves its two segments to the selected sweep: the selected colour, drawn in front.
    open->SetShowPoints(true);
    closed->SetShowPoints(true);
    open->GetEditPointsForSelection()->at(2).flags |= EditPoint::Selected;
    EXPECT_EQ(DrawnElements(viewport, false), withPoints - 6);
    const QImage selected = Picture();
    Save(selected, "frame_control_polygon.png");
    const QRgb colour = Rgb(GetFrameSettings().lineSelectedColor);
    const View& view = viewport.GetView();
    for (const P3& mid : {(controls[1] + controls[2]) * 0.5, (controls[2] + controls[3]) * 0.5})
    {
        const QPoint at = Pixel(view, mid);
        EXPECT_GT(NearestNear(plain, at, colour, 3), 60);
        // Passes after the annotations' draw lines with a crisper coverage, so a thin line's best pixel
        // is a little paler.
        EXPECT_LE(NearestNear(selected, at, colour, 3), 30);
    }
}

// A construction line runs across the whole view past its two points, in the snap-line width, colour and
// long dashes, over everything.
TEST_F(FrameDrawingTest, ConstructionLinesCrossTheViewInTheSnapLineStyle)
{
    BaseParamPlane<double> frame;
    m_Box = CreateBox(frame, 4, 4, 4);
    ASSERT_NE(m_Box, nullptr);
    m_Database->AddObject(m_Box);
    CRefPtr<ConstructionLine> line = CreateConstructionLine({{1, 2, -10}, {2, 2, -10}}, false);
    m_Database->AddObject(line);
    FrameSettings& settings = GetFrameSettings();
    settings.straightSnapLineWidth = c_LineWidth;
    settings.straightSnapLineColor = 0xFF0000FF;
    Viewport& top = *m_Panel->GetTopViewport();
    const QImage image = Draw(top);
    Save(image, "frame_construction_line.png");
    const View& view = top.GetView();
    const QRgb blue = Rgb(settings.straightSnapLineColor);
    for (double x : {-0.5, 1.5, 3.5})
    {
        const QPoint at = Pixel(view, {x, 2, -10});
        // A dash lies within 5 px along the line; 4 px beside it is past its rim.
        EXPECT_LE(NearestNear(image, at, blue, 5), 2) << x;
        EXPECT_GT(ChannelDistance(image.pixel(at + QPoint(0, 4)), blue), 100) << x;
        EXPECT_GT(ChannelDistance(image.pixel(at - QPoint(0, 4)), blue), 100) << x;
    }
    // Along its axis the dashes leave gaps: a period is 26 px at this width.
    const QPoint middle = Pixel(view, {2, 2, -10});
    int gaps = 0;
    for (int dx = 0; dx < 26; ++dx)
        gaps += ChannelDistance(image.pixel(middle + QPoint(dx, 0)), blue) > 100;
    EXPECT_GE(gaps, 3);
}

// A mesh object's edges darken its shading along each edge, and only while it shows them.
TEST_F(FrameDrawingTest, MeshObjectsShowTheirEdgesOverTheirShading)
{
    MeshObject* grid = GridMeshObject(5, {0, 0, 0}, 8);
    m_Database->AddObject(grid);
    Viewport& viewport = Viewport3D();
    const QImage shown = Draw(viewport);
    Save(shown, "frame_mesh_edges.png");
    const View& view = viewport.GetView();
    const Mesh& mesh = grid->GetMesh();
    // Interior edges against the centres of the quads beside them (cells of 2 × 2).
    const auto darkestNear = [](const QImage& image, QPoint place)
    {
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                darkest = std::min(darkest, qGreen(image.pixel(place + QPoint(dx, dy))));
        return darkest;
    };
    const auto probe = [&](const QImage& image, bool edgesShown)
    {
        int probes = 0;
        for (const MeshObjectEdge& edge : grid->GetEdges())
        {
            const P3 a = mesh.positions[edge.e0], b = mesh.positions[edge.e1];
            const P3 mid = (a + b) * 0.5;
            if (mid.x <= 0 || mid.x >= 8 || mid.y <= 0 || mid.y >= 8)
                continue;
            // The quad centre 1 unit to the side of the edge.
            const P3 side = a.x == b.x ? P3{mid.x - 1, mid.y, 0} : P3{mid.x, mid.y - 1, 0};
            const int face = qGreen(image.pixel(Pixel(view, side)));
            const int line = darkestNear(image, Pixel(view, mid));
            if (edgesShown)
                EXPECT_LT(line, face - 30) << mid.x << ", " << mid.y;
            else
                EXPECT_GE(line, face - 6) << mid.x << ", " << mid.y;
            ++probes;
        }
        EXPECT_EQ(probes, 24);
    };
    probe(shown, true);
    grid->showEdges = false;
    const QImage hidden = Draw(viewport, false);
    probe(hidden, false);
}

// The selected-item pass draws nothing while nothing is selected or under the cursor; selected edges show
// in the selection colour over the shaded box, and a curve under a selecting cursor gets a halo in that
// colour beside its own line.
TEST_F(FrameDrawingTest, SelectedEdgesAndSelectionTransitionsDrawOverTheModel)
{
    AddScene({0, 0, 0});
    Viewport& viewport = Viewport3D();
    FramePassLinks& links = GetFramePassLinks();
    const auto selectedPass = links.drawSelectedCurvesAndEdges;
    ASSERT_NE(selectedPass, nullptr);
    const uint64_t with = DrawnElements(viewport);
    links.drawSelectedCurvesAndEdges = nullptr;
    const uint64_t without = DrawnElements(viewport, false);
    links.drawSelectedCurvesAndEdges = selectedPass;
    EXPECT_EQ(with, without);

    const QRgb selected = Rgb(GetFrameSettings().lineSelectedColor);
    const View& view = viewport.GetView();
    for (const CRefPtr<Curve>& edge : m_Box->GetEdgeCurves())
        edge->SetFlagBits(ObjectFlags::Selected, true);
    QImage image = Draw(viewport, false);
    Save(image, "frame_selected_edges.png");
    EXPECT_TRUE(GetFrameState().anySelectedEdges);
    int shown = 0;
    for (const CRefPtr<Curve>& edge : m_Box->GetEdgeCurves())
    {
        const P3 mid = (edge->GetStartPoint() + edge->GetEndPoint()) * 0.5;
        shown += NearestNear(image, Pixel(view, mid), selected, 1) <= 2;
    }
    EXPECT_EQ(shown, int(m_Box->GetEdgeCurves().size()));
    for (const CRefPtr<Curve>& edge : m_Box->GetEdgeCurves())
        edge->SetFlagBits(ObjectFlags::Selected, false);

    // The polyline's first side, from (8, 0, 0) to (12, 0, 0), under the cursor.
    m_Polyline->SetFlagBits(ObjectFlags::SelectionTransition, true);
    image = Draw(viewport, false);
    Save(image, "frame_transition_halo.png");
    const QPoint mid = Pixel(view, {10, 0, 0});
    EXPECT_LE(NearestNear(image, mid, Rgb(m_Polyline->GetWireColor()), 0), 2);
    const QPoint a = Pixel(view, {8, 0, 0}), b = Pixel(view, {12, 0, 0});
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPoint side(int(std::lround(-(b.y() - a.y()) / length * 3)), int(std::lround((b.x() - a.x()) / length * 3)));
    EXPECT_LE(std::min(NearestNear(image, mid + side, selected, 1), NearestNear(image, mid - side, selected, 1)), 40);
    m_Polyline->SetFlagBits(ObjectFlags::SelectionTransition, false);
    EXPECT_GT(NearestNear(Draw(viewport, false), mid + side, selected, 1), 60);
}
