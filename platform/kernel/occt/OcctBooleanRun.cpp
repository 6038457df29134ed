#include "platform/kernel/occt/OcctBooleanRun.h"

#include "platform/kernel/IwTopology.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

TopTools_ListOfShape OcctFaceShapes(const IwTArray<IwFace*>& faces, const IwShapeMap& map)
{
    TopTools_ListOfShape shapes;
    for (IwFace* face : faces)
    {
        const TopoDS_Shape shape = map.FindShape(face);
        if (!shape.IsNull())
            shapes.Append(shape);
    }
    return shapes;
}

void OcctStorePlaneTrims(const TopoDS_Shape& result, const TopTools_ListOfShape& arguments,
                         const TopTools_ListOfShape& tools)
{
    // Mapped only once an unstored trim is met: most results have none.
    TopTools_IndexedMapOfShape operandEdges;
    bool mapped = false;
    BRep_Builder builder;
    for (TopExp_Explorer faces(result, TopAbs_FACE); faces.More(); faces.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location location;
        if (!BRep_Tool::Surface(face, location)->IsKind(STANDARD_TYPE(Geom_Plane)))
            continue;
        for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
        {
            const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
            double first = 0, last = 0;
            bool stored = true;
            const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, first, last, &stored);
            if (trim.IsNull() || stored)
                continue;
            if (!mapped)
            {
                for (const TopTools_ListOfShape* operands : {&arguments, &tools})
                    for (const TopoDS_Shape& operand : *operands)
                        TopExp::MapShapes(operand, TopAbs_EDGE, operandEdges);
                mapped = true;
            }
            if (!operandEdges.Contains(edge))
                builder.UpdateEdge(edge, trim, face, BRep_Tool::Tolerance(edge));
        }
    }
}
