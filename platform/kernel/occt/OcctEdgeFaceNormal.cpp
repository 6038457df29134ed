/*
 * Takes the edge's trim on the face to a surface point at t and reads the normal there, writing
 * `normal` only on success.
 */
#include "platform/kernel/occt/OcctEdgeFaceNormal.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>


bool OcctEdgeFaceNormal(const TopoDS_Face& face, const TopoDS_Edge& edge, double t, gp_Dir& normal)
{
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (trim.IsNull())
        return false;
    const gp_Pnt2d uv = trim->Value(t);
    const BRepAdaptor_Surface surface(face);
    // First derivatives are enough for a normal.
    BRepLProp_SLProps props(surface, uv.X(), uv.Y(), 1, 1e-9);
    if (!props.IsNormalDefined())
        return false;
    normal = props.Normal();
    // The adaptor applies the face's location but not its orientation: on a reversed face, +Z
    // becomes -Z.
    if (face.Orientation() == TopAbs_REVERSED)
        normal.Reverse();
    return true;
}
