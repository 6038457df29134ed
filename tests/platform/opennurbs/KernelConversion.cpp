#include "tests/platform/opennurbs/KernelConversion.h"

#include <BRepCheck.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/NLib.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/opennurbs/opennurbs.h"

namespace {

// A 3DM knot vector lacks the two outermost knots of the full one.
std::vector<double> fullKnots(const std::vector<double>& knots) {
  std::vector<double> full;
  full.reserve(knots.size() + 2);
  full.push_back(knots.front());
  full.insert(full.end(), knots.begin(), knots.end());
  full.push_back(knots.back());
  return full;
}

// mirrorU takes a parameter-plane curve onto a surface whose first
// parameter runs the other way.
// domain: the interval the curve is given (a trim curve takes its edge's).
IwCurve* kernelCurve(IwContext& context, const ON_Curve& curve, bool reversed, bool mirrorU = false,
                     const ON_Interval* domain = nullptr) {
  std::unique_ptr<ON_NurbsCurve> n(curve.NurbsCurve());
  if (!n || n->Degree() < 1 || (reversed && !n->Reverse())) return nullptr;
  if (domain && !n->SetDomain((*domain)[0], (*domain)[1])) return nullptr;
  IwTArray<double> knots, weights;
  IwTArray<IwPoint3d> points;
  for (double k : fullKnots(n->m_knot)) knots.Add(k);
  for (int i = 0; i < n->CVCount(); ++i) {
    ON_3dPoint p;
    if (!n->GetCV(i, p)) return nullptr;
    points.Add(IwPoint3d(mirrorU ? -p.x : p.x, p.y, n->Dimension() == 2 ? 0.0 : p.z));
    if (n->IsRational()) weights.Add(n->Weight(i));
  }
  IwBSplineCurve* c = nullptr;
  return IwBSplineCurve::CreateFromData(context, n->Dimension() == 2 ? 2 : 3, n->Degree(), knots, points, weights, c) ==
                 IW_SUCCESS
             ? c
             : nullptr;
}

// The kernel surface of a face, or null with the reason.  flipU: the first
// parameter runs the other way (u becomes -u), which turns the normal over.
IwSurface* kernelSurface(IwContext& context, const ON_Brep& b, int si, bool flipU, std::string& why) {
  const ON_Surface* s = si >= 0 && static_cast<size_t>(si) < b.m_S.size() ? b.m_S[static_cast<size_t>(si)] : nullptr;
  if (!s) {
    why = b.SurfaceIsUnread(si) ? "surface of a class not read" : "no surface";
    return nullptr;
  }
  if (const ON_NurbsSurface* n = ON_NurbsSurface::Cast(s)) {
    NLibSurface r;
    r.countU = n->m_cv_count[0];
    r.countV = n->m_cv_count[1];
    r.degreeU = n->m_order[0] - 1;
    r.degreeV = n->m_order[1] - 1;
    r.knotsU = fullKnots(n->m_knot[0]);
    if (flipU) {
      std::reverse(r.knotsU.begin(), r.knotsU.end());
      for (double& k : r.knotsU) k = -k;
    }
    r.knotsV = fullKnots(n->m_knot[1]);
    r.rational = n->m_is_rat;
    for (int j = 0; j < r.countV; ++j)
      for (int i = 0; i < r.countU; ++i) {
        const double* cv = n->CV(flipU ? r.countU - 1 - i : i, j);
        const double w = n->m_is_rat ? cv[n->m_dim] : 1.0;
        r.points.insert(r.points.end(), {cv[0], cv[1], cv[2], w});
      }
    IwBSplineSurface* k = IwBSplineSurface::CreateFromRecord(context, r);
    if (!k) why = "NURBS surface refused by the kernel";
    return k;
  }
  if (const ON_PlaneSurface* p = ON_PlaneSurface::Cast(s)) {
    // Same parameterisation: the plane's frame is moved so that the
    // surface's domain maps onto its extents.
    const ON_Interval u = p->m_domain[0], v = p->m_domain[1];
    const double sign = flipU ? -1 : 1;
    const double su = p->m_extents[0].Length() / u.Length(), sv = p->m_extents[1].Length() / v.Length();
    const ON_3dPoint o = p->PointAt(u[0], v[0]);
    const ON_3dVector& x = p->m_plane.xaxis;
    const ON_3dVector& y = p->m_plane.yaxis;
    const IwPoint3d origin(o.x - u[0] * su * x.x - v[0] * sv * y.x, o.y - u[0] * su * x.y - v[0] * sv * y.y,
                           o.z - u[0] * su * x.z - v[0] * sv * y.z);
    IwPlane* plane = nullptr;
    const IwExtent1d ud = flipU ? IwExtent1d{-u[1], -u[0]} : IwExtent1d{u[0], u[1]};
    if (IwPlane::CreatePlane(context, IwAxis2Placement(origin, {sign * x.x, sign * x.y, sign * x.z}, {y.x, y.y, y.z}),
                             {su, sv}, {ud, {v[0], v[1]}}, plane) != IW_SUCCESS)
      why = "plane refused by the kernel";
    return plane;
  }
  why = std::string("surface class ") + s->ClassId()->ClassName() + " not converted";
  return nullptr;
}

std::string firstProblem(const TopoDS_Shape& shape, const BRepCheck_Analyzer& analyzer) {
  for (TopAbs_ShapeEnum type : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_WIRE, TopAbs_FACE, TopAbs_SHELL, TopAbs_SOLID})
    for (TopExp_Explorer e(shape, type); e.More(); e.Next()) {
      const Handle(BRepCheck_Result) r = analyzer.Result(e.Current());
      if (r.IsNull()) continue;
      for (const BRepCheck_Status status : r->Status())
        if (status != BRepCheck_NoError) {
          std::ostringstream s;
          BRepCheck::Print(status, s);
          std::string text = s.str();
          while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
          return text;
        }
    }
  return "checker refused the shape";
}

}  // namespace

