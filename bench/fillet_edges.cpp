// links: qor_lib
// The kernel's fillet driver (the B-rep converted to OCCT, BRepFilletAPI_MakeFillet, the result checked and
// brought back into records with its attributes) against BRepFilletAPI_MakeFillet alone on the same
// edges and radii: every edge of a plate with 94 holes (100 faces), a radius law on one edge of each of
// 20 boxes, the edges of one face of shared models, every edge of a box with rounded corners (OCCT's
// circular rounds and corner patches against our G1 blends with their corners filled between them), and
// rounds meeting in mitres (our blends cut through each other there), and a round all the way round a rim.
// The rows ToOcctShare and FromOcctShare time the conversions on their own: the most a Kernel row may spend
// beyond its Peer row. PeerConverted runs OCCT's fillet alone on the shape as the driver hands it to OCCT.
#include "factories/surfaces/FilletBlendSections.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwFilletDefinitions.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace
{
IwContext& Context()
{
    static IwContext context(nullptr, 1000, 200, 200, 200);
    return context;
}

// A 47 x 4 plate with two rows of 47 holes: 6 + 94 faces.
TopoDS_Shape PlateWith94Holes()
{
    BRep_Builder builder;
    TopoDS_Compound pins;
    builder.MakeCompound(pins);
    for (int i = 0; i < 47; ++i)
        for (int j = 0; j < 2; ++j)
            builder.Add(pins,
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.5 + i, 1 + 2 * j, -1), gp::DZ()), 0.3, 4).Shape());
    return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(47, 4, 1).Shape(), pins).Shape();
}

TopoDS_Shape TwentyBoxes()
{
    BRep_Builder builder;
    TopoDS_Compound boxes;
    builder.MakeCompound(boxes);
    for (int i = 0; i < 20; ++i)
        builder.Add(boxes, BRepPrimAPI_MakeBox(gp_Pnt(20.0 * i, 0, 0), 10, 8, 6).Shape());
    return boxes;
}

std::vector<TopoDS_Edge> EdgesOf(const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, TopAbs_EDGE, all);
    std::vector<TopoDS_Edge> edges;
    for (int i = 1; i <= all.Extent(); ++i)
        if (!BRep_Tool::Degenerated(TopoDS::Edge(all(i))))
            edges.push_back(TopoDS::Edge(all(i)));
    return edges;
}

// The vertical edge at each box's origin corner.
std::vector<TopoDS_Edge> OneEdgeEach(const TopoDS_Shape& boxes)
{
    std::vector<TopoDS_Edge> edges;
    for (const TopoDS_Edge& edge : EdgesOf(boxes))
    {
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        if (a.Y() == 0 && b.Y() == 0 && a.X() == b.X() && static_cast<int>(a.X()) % 20 == 0)
            edges.push_back(edge);
    }
    return edges;
}

// The edges of the first face of the first solid of a shared model, and a tenth of the shortest as radius.
struct ModelCase
{
    TopoDS_Shape shape;
    std::vector<TopoDS_Edge> edges;
};

