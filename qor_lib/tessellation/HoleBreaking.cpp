// Holes must not lie wholly inside one cell, since regions are traced only
// from trims that touch cell borders: such cells are split through the hole.

#include "kernel/BezierDecomposition.h"
#include "tessellation/UVKdTree.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>

namespace
{
constexpr double c_OnBorder = 1e-10;

SurfaceNode* FindCell(UVKdTree& tree, const BasePoint2D<double>& uv)
{
    if (tree.root == nullptr)
        return nullptr;
    return tree.root->kind == 1 ? tree.RecursiveFindNode(static_cast<SplitNode*>(tree.root), uv)
                                : static_cast<SurfaceNode*>(tree.root);
}
} // namespace

void UVKdTree::BreakHolesEarly(const std::vector<IwLoopuse*>& loopuses)
{
    std::vector<RationalBezier>& spans = vars.trimBeziers;
    spans.clear();
    if (loopuses.size() < 2)
    {
        return;
    }
    for (size_t j = 1; j < loopuses.size(); ++j)
    {
        if (loopuses[j] == nullptr)
            continue;
        double uLo = 1e300, uHi = -1e300, vLo = 1e300, vHi = -1e300;
        auto add = [&](double u, double v)
        {
            uLo = std::min(uLo, u);
            uHi = std::max(uHi, u);
            vLo = std::min(vLo, v);
            vHi = std::max(vHi, v);
        };
        IwTArray<IwEdgeuse*> uses;
        loopuses[j]->GetEdgeuses(uses);
        for (IwEdgeuse* use : uses)
        {
            IwCurve* uv = use->GetParameterSpaceCurve();
            if (uv == nullptr || !uv->IsKindOf(IW_TYPE_BSPLINE_CURVE))
                continue;
            spans.clear();
            CreateBeziers(static_cast<IwBSplineCurve*>(uv), spans, false, nullptr);
            for (const RationalBezier& span : spans)
            {
                for (uint32_t k = 0; k < std::min<uint32_t>(2, span.order); ++k)
                    add(span.points[k].x / span.points[k].w, span.points[k].y / span.points[k].w);
                BasePoint3D<double> middle;
                span.Evaluate(0.5, middle);
                add(middle.x, middle.y);
            }
        }
        if (uLo > uHi)
            continue;
        BasePoint2D<double> c{std::clamp(((uLo + uHi) / 2 - uMin) / (uMax - uMin), 0.0, 1.0),
                              std::clamp(((vLo + vHi) / 2 - vMin) / (vMax - vMin), 0.0, 1.0)};
        SurfaceNode* k = FindCell(*this, c);
        if (k == nullptr)
            continue;
        // Onto the cuts of neighbouring cells, so that no sliver cell arises.
        for (int side : {Side_Left, Side_Right})
            for (NeighborListNode* n = k->neighbors[side]; n != nullptr; n = n->next)
                for (double value : {n->neighbor->domain.vMin, n->neighbor->domain.vMax})
                    if (std::abs(c.y - value) < c_OnBorder)
                        c.y = value;
        for (int side : {Side_Bottom, Side_Top})
            for (NeighborListNode* n = k->neighbors[side]; n != nullptr; n = n->next)
                for (double value : {n->neighbor->domain.uMin, n->neighbor->domain.uMax})
                    if (std::abs(c.x - value) < c_OnBorder)
                        c.x = value;
        const UVDomain d = k->domain;
        c.x = std::clamp(c.x, d.uMin, d.uMax);
        c.y = std::clamp(c.y, d.vMin, d.vMax);
        const double fu = (c.x - d.uMin) / (d.uMax - d.uMin);
        const double fv = (c.y - d.vMin) / (d.vMax - d.vMin);
        const bool onU = std::abs(c.x - d.uMin) < c_OnBorder || std::abs(c.x - d.uMax) < c_OnBorder;
        const bool onV = std::abs(c.y - d.vMin) < c_OnBorder || std::abs(c.y - d.vMax) < c_OnBorder;
        if (!onU && !onV)
        {
            // Four cells meet at the centre.
            if (SplitNode* split = SubdivideSrfNode(k, SplitDir_U, fu, c.x))
            {
                SurfaceNode* low = static_cast<SurfaceNode*>(split->low);
                SurfaceNode* high = static_cast<SurfaceNode*>(split->high);
                SubdivideSrfNode(low, SplitDir_V, fv, c.y);
                SubdivideSrfNode(high, SplitDir_V, fv, c.y);
            }
            continue;
        }
        if (onU)
            c.x = std::abs(c.x - d.uMin) < c_OnBorder ? d.uMin : d.uMax;
        if (onV)
            c.y = std::abs(c.y - d.vMin) < c_OnBorder ? d.vMin : d.vMax;
        if (onU)
        {
            for (NeighborListNode* n = k->neighbors[c.x == d.uMin ? Side_Left : Side_Right]; n != nullptr; n = n->next)
            {
                const UVDomain& nd = n->neighbor->domain;
                if (nd.vMin + c_OnBorder < c.y && c.y < nd.vMax - c_OnBorder)
                {
                    SubdivideSrfNode(n->neighbor, SplitDir_V, (c.y - nd.vMin) / (nd.vMax - nd.vMin), c.y);
                    break;
                }
            }
        }
        if (onV)
        {
            for (NeighborListNode* n = k->neighbors[c.y == d.vMin ? Side_Bottom : Side_Top]; n != nullptr; n = n->next)
            {
                const UVDomain& nd = n->neighbor->domain;
                if (nd.uMin + c_OnBorder < c.x && c.x < nd.uMax - c_OnBorder)
                {
                    SubdivideSrfNode(n->neighbor, SplitDir_U, (c.x - nd.uMin) / (nd.uMax - nd.uMin), c.x);
                    break;
                }
            }
        }
        if (onU && !onV)
            SubdivideSrfNode(k, SplitDir_V, fv, c.y);
        else if (onV && !onU)
            SubdivideSrfNode(k, SplitDir_U, fu, c.x);
    }
}

