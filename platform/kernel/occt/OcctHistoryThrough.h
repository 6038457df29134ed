#pragma once

// A history carried on through contexts, for the shapes it starts from only. OCCT's way, each context's whole
// History() merged into it, follows every shape the context recorded: a crease division's context records
// every edge, wire and face it made on the way, pieces divided again among them, and building that history,
// merging and freeing it cost v5_teapot's B-reps 16 M instructions on the one thread their division waits
// for. Only kernel sources include this.

#include <BRepTools_History.hxx>
#include <BRepTools_ReShape.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

class OcctHistoryThrough
{
public:
    // `history`, of modified and removed shapes only (a copy's, a context's), from the vertices, edges, faces
    // and solids of `original`.
    OcctHistoryThrough(const TopoDS_Shape& original, const BRepTools_History& history);

    // What merging the context's history into it (BRepTools_History::Merge of context.History()) makes of
    // each shape's images, as sets: each is followed through the context's records to the shapes left of it.
    // The images come in the order the records give them; OCCT's come in the order of its hash maps, which
    // follows where the shapes lie in memory.
    void Through(const BRepTools_ReShape& context);

    // The history so far, for the shapes of the original.
    Handle(BRepTools_History) History() const;

private:
    struct Images
    {
        TopoDS_Shape shape;
        // The shape itself while nothing made anything of it; none when it was removed.
        std::vector<TopoDS_Shape> images;
        bool modified;
    };
    std::vector<Images> m_Shapes;
};
