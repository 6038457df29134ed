#include "platform/kernel/occt/OcctShapeMap.h"

#include <climits>

namespace
{
// Spreads a key's bits over the low ones a table's mask keeps: pointers are aligned and close together.
std::size_t Spread(std::uint64_t key)
{
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(key ^ (key >> 29));
}

// A shape's hash as OCCT's map of shapes tells them apart: the same element in the same place, whichever
// way it runs.
std::size_t HashOf(const TopoDS_Shape& shape)
{
    const std::uint64_t location =
        shape.Location().IsIdentity() ? 0 : static_cast<std::uint64_t>(shape.Location().HashCode(INT_MAX));
    return Spread(reinterpret_cast<std::uintptr_t>(shape.TShape().get()) ^ (location << 32));
}

std::size_t HashOf(const IwTopology* element)
{
    return Spread(reinterpret_cast<std::uintptr_t>(element));
}

// The table's slot of the first key the test accepts along the key's probe sequence, or of the free slot
// that ends it.
template <class Same>
std::size_t Probe(const std::vector<std::uint32_t>& table, std::size_t hash, std::uint32_t empty, const Same& same)
{
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask)
        if (table[slot] == empty || same(table[slot]))
            return slot;
}
}

template <class Hash>
void IwShapeMap::Grow(std::vector<std::uint32_t>& table, std::size_t count, const Hash& hash)
{
    // At most half full, so that probe runs stay short.
    if (2 * (count + 1) <= table.size())
        return;
    table.assign(table.empty() ? 16 : 2 * table.size(), c_Empty);
    const std::size_t mask = table.size() - 1;
    for (std::uint32_t position = 0; position < count; ++position)
    {
        std::size_t slot = hash(position) & mask;
        while (table[slot] != c_Empty)
            slot = (slot + 1) & mask;
        table[slot] = position;
    }
}

std::size_t IwShapeMap::ShapeSlot(const TopoDS_Shape& shape) const
{
    return Probe(m_byShape, HashOf(shape), c_Empty,
                 [&](std::uint32_t position) { return m_shapes[position].IsSame(shape); });
}

std::size_t IwShapeMap::ElementSlot(const IwTopology* element) const
{
    return Probe(m_byElement, HashOf(element), c_Empty,
                 [&](std::uint32_t position) { return m_keptElements[position] == element; });
}

void IwShapeMap::Bind(const TopoDS_Shape& shape, IwTopology* element)
{
    Grow(m_byShape, m_shapes.size(), [&](std::uint32_t position) { return HashOf(m_shapes[position]); });
    const std::size_t shapeSlot = ShapeSlot(shape);
    std::uint32_t position = m_byShape[shapeSlot];
    if (position == c_Empty)
    {
        position = static_cast<std::uint32_t>(m_shapes.size());
        m_byShape[shapeSlot] = position;
        m_shapes.push_back(shape);
        m_elements.push_back(element);
    }
    else
        m_elements[position] = element;
    Grow(m_byElement, m_keptElements.size(),
         [&](std::uint32_t kept) { return HashOf(m_keptElements[kept]); });
    const std::size_t elementSlot = ElementSlot(element);
    if (m_byElement[elementSlot] != c_Empty)
        return;
    m_byElement[elementSlot] = static_cast<std::uint32_t>(m_keptElements.size());
    m_keptElements.push_back(element);
    m_firstShapes.push_back(position);
}

void IwShapeMap::Add(const IwShapeMap& other)
{
    for (std::size_t position = 0; position < other.m_shapes.size(); ++position)
        Bind(other.m_shapes[position], other.m_elements[position]);
}

TopoDS_Shape IwShapeMap::FindShape(const IwTopology* element) const
{
    if (m_byElement.empty())
        return TopoDS_Shape();
    const std::uint32_t kept = m_byElement[ElementSlot(element)];
    return kept == c_Empty ? TopoDS_Shape() : m_shapes[m_firstShapes[kept]];
}

IwTopology* IwShapeMap::Find(const TopoDS_Shape& shape) const
{
    if (m_byShape.empty())
        return nullptr;
    const std::uint32_t position = m_byShape[ShapeSlot(shape)];
    return position == c_Empty ? nullptr : m_elements[position];
}
