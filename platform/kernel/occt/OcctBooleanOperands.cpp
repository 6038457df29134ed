#include "platform/kernel/occt/OcctBooleanOperands.h"

#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>

namespace
{
// The widest tolerance of the edges and vertices below the shape (a face's wires, edges and vertices).
double WhatTheBoundaryNeeds(const TopoDS_Shape& shape)
{
    double widest = 0;
    for (TopoDS_Iterator it(shape, false, false); it.More(); it.Next())
    {
        const TopoDS_Shape& below = it.Value();
        if (below.ShapeType() == TopAbs_EDGE)
            widest = std::max(widest, BRep_Tool::Tolerance(TopoDS::Edge(below)));
        else if (below.ShapeType() == TopAbs_VERTEX)
            widest = std::max(widest, BRep_Tool::Tolerance(TopoDS::Vertex(below)));
        widest = std::max(widest, WhatTheBoundaryNeeds(below));
    }
    return widest;
}

// A face of its own on the face's surface and wires, at the tolerance; the face is forward and unmoved.
TopoDS_Face NarrowedCopy(const TopoDS_Face& face, double tolerance)
{
    TopoDS_Face copy = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    for (TopoDS_Iterator it(face, false, false); it.More(); it.Next())
        builder.Add(copy, it.Value());
    builder.UpdateFace(copy, tolerance);
    builder.NaturalRestriction(copy, BRep_Tool::NaturalRestriction(face));
    return copy;
}

} // namespace

OcctBooleanOperands::OcctBooleanOperands(const std::vector<TopoDS_Shape>& operands, bool ownOperands)
    : m_operands(operands)
{
    BRep_Builder builder;
    for (const TopoDS_Shape& operand : operands)
    {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(operand, TopAbs_FACE, faces);
        for (int i = 1; i <= faces.Extent(); ++i)
        {
            // Faces moved by a location stay as they are: a face made again would have to be moved alike.
            const TopoDS_Face face = TopoDS::Face(faces(i).Oriented(TopAbs_FORWARD));
            m_facesAndSolids.Add(face);
            const double needed = WhatTheBoundaryNeeds(face);
            if (!face.Location().IsIdentity() || BRep_Tool::Tolerance(face) <= needed)
                continue;
            if (ownOperands)
            {
                m_widenings.push_back(
                    {face, BRep_Tool::Tolerance(face), face.TShape()->Modified(), face.TShape()->Checked()});
                builder.UpdateFace(face, needed);
                continue;
            }
            const TopoDS_Face copy = NarrowedCopy(face, needed);
            m_narrowing->Replace(face, copy);
            m_restoring->Replace(copy, face);
            m_narrowed = true;
        }
    }
    // Only faces are replaced, so neither walk goes below them.
    for (const TopoDS_Shape& operand : operands)
    {
        m_shapes.push_back(m_narrowed ? m_narrowing->Apply(operand, TopAbs_FACE) : operand);
        for (TopExp_Explorer s(operand, TopAbs_SOLID); s.More(); s.Next())
            m_facesAndSolids.Add(s.Current());
    }
}

OcctBooleanOperands::~OcctBooleanOperands()
{
    WidenBack();
}

void OcctBooleanOperands::WidenBack()
{
    BRep_Builder builder;
    for (const Widening& widening : m_widenings)
    {
        // The update marks the face modified, and so unchecked: it is as it was.
        builder.UpdateFace(widening.face, widening.tolerance);
        widening.face.TShape()->Modified(widening.modified);
        widening.face.TShape()->Checked(widening.checked);
    }
    m_widenings.clear();
}

TopoDS_Shape OcctBooleanOperands::HandedOver(const TopoDS_Shape& face) const
{
    return m_narrowing->Value(face);
}

IwOcctRun OcctBooleanOperands::Restore(IwOcctRun run)
{
    // The run knew the operands' own faces: the faces it kept are theirs, and so is what its history tells of.
    WidenBack();
    if (!m_narrowed || run.result.IsNull())
        return run;
    run.result = m_restoring->Apply(run.result, TopAbs_FACE);
    if (!run.history.IsNull())
        RestoreHistory(*run.history);
    return run;
}

void OcctBooleanOperands::RestoreHistory(BRepTools_History& history) const
{
    // Only faces were handed over anew, with the solids holding them, and only faces and solids come back
    // put together again: of the operands' edges and vertices, and of what became of them, the run's history
    // tells as it stands. Walking those too (most of the elements) cost the plate's difference twice as much.
    // What the run tells of an element is read before the element is told of, and only under the element
    // itself or the face handed over in its place, which no other element is: each element's telling leaves
    // what is read for the others as the run gave it, so the history is told in place, not copied first.
    const auto putBack = [this](const TopTools_ListOfShape& shapes, bool& changed)
    {
        TopTools_ListOfShape back;
        for (const TopoDS_Shape& shape : shapes)
        {
            back.Append(m_restoring->Value(shape));
            changed |= !back.Last().IsEqual(shape);
        }
        return back;
    };
    for (int i = 1; i <= m_facesAndSolids.Extent(); ++i)
    {
        const TopoDS_Shape& shape = m_facesAndSolids(i);
        const TopoDS_Shape handedOver = m_narrowing->Value(shape);
        const bool moved = !handedOver.IsSame(shape);
        bool changed = moved;
        const TopTools_ListOfShape modified = putBack(history.Modified(handedOver), changed);
        const TopTools_ListOfShape generated = putBack(history.Generated(handedOver), changed);
        if (!changed)
            continue;
        // An element the run knew by itself has its images put back in place; one it knew by the shape handed
        // over in its place is told of afresh, as the run told of that shape.
        if (moved && history.IsRemoved(handedOver))
            history.Remove(shape);
        const auto tell = [&](const TopTools_ListOfShape& images, auto replace, auto add)
        {
            bool first = !moved;
            for (const TopoDS_Shape& image : images)
            {
                (history.*(first ? replace : add))(shape, image);
                first = false;
            }
        };
        tell(modified, &BRepTools_History::ReplaceModified, &BRepTools_History::AddModified);
        tell(generated, &BRepTools_History::ReplaceGenerated, &BRepTools_History::AddGenerated);
    }
}
