#include "platform/kernel/IwPolyBrep.h"

#include <algorithm>

IwPolyVertex::IwPolyVertex(IwPolyBrep& owner, const IwPoint3d& point, double tolerance)
    : IwAObject(*owner.GetContext()), m_owner(&owner), m_point(point), m_tolerance(tolerance)
{
}

IwPolyBrep::IwPolyBrep(IwContext& context, double tolerance, const Sizes& sizes)
    : IwAObject(context), m_tolerance(tolerance), m_sizes(sizes)
{
    m_vertices.reserve(static_cast<std::size_t>(std::max(0L, sizes[0])));
}

IwPolyBrep::~IwPolyBrep()
{
    // Newest first, as the vertices were made.
    while (!m_vertices.empty())
        m_vertices.pop_back();
}

IwPolyBrep* IwPolyBrep::Copy(IwContext& context) const
{
    auto* copy = new IwPolyBrep(context, m_tolerance, m_sizes);
    const_cast<IwPolyBrep*>(this)->CarryAttributesTo(*copy);
    for (const auto& vertex : m_vertices)
        vertex->CarryAttributesTo(*copy->CreateVertex(vertex->GetPoint(), vertex->GetTolerance()));
    return copy;
}

IwPolyVertex* IwPolyBrep::CreateVertex(const IwPoint3d& point, double tolerance)
{
    m_vertices.push_back(std::make_unique<IwPolyVertex>(*this, point, tolerance));
    return m_vertices.back().get();
}

void IwPolyBrep::GetVertices(IwTArray<IwPolyVertex*>& vertices) const
{
    for (const auto& vertex : m_vertices)
        vertices.Add(vertex.get());
}
