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
// The widest tolerance of the face's edges and vertices.
double WhatTheBoundaryNeeds(const TopoDS_Face& face)
{
    double widest = 0;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        widest = std::max(widest, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
    for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More(); v.Next())
        widest = std::max(widest, BRep_Tool::Tolerance(TopoDS::Vertex(v.Current())));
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

// What BRepTools_History reads from an algorithm, for the operands' elements: the run's history of the
// elements handed over in their place, the narrowed faces among its shapes the operands' faces again.
class HistoryOfTheOperands
{
public:
    HistoryOfTheOperands(const BRepTools_History& history, const BRepTools_ReShape& narrowing,
                         const BRepTools_ReShape& restoring)
        : m_history(history), m_narrowing(narrowing), m_restoring(restoring)
    {
    }

    bool IsDeleted(const TopoDS_Shape& shape) const { return m_history.IsRemoved(m_narrowing.Value(shape)); }
    const TopTools_ListOfShape& Modified(const TopoDS_Shape& shape)
    {
        return Restored(m_history.Modified(m_narrowing.Value(shape)));
    }
    const TopTools_ListOfShape& Generated(const TopoDS_Shape& shape)
    {
        return Restored(m_history.Generated(m_narrowing.Value(shape)));
    }

private:
    const TopTools_ListOfShape& Restored(const TopTools_ListOfShape& shapes)
    {
        m_list.Clear();
        for (const TopoDS_Shape& shape : shapes)
            m_list.Append(m_restoring.Value(shape));
        return m_list;
    }

    const BRepTools_History& m_history;
    const BRepTools_ReShape& m_narrowing;
    const BRepTools_ReShape& m_restoring;
    TopTools_ListOfShape m_list;
};
} // namespace

OcctBooleanOperands::OcctBooleanOperands(const std::vector<TopoDS_Shape>& operands) : m_operands(operands)
{
    for (const TopoDS_Shape& operand : operands)
    {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(operand, TopAbs_FACE, faces);
        for (int i = 1; i <= faces.Extent(); ++i)
        {
            // Faces moved by a location stay as they are: a face made again would have to be moved alike.
            const TopoDS_Face face = TopoDS::Face(faces(i).Oriented(TopAbs_FORWARD));
            const double needed = WhatTheBoundaryNeeds(face);
            if (!face.Location().IsIdentity() || BRep_Tool::Tolerance(face) <= needed)
                continue;
            const TopoDS_Face copy = NarrowedCopy(face, needed);
            m_narrowing->Replace(face, copy);
            m_restoring->Replace(copy, face);
            m_narrowed = true;
        }
    }
    // Only faces are replaced, so neither walk goes below them.
    for (const TopoDS_Shape& operand : operands)
        m_shapes.push_back(m_narrowed ? m_narrowing->Apply(operand, TopAbs_FACE) : operand);
}

TopoDS_Shape OcctBooleanOperands::HandedOver(const TopoDS_Shape& face) const
{
    return m_narrowing->Value(face);
}

IwOcctRun OcctBooleanOperands::Restore(const IwOcctRun& run) const
{
    if (!m_narrowed || run.result.IsNull())
        return run;
    IwOcctRun restored = run;
    restored.result = m_restoring->Apply(run.result, TopAbs_FACE);
    if (!run.history.IsNull())
    {
        TopTools_ListOfShape arguments;
        for (const TopoDS_Shape& operand : m_operands)
            arguments.Append(operand);
        HistoryOfTheOperands history(*run.history, *m_narrowing, *m_restoring);
        restored.history = new BRepTools_History(arguments, history);
    }
    return restored;
}