KernelConversion ConvertToKernel(ON_Brep& b, IwContext& context, double tolerance) {
  KernelConversion out;
  b.StandardizeEdgeCurves(false);
  b.StandardizeTrimCurves();
  b.RemoveNesting(false, true, true);
  b.RemoveWireVertices();
  b.RemoveSlits();
  b.Compact();
  if (!b.IsValid()) {
    out.reason = "3DM topology not valid";
    return out;
  }

  auto brep = std::make_unique<IwBrep>(context, tolerance);
  // A closed solid bounds a region of material: each face's outward side
  // (its normal, or the opposite for a reversed face) looks into the
  // infinite region.  Other B-reps are sheets with both sides outside.
  IwShell* outside = brep->CreateShell(*brep->GetInfiniteRegion());
  IwShell* inside = b.IsSolid() ? brep->CreateShell(*brep->CreateRegion(false)) : outside;
  std::map<int, IwVertex*> vertices;
  std::map<int, IwEdge*> edges;
  // The parameter-plane curves run with their edges.
  auto vertex = [&](int vi) {
    IwVertex*& v = vertices[vi];
    if (!v) {
      const ON_BrepVertex& on = b.m_V[static_cast<size_t>(vi)];
      v = brep->CreateVertex({on.point.x, on.point.y, on.point.z},
                             on.m_tolerance > 0 && on.m_tolerance != ON_UNSET_VALUE ? on.m_tolerance : 0.0);
    }
    return v;
  };
  std::string firstSurfaceProblem;
  for (const ON_BrepFace& f : b.m_F) {
    std::string why;
    // A sheet's faces all show their surface's side: a reversed face gets
    // its surface turned over, and its loops run the other way.
    const bool flip = f.m_bRev && inside == outside;
    IwSurface* surface = f.m_li.empty() ? nullptr : kernelSurface(context, b, f.m_si, flip, why);
    if (!surface) {
      ++out.facesLeftOut;
      if (firstSurfaceProblem.empty()) firstSurfaceProblem = f.m_li.empty() ? "face without loops" : why;
      continue;
    }
    IwFace* face = f.m_bRev ? brep->CreateFace(surface, *inside, *outside) : brep->CreateFace(surface, *outside, *inside);
    for (int li : f.m_li) {
      std::vector<IwLoopEdge> loop;
      std::vector<int> trims = b.m_L[static_cast<size_t>(li)].m_ti;
      if (flip) std::reverse(trims.begin(), trims.end());
      for (int ti : trims) {
        const ON_BrepTrim& t = b.m_T[static_cast<size_t>(ti)];
        const ON_Curve* c2 = b.m_C2[static_cast<size_t>(t.m_c2i)];
        const bool singular = t.m_ei < 0 || t.m_type == ON_BrepTrim::singular;
        const ON_Curve* c3 = singular ? nullptr : b.m_C3[static_cast<size_t>(b.m_E[static_cast<size_t>(t.m_ei)].m_c3i)];
        // An edge left reversed (on part of its curve) runs the curve turned round.
        const bool edgeReversed = !singular && b.m_E[static_cast<size_t>(t.m_ei)].m_bRev != 0;
        const ON_Interval edgeDomain = !c3 ? ON_Interval()
                                       : edgeReversed ? ON_Interval(-c3->Domain()[1], -c3->Domain()[0])
                                                      : c3->Domain();
        IwCurve* uv = c2 ? kernelCurve(context, *c2, t.m_bRev3d != 0, flip, c3 ? &edgeDomain : nullptr) : nullptr;
        if (!uv) {
          out.reason = "trim curve " + std::to_string(t.m_c2i) + " not converted";
          return out;
        }
        if (singular) {
          // A side collapsed to a point: an edge without a curve in space.
          IwVertex* v = vertex(t.m_vi[0]);
          loop.push_back({brep->CreateEdge(nullptr, uv->GetNaturalInterval(), v, v), IW_OT_SAME, uv});
          continue;
        }
        const ON_BrepEdge& e = b.m_E[static_cast<size_t>(t.m_ei)];
        // An edge shared by more than two trims becomes one edge per trim.
        IwEdge*& edge = edges[e.m_ti.size() <= 2 ? t.m_ei : -1 - ti];
        if (!edge) {
          IwCurve* curve = c3 ? kernelCurve(context, *c3, edgeReversed) : nullptr;
          if (!curve) {
            out.reason = "edge curve " + std::to_string(e.m_c3i) + " not converted";
            return out;
          }
          edge = brep->CreateEdge(curve, curve->GetNaturalInterval(), vertex(e.m_vi[0]), vertex(e.m_vi[1]));
          if (e.m_tolerance > 0 && e.m_tolerance != ON_UNSET_VALUE) edge->SetTolerance(e.m_tolerance);
        }
        loop.push_back({edge, (t.m_bRev3d != 0) != flip ? IW_OT_OPPOSITE : IW_OT_SAME, uv});
      }
      if (!loop.empty()) brep->CreateLoop(*face, loop);
    }
    ++out.faces;
  }
  if (out.faces == 0) {
    out.reason = firstSurfaceProblem.empty() ? "no faces" : firstSurfaceProblem;
    return out;
  }
  try {
    const TopoDS_Shape shape = ToOcctShape(*brep);
    if (shape.IsNull()) {
      out.reason = "trims cannot be made to run with their edges";
    } else {
      const BRepCheck_Analyzer analyzer(shape);
      out.valid = analyzer.IsValid();
      if (!out.valid) out.reason = firstProblem(shape, analyzer);
    }
  } catch (const Standard_Failure& failure) {
    out.reason = std::string("OCCT failure: ") + failure.GetMessageString();
  }
  if (out.valid && out.facesLeftOut) out.reason = firstSurfaceProblem;
  out.brep = std::move(brep);
  return out;
}
