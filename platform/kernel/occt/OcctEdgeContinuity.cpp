#include "platform/kernel/occt/OcctEdgeContinuity.h"

#include <BRep_Tool.hxx>

void OcctContinuityGatherer::Tell(const TopoDS_Edge& edge, const IwEdge* made, const TopoDS_Face& face,
                                  const IwFace* madeFace)
{
    std::vector<Side>& sides = m_sides[made];
    for (const Side& side : sides)
        if (side.made == madeFace)
            return;
    // OCCT keeps a continuity per pair of surfaces (at their locations), so faces sharing a surface share
    // what it records: each pair of faces is asked as OCCT's algorithms ask it.
    for (const Side& side : sides)
        if (BRep_Tool::HasContinuity(edge, side.face, face))
            m_found.push_back({made, side.made, madeFace, BRep_Tool::Continuity(edge, side.face, face)});
    sides.push_back({face, madeFace});
}

void RecordContinuities(const BRep_Builder& builder, const std::vector<IwEdgeContinuity>& entries,
                        const std::unordered_map<const IwEdge*, TopoDS_Edge>& edges,
                        const std::unordered_map<const IwFace*, TopoDS_Face>& faces,
                        const std::set<const IwFace*>& inSolids)
{
    for (const IwEdgeContinuity& entry : entries)
    {
        if (!inSolids.count(entry.first) || !inSolids.count(entry.second))
            continue;
        const auto edge = edges.find(entry.edge);
        const auto first = faces.find(entry.first);
        const auto second = faces.find(entry.second);
        if (edge != edges.end() && first != faces.end() && second != faces.end())
            builder.Continuity(edge->second, first->second, second->second, entry.continuity);
    }
}