ModelCase Model(const char* file)
{
    const std::filesystem::path path = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "models" / file;
    TopoDS_Shape shape;
    BRep_Builder builder;
    if (!std::filesystem::exists(path) || !BRepTools::Read(shape, path.c_str(), builder))
        return {};
    TopExp_Explorer solid(shape, TopAbs_SOLID);
    if (!solid.More())
        return {};
    ModelCase model{solid.Current(), {}};
    TopExp_Explorer face(model.shape, TopAbs_FACE);
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(face.Current(), TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
        if (!BRep_Tool::Degenerated(TopoDS::Edge(edges(i))))
            model.edges.push_back(TopoDS::Edge(edges(i)));
    return model;
}

// A radius law sampled as the driver samples it: 25 pairs from 1 at the start to 1.5 in the middle and back.
double LawRadius(double u)
{
    const double l = u < 0.5 ? u / 0.5 : (1 - u) / 0.5;
    return 1 + 0.5 * (3 * l * l - 2 * l * l * l);
}

void Peer(benchmark::State& state, const TopoDS_Shape& shape, const std::vector<TopoDS_Edge>& edges, double radius,
          bool law)
{
    if (edges.empty())
        return state.SkipWithError("needs the shared test data");
    for (auto _ : state)
    {
        BRepFilletAPI_MakeFillet fillet(shape);
        for (const TopoDS_Edge& edge : edges)
        {
            if (!law)
            {
                fillet.Add(radius, edge);
                continue;
            }
            TColgp_Array1OfPnt2d table(1, 25);
            for (int k = 0; k < 25; ++k)
                table.SetValue(k + 1, gp_Pnt2d(k / 24.0, LawRadius(k / 24.0)));
            fillet.Add(table, edge);
        }
        fillet.Build();
        if (!fillet.IsDone())
            return state.SkipWithError("OCCT cannot fillet these edges");
        benchmark::DoNotOptimize(fillet.Shape());
    }
}

class Stations : public IwFilletLaw
{
public:
    using IwFilletLaw::IwFilletLaw;
    IwStatus Evaluate(double t, const IwExtent1d& interval, bool reversed, double out[3]) const override
    {
        out[0] = LawRadius(IwFilletLawParameter(t, interval, reversed));
        out[1] = out[2] = 0;
        return IW_SUCCESS;
    }
};

// How the driver finishes each run's rounds: as they are, or as blends of a continuity (1 to 3); the
// B-rep's tolerance (a model's 0.001 where the blends' corner fills are checked against it); and the threads
// the corner fills may spread over.
struct Finish
{
    bool straightCorners = false;
    int blendContinuity = 0;
    double tolerance = 1e-6;
    int threads = 1;
};

void Kernel(benchmark::State& state, const TopoDS_Shape& shape, const std::vector<TopoDS_Edge>& edges, double radius,
            bool law, Finish finish = {})
{
    if (edges.empty())
        return state.SkipWithError("needs the shared test data");
    IwShapeMap map;
    const std::unique_ptr<IwBrep> source(FromOcctShape(Context(), shape, finish.tolerance, &map));
    // A solid as a document holds it: checked when it came in, and so converted once already.
    if (source->CheckTopology() != IW_SUCCESS)
        return state.SkipWithError("the solid is not valid");
    std::vector<std::size_t> indices;
    IwTArray<IwEdge*> all;
    source->GetEdges(all);
    for (const TopoDS_Edge& edge : edges)
        for (std::size_t i = 0; i < all.GetSize(); ++i)
            if (map.Find(edge) == all[i])
                indices.push_back(i);
    Stations stations(Context());
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<IwBrep> brep(source->Copy(Context()));
        IwTArray<IwEdge*> copied;
        brep->GetEdges(copied);
        IwFilletExecutive driver(Context(), *brep, 0);
        for (std::size_t index : indices)
        {
            IwTArray<IwEdgeuse*> uses;
            copied[index]->GetEdgeuses(uses);
            driver.LoadFilletSolver(
                law ? static_cast<IwFilletSolver*>(
                          new IwVariableRadiusFS(Context(), 1e-6, 0.5, 0.03, 0, uses[0], &stations, 0))
                    : new IwConstantRadiusFS(Context(), 1e-6, 0.5, 0.03, radius, uses[0], std::nullopt));
        }
        state.ResumeTiming();
        if (driver.CreateFilletCorners() != IW_SUCCESS)
            return state.SkipWithError("the driver failed");
        for (IwFilletCorner& corner : driver.GetCorners())
            corner.straight = finish.straightCorners;
        if (finish.blendContinuity > 0)
            driver.SetRoundFinisher([continuity = finish.blendContinuity](IwBrep& run, const IwFilletRounds& made)
                                    { return ReplaceRoundsByBlends(&run, made.rounds, made.corners, continuity, 1.0, run.GetTolerance()); },
                                    finish.blendContinuity >= 2);
        IwSetThreadParallelism(finish.threads);
        const IwStatus status = driver.DoFilleting();
        IwSetThreadParallelism(1);
        if (status != IW_SUCCESS)
            return state.SkipWithError("the driver failed");
        benchmark::DoNotOptimize(brep.get());
    }
}

