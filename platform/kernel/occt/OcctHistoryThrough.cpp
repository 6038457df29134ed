#include "platform/kernel/occt/OcctHistoryThrough.h"

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>

namespace
{
// Adds `shape` to `shapes` unless it is there already; whether it was added.
bool AddOnce(const TopoDS_Shape& shape, std::vector<TopoDS_Shape>& shapes)
{
    if (std::any_of(shapes.begin(), shapes.end(), [&](const TopoDS_Shape& s) { return s.IsSame(shape); }))
        return false;
    shapes.push_back(shape);
    return true;
}

// What a context's records leave of a shape, as OCCT's history of the context follows them from it.
class Follow
{
public:
    explicit Follow(const BRepTools_ReShape& context) : m_Context(context) {}

    // Adds to `left` what the records leave of `shape`: the shape itself where nothing is recorded for it, or
    // its records only lead back to it, or it is replaced by itself; nothing where it is removed; else what
    // they leave of its replacement as recorded (whatever the shape's own orientation): of the replacement
    // itself where it is of the shape's type or a compound (which OCCT keeps whole), else of each of its parts
    // (the pieces of a wire or a shell).
    void Add(const TopoDS_Shape& shape, std::vector<TopoDS_Shape>& left)
    {
        if (!m_Context.IsRecorded(shape))
        {
            AddOnce(shape, left);
            return;
        }
        m_Left.clear();
        m_Followed.clear();
        m_Removal = false;
        Through(shape);
        if (m_Left.empty() && !m_Removal)
            AddOnce(shape, left);
        for (const TopoDS_Shape& s : m_Left)
            AddOnce(s, left);
    }

private:
    void Through(const TopoDS_Shape& shape)
    {
        if (!m_Context.IsRecorded(shape))
        {
            AddOnce(shape, m_Left);
            return;
        }
        // Each recorded shape is followed once, so that records leading back to one end.
        if (!AddOnce(shape, m_Followed))
            return;
        const TopoDS_Shape replacement = m_Context.Value(shape.Oriented(TopAbs_FORWARD));
        if (replacement.IsNull())
            m_Removal = true;
        else if (replacement.IsSame(shape))
            AddOnce(shape, m_Left);
        else if (replacement.ShapeType() == shape.ShapeType() || replacement.ShapeType() == TopAbs_COMPOUND)
            Through(replacement);
        else
            for (TopoDS_Iterator it(replacement); it.More(); it.Next())
                Through(it.Value());
    }

    const BRepTools_ReShape& m_Context;
    std::vector<TopoDS_Shape> m_Left, m_Followed;
    bool m_Removal = false;
};
} // namespace

OcctHistoryThrough::OcctHistoryThrough(const TopoDS_Shape& original, const BRepTools_History& history)
{
    TopTools_IndexedMapOfShape shapes;
    TopExp::MapShapes(original, shapes);
    m_Shapes.reserve(static_cast<std::size_t>(shapes.Extent()));
    for (int i = 1; i <= shapes.Extent(); ++i)
    {
        const TopoDS_Shape& shape = shapes(i);
        if (!BRepTools_History::IsSupportedType(shape))
            continue;
        Images entry{shape, {}, false};
        if (!history.IsRemoved(shape))
        {
            const TopTools_ListOfShape& modified = history.Modified(shape);
            entry.modified = !modified.IsEmpty();
            if (entry.modified)
                entry.images.assign(modified.begin(), modified.end());
            else
                entry.images.push_back(shape);
        }
        m_Shapes.push_back(std::move(entry));
    }
}

void OcctHistoryThrough::Through(const BRepTools_ReShape& context)
{
    Follow follow(context);
    std::vector<TopoDS_Shape> left;
    for (Images& entry : m_Shapes)
    {
        if (std::none_of(entry.images.begin(), entry.images.end(),
                         [&](const TopoDS_Shape& image) { return context.IsRecorded(image); }))
            continue;
        left.clear();
        for (const TopoDS_Shape& image : entry.images)
            follow.Add(image, left);
        entry.modified |= left.size() != 1 || !left.front().IsEqual(entry.shape);
        entry.images.swap(left);
    }
}

Handle(BRepTools_History) OcctHistoryThrough::History() const
{
    Handle(BRepTools_History) history = new BRepTools_History;
    for (const Images& entry : m_Shapes)
    {
        if (entry.images.empty())
            history->Remove(entry.shape);
        else if (entry.modified)
            for (const TopoDS_Shape& image : entry.images)
                history->AddModified(entry.shape, image);
    }
    return history;
}
