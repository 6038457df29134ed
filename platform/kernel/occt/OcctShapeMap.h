#pragma once

// Which OCCT face, edge and vertex stands for which kernel element (orientation ignored). Every conversion
// makes one per B-rep, and a cached shape keeps its map for as long as the B-rep lives: the shapes sit in
// one array in the order they were bound, found from either side through two open-addressed tables of
// positions in it, so that binding costs no allocation of its own and letting go of the map frees a few
// blocks, not three nodes per element.

#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

class IwTopology;

class IwShapeMap
{
public:
    // A shape bound again stands for the new element; an element bound again keeps the shape it had first.
    void Bind(const TopoDS_Shape& shape, IwTopology* element);
    IwTopology* Find(const TopoDS_Shape& shape) const;
    // The shape that stands for the element; null when it has none.
    TopoDS_Shape FindShape(const IwTopology* element) const;
    // Binds every shape of another map too.
    void Add(const IwShapeMap& other);
    // Shapes in the order they were bound.
    const std::vector<TopoDS_Shape>& Shapes() const { return m_shapes; }
    // Whether the test holds for any element bound.
    template <class Test> bool AnyElement(const Test& test) const
    {
        for (const IwTopology* element : m_keptElements)
            if (test(*element))
                return true;
        return false;
    }

private:
    static constexpr std::uint32_t c_Empty = UINT32_MAX;

    // The slot of the shape's position in m_byShape, or of the empty slot where it would go.
    std::size_t ShapeSlot(const TopoDS_Shape& shape) const;
    // The slot of the element's position in m_byElement, or of the empty slot where it would go.
    std::size_t ElementSlot(const IwTopology* element) const;
    // The table of `count` keys, made anew at twice its size (from their hashes by position) where one more
    // would fill more than half of it.
    template <class Hash> static void Grow(std::vector<std::uint32_t>& table, std::size_t count, const Hash& hash);

    std::vector<TopoDS_Shape> m_shapes;
    // The element each shape stands for, by the shape's position.
    std::vector<IwTopology*> m_elements;
    // Each element once, in the order first bound, with the position of the first shape bound to it.
    std::vector<IwTopology*> m_keptElements;
    std::vector<std::uint32_t> m_firstShapes;
    // Positions in m_shapes and in m_keptElements, c_Empty where a slot is free; sizes are powers of two.
    std::vector<std::uint32_t> m_byShape, m_byElement;
};