// OCCT's fillet alone on the shape as the driver hands it over (the records converted back to OCCT): what the
// conversion's shape costs OCCT's own run, apart from the driver's work around it.
void PeerConverted(benchmark::State& state, const TopoDS_Shape& shape, const std::vector<TopoDS_Edge>& edges,
                   double radius)
{
    if (edges.empty())
        return state.SkipWithError("needs the shared test data");
    IwShapeMap records;
    const std::unique_ptr<IwBrep> source(FromOcctShape(Context(), shape, 1e-6, &records));
    IwShapeMap handed;
    const TopoDS_Shape converted = ToOcctShape(*source, &handed);
    std::vector<TopoDS_Edge> same;
    for (const TopoDS_Edge& edge : edges)
        same.push_back(TopoDS::Edge(handed.FindShape(records.Find(edge))));
    Peer(state, converted, same, radius, false);
}

// The conversion a row may spend beyond OCCT's fillet alone: the input's records to an OCCT shape (ToOcctShare)
// and OCCT's result back into records (FromOcctShare), each timed on its own.
void ToOcctShare(benchmark::State& state, const TopoDS_Shape& shape, double tolerance)
{
    const std::unique_ptr<IwBrep> source(FromOcctShape(Context(), shape, tolerance));
    for (auto _ : state)
        benchmark::DoNotOptimize(ToOcctShape(*source));
}

void FromOcctShare(benchmark::State& state, const TopoDS_Shape& shape, const std::vector<TopoDS_Edge>& edges,
                   double radius, double tolerance)
{
    if (edges.empty())
        return state.SkipWithError("needs the shared test data");
    BRepFilletAPI_MakeFillet fillet(shape);
    for (const TopoDS_Edge& edge : edges)
        fillet.Add(radius, edge);
    fillet.Build();
    if (!fillet.IsDone())
        return state.SkipWithError("OCCT cannot fillet these edges");
    const TopoDS_Shape result = fillet.Shape();
    for (auto _ : state)
    {
        IwShapeMap map;
        const std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), result, tolerance, &map));
        benchmark::DoNotOptimize(brep.get());
    }
}

const TopoDS_Shape& Plate()
{
    static const TopoDS_Shape plate = PlateWith94Holes();
    return plate;
}

const TopoDS_Shape& Boxes()
{
    static const TopoDS_Shape boxes = TwentyBoxes();
    return boxes;
}

const ModelCase& Wedge()
{
    static const ModelCase model = Model("wedge_ok.brep");
    return model;
}

const ModelCase& Mal()
{
    static const ModelCase model = Model("mal_vis.brep");
    return model;
}

