#include "platform/kernel/occt/OcctFaceByFaceCheck.h"

#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctFaceCheck.h"
#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/occt/OcctShapeCheck.h"
#include "platform/kernel/occt/OcctSharedEdges.h"
#include "platform/kernel/occt/OcctTraceMeasures.h"

#include <BRep_Tool.hxx>
#include <BRepCheck.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Solid.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <sstream>
#include <vector>

namespace
{
const char c_Refused[] = "checker refused the shape";

bool HasLooseElements(const TopoDS_Shape& shape)
{
    return TopExp_Explorer(shape, TopAbs_EDGE, TopAbs_FACE).More() ||
           TopExp_Explorer(shape, TopAbs_VERTEX, TopAbs_EDGE).More();
}

// How many spans the face's trims have together: what its check costs grows with it.
int TrimSpans(const TopoDS_Face& face)
{
    int spans = 0;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
    {
        double first = 0, last = 0;
        const auto trim =
            Handle(Geom2d_BSplineCurve)::DownCast(BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, first, last));
        spans += trim.IsNull() ? 1 : trim->NbKnots() - 1;
    }
    return spans;
}

// The first status of the list that is an error, in words; empty when there is none.
std::string FirstError(const BRepCheck_ListOfStatus& statuses)
{
    for (const BRepCheck_Status status : statuses)
        if (status != BRepCheck_NoError)
        {
            std::ostringstream text;
            BRepCheck::Print(status, text);
            std::string problem = text.str();
            while (!problem.empty() && (problem.back() == '\n' || problem.back() == ' '))
                problem.pop_back();
            return problem;
        }
    return {};
}

// The analyzer's first complaint on a shape's own result, sub-shapes before the shapes they make up.
std::string FirstProblem(const TopoDS_Shape& shape, const BRepCheck_Analyzer& analyzer)
{
    for (TopAbs_ShapeEnum type : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_WIRE, TopAbs_FACE, TopAbs_SHELL, TopAbs_SOLID})
        for (TopExp_Explorer e(shape, type); e.More(); e.Next())
        {
            const Handle(BRepCheck_Result) result = analyzer.Result(e.Current());
            if (result.IsNull())
                continue;
            if (std::string problem = FirstError(result->Status()); !problem.empty())
                return problem;
        }
    return c_Refused;
}

// The first complaint of the shells' and then the solids' own checks.
std::string ShellsAndSolidsProblem(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer s(shape, TopAbs_SHELL); s.More(); s.Next())
        if (std::string problem = FirstError(Handle(BRepCheck_Shell)(new BRepCheck_Shell(TopoDS::Shell(s.Current())))->Status());
            !problem.empty())
            return problem;
    for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next())
        if (std::string problem = FirstError(Handle(BRepCheck_Solid)(new BRepCheck_Solid(TopoDS::Solid(s.Current())))->Status());
            !problem.empty())
            return problem;
    return c_Refused;
}
} // namespace

bool PassesFaceByFace(const TopoDS_Shape& shape, std::string& problem, bool costliestFirst,
                      const OcctTraceMeasures* measured)
{
    if (HasLooseElements(shape))
    {
        const BRepCheck_Analyzer analyzer(shape);
        if (analyzer.IsValid())
            return true;
        problem = FirstProblem(shape, analyzer);
        return false;
    }
    // Each face once, as first met, as the checker takes it.
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    const int count = faces.Extent();
    std::vector<TopoDS_Face> each;
    each.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
        each.push_back(TopoDS::Face(faces(i)));
    // The faces share most of their edges: each edge's own steps are taken in the first face holding it in the
    // shape's order, which is also the first refused where only those steps find fault.
    const std::vector<OcctEdgeSet> earlier = EdgesOfEarlierFaces(each);
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // On one thread the check ends with its last face whatever the order: the spans are not counted.
    if (costliestFirst && IwThreadParallelism() > 1)
    {
        std::vector<int> spans(order.size());
        for (int i = 0; i < count; ++i)
            spans[static_cast<std::size_t>(i)] = TrimSpans(each[static_cast<std::size_t>(i)]);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return spans[static_cast<std::size_t>(a)] > spans[static_cast<std::size_t>(b)];
        });
    }
    // A face after the first refused so far in the shape's order is passed over, whenever it comes: every face
    // before the one refused in the end has been asked, as in the shape's order.
    std::atomic<int> refused{count};
    // A face's own check may spread too: its share of the threads is taken where it runs.
    const int threads = IwThreadParallelism();
    IwParallelFor(count, [&](int k) {
        const int i = order[static_cast<std::size_t>(k)];
        if (i > refused)
            return true;
        const auto face = static_cast<std::size_t>(i);
        if (!IsValidFaceAlone(each[face], threads, &earlier[face], measured))
            for (int first = refused; i < first && !refused.compare_exchange_weak(first, i);)
                ;
        return true;
    });
    if (refused < count)
    {
        // Checked again alone for the words: the first face refused, whichever thread refused it.
        const TopoDS_Shape& face = faces(refused + 1);
        problem = FirstProblem(face, BRepCheck_Analyzer(face));
        return false;
    }
    if (ShellsAndSolidsPass(shape))
        return true;
    problem = ShellsAndSolidsProblem(shape);
    return false;
}
