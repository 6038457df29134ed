#pragma once

// An export cell: a small B-spline surface over the unit square, cut from the
// face's surface by knot insertion. Its record has the kernel's raw surface
// layout and lives in the thread's byte pool, or on the heap when it is larger
// than a pool record may be.

#include "tessellation/KdTreeNodes.h"

#include <cstdint>

struct IwGwSurfaceHeader;

// A surface record and where its memory comes from.
struct NurbsRecord
{
    IwGwSurfaceHeader* header = nullptr;
    // Heap memory that the holder frees; else pool memory recycled with the tree.
    bool onHeap = false;

    explicit operator bool() const { return header != nullptr; }
    void Release();
};

class NURBSNode : public SurfaceNode
{
public:
    NURBSNode() { InitializeCell(nullptr); }
    ~NURBSNode() { surface.Release(); }
    NURBSNode(const NURBSNode&) = delete;
    NURBSNode& operator=(const NURBSNode&) = delete;

    void Evaluate(double u, double v, BasePoint3D<double>& point) override;
    void Evaluate(double u, double v, BasePoint3D<double>& point, BasePoint3D<double>& normal) override;
    void EvaluateCorner(unsigned corner, BasePoint3D<double>& point, BasePoint3D<double>& normal) override;
    SurfaceNode* Split(SplitNode* parent, SplitDir_Type dir, double t, UVKdTree& tree) override;

    // One Bezier patch: as many control points as the order in both directions.
    bool IsBezier() const;

    // Over [0, 1]²; owned by the cell.
    NurbsRecord surface;

    // What evaluating, testing and cutting the cell need of its record, read
    // once per record: reading the record's header costs more than a Bezier
    // evaluation.
    struct PatchLayout
    {
        IwGwSurfaceHeader* record = nullptr;
        bool bezier = false;
        BasePoint4D<double>* points = nullptr;
        uint32_t orderU = 0;
        uint32_t orderV = 0;
    };
    const PatchLayout& Layout();

private:
    PatchLayout layout;
};