void PeerPlate(benchmark::State& s) { Peer(s, Plate(), EdgesOf(Plate()), 0.05, false); }
void KernelPlate(benchmark::State& s) { Kernel(s, Plate(), EdgesOf(Plate()), 0.05, false); }
void PeerLaw(benchmark::State& s) { Peer(s, Boxes(), OneEdgeEach(Boxes()), 0, true); }
void KernelLaw(benchmark::State& s) { Kernel(s, Boxes(), OneEdgeEach(Boxes()), 0, true); }
void PeerWedge(benchmark::State& s) { Peer(s, Wedge().shape, Wedge().edges, 0.5, false); }
void KernelWedge(benchmark::State& s) { Kernel(s, Wedge().shape, Wedge().edges, 0.5, false); }
// Every edge of a box: OCCT's rounded corner patches against our straight corners (three runs and two
// Booleans).
const TopoDS_Shape& Box()
{
    static const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    return box;
}
void PeerBoxCorners(benchmark::State& s) { Peer(s, Box(), EdgesOf(Box()), 1, false); }
void KernelBoxStraightCorners(benchmark::State& s) { Kernel(s, Box(), EdgesOf(Box()), 1, false, {true, 0}); }
// The same box with rounded corners: OCCT's run, its twelve rounds made blends and its eight corner patches
// filled between the blends' end sections, in G1 by one plate each, in G2 and G3 cut into three pieces
// built to the blends' continuity.
void KernelBoxBlendCornersG1(benchmark::State& s) { Kernel(s, Box(), EdgesOf(Box()), 1, false, {false, 1, 1e-3}); }
void KernelBoxBlendCornersG2(benchmark::State& s) { Kernel(s, Box(), EdgesOf(Box()), 1, false, {false, 2, 1e-3}); }
void KernelBoxBlendCornersG3(benchmark::State& s) { Kernel(s, Box(), EdgesOf(Box()), 1, false, {false, 3, 1e-3}); }
// The same with the corners filled apart on four of the kernel's threads.
void KernelBoxBlendCornersG1On4Threads(benchmark::State& s)
{
    Kernel(s, Box(), EdgesOf(Box()), 1, false, {false, 1, 1e-3, 4});
}
void KernelBoxBlendCornersG2On4Threads(benchmark::State& s)
{
    Kernel(s, Box(), EdgesOf(Box()), 1, false, {false, 2, 1e-3, 4});
}
void KernelBoxBlendCornersG3On4Threads(benchmark::State& s)
{
    Kernel(s, Box(), EdgesOf(Box()), 1, false, {false, 3, 1e-3, 4});
}
// The edges of the box's top face: OCCT's circular rounds, meeting in mitres beside the sharp vertical edges,
// against those rounds made G1 and G2 blends that cut through each other in their mitres; the same on the
// wedge's face, whose four rounds meet so too.
std::vector<TopoDS_Edge> TopOf(const TopoDS_Shape& box)
{
    std::vector<TopoDS_Edge> top;
    for (const TopoDS_Edge& edge : EdgesOf(box))
        if (BRep_Tool::Pnt(TopExp::FirstVertex(edge)).Z() == 6 && BRep_Tool::Pnt(TopExp::LastVertex(edge)).Z() == 6)
            top.push_back(edge);
    return top;
}
void PeerBoxTop(benchmark::State& s) { Peer(s, Box(), TopOf(Box()), 1, false); }
void KernelBoxTopMitredG1(benchmark::State& s) { Kernel(s, Box(), TopOf(Box()), 1, false, {false, 1, 1e-3}); }
void KernelBoxTopMitredG2(benchmark::State& s) { Kernel(s, Box(), TopOf(Box()), 1, false, {false, 2, 1e-3}); }
void KernelWedgeMitredG2(benchmark::State& s) { Kernel(s, Wedge().shape, Wedge().edges, 0.5, false, {false, 2, 1e-3}); }
// A prism over a triangle with a 60 degree corner, whose blends disagree beyond the curvature (beyond its
// rate in G3) where they meet at its corner patches: OCCT's rounded corners against G2 and G3 blends with
// their corners in pieces.
const TopoDS_Shape& Prism()
{
    static const TopoDS_Shape prism = BRepPrimAPI_MakePrism(
        BRepBuilderAPI_MakeFace(
            BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(8, 0, 0), gp_Pnt(2, 6, 0), Standard_True).Wire())
            .Face(),
        gp_Vec(0, 0, 5))
                                          .Shape();
    return prism;
}
void PeerPrismCorners(benchmark::State& s) { Peer(s, Prism(), EdgesOf(Prism()), 0.7, false); }
void KernelPrismBlendCornersG2(benchmark::State& s)
{
    Kernel(s, Prism(), EdgesOf(Prism()), 0.7, false, {false, 2, 1e-3});
}
void KernelPrismBlendCornersG3(benchmark::State& s)
{
    Kernel(s, Prism(), EdgesOf(Prism()), 0.7, false, {false, 3, 1e-3});
}
void KernelPrismBlendCornersG3On4Threads(benchmark::State& s)
{
    Kernel(s, Prism(), EdgesOf(Prism()), 0.7, false, {false, 3, 1e-3, 4});
}
// A cylinder's top rim: OCCT's circular round all the way round against its G2 blend, closed at its seam.
const TopoDS_Shape& Cylinder()
{
    static const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(3, 5).Shape();
    return cylinder;
}
std::vector<TopoDS_Edge> RimOf(const TopoDS_Shape& cylinder)
{
    std::vector<TopoDS_Edge> rim;
    for (const TopoDS_Edge& edge : EdgesOf(cylinder))
        if (BRep_Tool::Pnt(TopExp::FirstVertex(edge)).Z() == 5 && BRep_Tool::Pnt(TopExp::LastVertex(edge)).Z() == 5)
            rim.push_back(edge);
    return rim;
}
void PeerCylinderRim(benchmark::State& s) { Peer(s, Cylinder(), RimOf(Cylinder()), 0.5, false); }
void KernelCylinderRimG2(benchmark::State& s) { Kernel(s, Cylinder(), RimOf(Cylinder()), 0.5, false, {false, 2, 1e-3}); }
void PeerMalVis(benchmark::State& s) { Peer(s, Mal().shape, Mal().edges, 0.5, false); }
void KernelMalVis(benchmark::State& s) { Kernel(s, Mal().shape, Mal().edges, 0.5, false); }
void ToOcctSharePlate(benchmark::State& s) { ToOcctShare(s, Plate(), 1e-6); }
void FromOcctSharePlate(benchmark::State& s) { FromOcctShare(s, Plate(), EdgesOf(Plate()), 0.05, 1e-6); }
void PeerConvertedPlate(benchmark::State& s) { PeerConverted(s, Plate(), EdgesOf(Plate()), 0.05); }
void PeerConvertedWedge(benchmark::State& s) { PeerConverted(s, Wedge().shape, Wedge().edges, 0.5); }
void PeerConvertedMalVis(benchmark::State& s) { PeerConverted(s, Mal().shape, Mal().edges, 0.5); }
void ToOcctShareWedge(benchmark::State& s) { ToOcctShare(s, Wedge().shape, 1e-6); }
void FromOcctShareWedge(benchmark::State& s) { FromOcctShare(s, Wedge().shape, Wedge().edges, 0.5, 1e-6); }
void ToOcctShareMalVis(benchmark::State& s) { ToOcctShare(s, Mal().shape, 1e-6); }
void FromOcctShareMalVis(benchmark::State& s) { FromOcctShare(s, Mal().shape, Mal().edges, 0.5, 1e-6); }
// The rows above with the driver's result check spread over four of the kernel's threads, as the fillet
// command spreads it over the machine's cores (OCCT's fillet itself runs on one).
void KernelPlateOn4Threads(benchmark::State& s) { Kernel(s, Plate(), EdgesOf(Plate()), 0.05, false, {false, 0, 1e-6, 4}); }
void KernelLawOn4Threads(benchmark::State& s) { Kernel(s, Boxes(), OneEdgeEach(Boxes()), 0, true, {false, 0, 1e-6, 4}); }
void KernelWedgeOn4Threads(benchmark::State& s)
{
    Kernel(s, Wedge().shape, Wedge().edges, 0.5, false, {false, 0, 1e-6, 4});
}
void KernelMalVisOn4Threads(benchmark::State& s) { Kernel(s, Mal().shape, Mal().edges, 0.5, false, {false, 0, 1e-6, 4}); }
} // namespace