bool UVKdTree::BreakHolesMinimal()
{
    bool result = false;
    ForEachCell(
        [&](SurfaceNode* k)
        {
            TrimSegment* s = k->trimSegments;
            while (s != nullptr)
            {
                if (s->entrySide != 0 || s->loopKind != 1 || s->head == nullptr)
                {
                    s = s->nextInCell;
                    continue;
                }
                double uLo = s->head->uv.x, uHi = uLo, vLo = s->head->uv.y, vHi = vLo;
                for (const TrimPoint* p = s->head; p != nullptr; p = p->next)
                {
                    uLo = std::min(uLo, p->uv.x);
                    uHi = std::max(uHi, p->uv.x);
                    vLo = std::min(vLo, p->uv.y);
                    vHi = std::max(vHi, p->uv.y);
                }
                const UVDomain d = k->domain;
                const double cu = (uLo + uHi) / 2;
                const double cv = (vLo + vHi) / 2;
                const double fu = (cu - d.uMin) / (d.uMax - d.uMin);
                const double fv = (cv - d.vMin) / (d.vMax - d.vMin);
                BasePoint3D<double> a, b, c, e;
                k->Evaluate(0, fv, a);
                k->Evaluate(1, fv, b);
                k->Evaluate(fu, 0, c);
                k->Evaluate(fu, 1, e);
                // Across the longer chord through the hole's centre.
                TrimSegment* taken = k->trimSegments;
                k->trimSegments = nullptr;
                SplitNode* split = (b - a).LengthSq() > (e - c).LengthSq() ? SubdivideSrfNode(k, SplitDir_U, fu, cu)
                                                                           : SubdivideSrfNode(k, SplitDir_V, fv, cv);
                if (split == nullptr)
                {
                    k->trimSegments = taken;
                    s = s->nextInCell;
                    continue;
                }
                result = true;
                SurfaceNode* children[2] = {static_cast<SurfaceNode*>(split->low),
                                            static_cast<SurfaceNode*>(split->high)};
                while (taken != nullptr)
                {
                    TrimSegment* following = taken->nextInCell;
                    double tuLo = 1e300, tuHi = -1e300, tvLo = 1e300, tvHi = -1e300;
                    for (const TrimPoint* p = taken->head; p != nullptr; p = p->next)
                    {
                        tuLo = std::min(tuLo, p->uv.x - 1e-10);
                        tuHi = std::max(tuHi, p->uv.x + 1e-10);
                        tvLo = std::min(tvLo, p->uv.y - 1e-10);
                        tvHi = std::max(tvHi, p->uv.y + 1e-10);
                    }
                    for (SurfaceNode* child : children)
                    {
                        const UVDomain& cd = child->domain;
                        if (tuLo >= cd.uMin && tuHi <= cd.uMax && tvLo >= cd.vMin && tvHi <= cd.vMax)
                        {
                            taken->cell = child;
                            taken->nextInCell = child->trimSegments;
                            child->trimSegments = taken;
                            break;
                        }
                    }
                    taken = following;
                }
                s = k->trimSegments;
            }
        });
    return result;
}
