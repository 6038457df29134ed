#pragma once

// "blend": a smooth curve between one end of each of two curves, with tangent, curvature or third-order
// continuity, or a surface between two edges or chains of edges of surfaces that meets the faces on both
// sides with tangent or curvature continuity; a bulge scales how far either swells out.  The inputs are
// never removed.

#include "commands/GeometryFactory.h"
#include "objects/Curve.h"

#include <utility>
#include <vector>

class BlendFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(BlendFactory)
public:
    ~BlendFactory() override;
    static const wchar_t* GetFactoryName() { return L"blend"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
    // The calculation, then the sync points shown as points.
    void Update() override;
    // The rails shown for picking sync points leave the document first: they are no part of the result.
    void Commit() override;
    void Cancel() override;

    // "g1", "g2", "g3" in any case as 0, 1, 2; anything else 1.
    int GetContinuity() const;
    // The points of "Sync points" two at a time: one on each chain.
    std::vector<std::pair<BasePoint3D<double>, BasePoint3D<double>>> GetSyncPoints() const;

    // An object list with the two rail curves along the edge chains of "Objects", added to the document
    // (empty when the edges do not make two chains); the rails of an earlier call leave the document.
    QorVariant getRails(MethodArgs& args);

private:
    void ReleaseRails();
    void BlendCurves(Curve* first, Curve* second, ObjectVector& created);
    void BlendEdges(const std::vector<Curve*>& edges, ObjectVector& created);

    CRefPtr<Curve> m_Rails[2];
};