BENCHMARK(PeerPlate)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelPlate)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerLaw)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelLaw)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerWedge)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelWedge)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerBoxCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelBoxStraightCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelBoxBlendCornersG1)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelBoxBlendCornersG2)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelBoxBlendCornersG3)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelBoxBlendCornersG1On4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KernelBoxBlendCornersG2On4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KernelBoxBlendCornersG3On4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PeerBoxTop)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelBoxTopMitredG1)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelBoxTopMitredG2)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelWedgeMitredG2)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerPrismCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelPrismBlendCornersG2)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelPrismBlendCornersG3)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelPrismBlendCornersG3On4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PeerCylinderRim)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelCylinderRimG2)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerMalVis)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelMalVis)->Unit(benchmark::kMillisecond);
BENCHMARK(ToOcctSharePlate)->Unit(benchmark::kMillisecond);
BENCHMARK(FromOcctSharePlate)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerConvertedPlate)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerConvertedWedge)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerConvertedMalVis)->Unit(benchmark::kMillisecond);
BENCHMARK(ToOcctShareWedge)->Unit(benchmark::kMillisecond);
BENCHMARK(FromOcctShareWedge)->Unit(benchmark::kMillisecond);
BENCHMARK(ToOcctShareMalVis)->Unit(benchmark::kMillisecond);
BENCHMARK(FromOcctShareMalVis)->Unit(benchmark::kMillisecond);
BENCHMARK(KernelPlateOn4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KernelLawOn4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KernelWedgeOn4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KernelMalVisOn4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
