#pragma once

// The normal of a face where one of its edges runs, as the face is oriented in its shape.

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>

// The face's normal at the edge's parameter t (out of the material for a face of a solid), from the
// edge's curve in the face's parameter plane. False where the edge has no such curve or the normal is
// undefined.
bool OcctEdgeFaceNormal(const TopoDS_Face& face, const TopoDS_Edge& edge, double t, gp_Dir& normal);

