#pragma once

// A kernel B-rep with a non-manifold edge.

#include "kernel/KernelContext.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

// Three square sheets hinged on one edge along the y axis, all using that very edge.
inline IwBrep* HingedSheets()
{
    const TopoDS_Vertex a = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0));
    const TopoDS_Vertex b = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 1, 0));
    const TopoDS_Edge hinge = BRepBuilderAPI_MakeEdge(a, b);
    TopoDS_Compound sheets;
    BRep_Builder builder;
    builder.MakeCompound(sheets);
    for (const gp_Vec out : {gp_Vec(1, 0, 0), gp_Vec(-1, 0, 0), gp_Vec(0, 0, 1)})
    {
        const TopoDS_Vertex c = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 1, 0).Translated(out));
        const TopoDS_Vertex d = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0).Translated(out));
        BRepBuilderAPI_MakeWire wire(hinge, BRepBuilderAPI_MakeEdge(b, c), BRepBuilderAPI_MakeEdge(c, d),
                                     BRepBuilderAPI_MakeEdge(d, a));
        builder.Add(sheets, BRepBuilderAPI_MakeFace(wire.Wire(), true).Face());
    }
    return FromOcctShape(*GetIwContext(), sheets, 0.001);
}
