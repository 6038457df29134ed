#include "platform/kernel/IwFaceIsoCurves.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepTopAdaptor_FClass2d.hxx>
#include <ElCLib.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>

namespace
{
// Where the parameter line crosses the trims of the face, as parameters along the line.
void BoundaryCrossings(const TopoDS_Face& face, const Handle(Geom2d_Line) & line, double tolerance,
                       std::vector<double>& params)
{
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
    {
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        double first, last;
        const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (trim.IsNull())
            continue;
        Geom2dAPI_InterCurveCurve intersect(line, new Geom2d_TrimmedCurve(trim, first, last), tolerance);
        for (int i = 1; i <= intersect.NbPoints(); ++i)
            params.push_back(ElCLib::Parameter(line->Lin2d(), intersect.Point(i)));
        for (int i = 1; i <= intersect.NbSegments(); ++i)
        {
            Handle(Geom2d_Curve) a, b;
            intersect.Segment(i, a, b);
            if (!a.IsNull())
            {
                params.push_back(ElCLib::Parameter(line->Lin2d(), a->Value(a->FirstParameter())));
                params.push_back(ElCLib::Parameter(line->Lin2d(), a->Value(a->LastParameter())));
            }
        }
    }
}
} // namespace

IwStatus IwExtractIsoCurves(IwContext& context, const IwFace& face, int direction, double value, double tolerance,
                            std::vector<IwBSplineCurve*>& curves)
{
    const IwSurface* surface = face.GetSurface();
    if (!surface)
        return IW_ERR_GENERAL;
    const IwSurfaceGeometry& geometry = OcctGeometry(*surface);
    const std::shared_ptr<const IwOcctShape> cached = CachedOcctShape(*face.GetBrep());
    if (geometry.surface.IsNull() || !cached)
        return IW_ERR_GENERAL;
    const TopoDS_Shape found = cached->map.FindShape(&face);
    if (found.IsNull())
        return IW_ERR_GENERAL;
    const IwExtent1d across = direction == 0 ? geometry.domain.v : geometry.domain.u;
    const IwExtent1d along = direction == 0 ? geometry.domain.u : geometry.domain.v;
    if (value < across.min || value > across.max || along.max - along.min <= 0)
        return IW_ERR_GENERAL;
    try
    {
        TopoDS_Face shape = TopoDS::Face(found);
        // The parameter plane as the face sees it, whatever way the face turns its surface.
        shape.Orientation(TopAbs_FORWARD);
        const gp_Pnt2d start = direction == 0 ? gp_Pnt2d(along.min, value) : gp_Pnt2d(value, along.min);
        const gp_Dir2d dir = direction == 0 ? gp_Dir2d(1, 0) : gp_Dir2d(0, 1);
        const Handle(Geom2d_Line) line = new Geom2d_Line(start, dir);

        std::vector<double> breaks = {0, along.max - along.min};
        BoundaryCrossings(shape, line, tolerance, breaks);
        for (double& t : breaks)
            t = std::clamp(t, 0.0, along.max - along.min);
        std::sort(breaks.begin(), breaks.end());

        const Handle(Geom_Curve) iso =
            direction == 0 ? geometry.surface->VIso(value) : geometry.surface->UIso(value);
        if (iso.IsNull())
            return IW_ERR_GENERAL;
        BRepTopAdaptor_FClass2d classifier(shape, tolerance);
        const std::size_t before = curves.size();
        double pieceStart = -1;
        auto close = [&](double end)
        {
            if (pieceStart >= 0 && end - pieceStart > tolerance)
            {
                IwCurveGeometry piece;
                piece.curve3d = iso;
                piece.interval = {along.min + pieceStart, along.min + end};
                curves.push_back(new IwBSplineCurve(context, std::move(piece)));
            }
            pieceStart = -1;
        };
        for (std::size_t i = 0; i + 1 < breaks.size(); ++i)
        {
            const double a = breaks[i], b = breaks[i + 1];
            if (b - a <= 1e-12)
                continue;
            const bool inside = classifier.Perform(line->Value((a + b) / 2)) == TopAbs_IN;
            if (inside && pieceStart < 0)
                pieceStart = a;
            else if (!inside)
                close(a);
        }
        close(breaks.back());
        return curves.size() > before ? IW_SUCCESS : IW_EMPTY_RESULT;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
