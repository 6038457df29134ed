#include "platform/kernel/occt/OcctHolds.h"

#include <TopoDS_Iterator.hxx>

namespace
{
constexpr unsigned TypeBit(int type)
{
    return 1u << type;
}

// The types of the children an element of each type may have, from the compound to the vertex: OCCT's builder
// refuses any other child (TopoDS_Builder::Add), and only the builder gives an element children. A wire holds
// only edges and a shell only faces, so that a search for what lies outside those need not enter them.
constexpr unsigned c_ChildTypes[TopAbs_SHAPE] = {
    TypeBit(TopAbs_COMPOUND) | TypeBit(TopAbs_COMPSOLID) | TypeBit(TopAbs_SOLID) | TypeBit(TopAbs_SHELL) |
        TypeBit(TopAbs_FACE) | TypeBit(TopAbs_WIRE) | TypeBit(TopAbs_EDGE) | TypeBit(TopAbs_VERTEX),
    TypeBit(TopAbs_SOLID),
    TypeBit(TopAbs_SHELL) | TypeBit(TopAbs_EDGE) | TypeBit(TopAbs_VERTEX),
    TypeBit(TopAbs_FACE),
    TypeBit(TopAbs_WIRE) | TypeBit(TopAbs_VERTEX),
    TypeBit(TopAbs_EDGE),
    TypeBit(TopAbs_VERTEX),
    0,
};

// Whether an element of type `kind` may hold one of `type` below it without one of `avoid` between. Types
// order from the most complex, and every child is of a simpler type than its parent but a compound's compound,
// which can hold nothing its parent cannot.
constexpr bool MayHoldBelow(int kind, int type, int avoid)
{
    if (c_ChildTypes[kind] & TypeBit(type))
        return true;
    for (int child = kind + 1; child < TopAbs_SHAPE; ++child)
        if ((c_ChildTypes[kind] & TypeBit(child)) && child != avoid && MayHoldBelow(child, type, avoid))
            return true;
    return false;
}

// The types of the elements worth entering in a search for each type that keeps out of each type (or of none,
// TopAbs_SHAPE).
struct EnteredTypes
{
    unsigned types[TopAbs_SHAPE][TopAbs_SHAPE + 1] = {};
    constexpr EnteredTypes()
    {
        for (int type = 0; type < TopAbs_SHAPE; ++type)
            for (int avoid = 0; avoid <= TopAbs_SHAPE; ++avoid)
                for (int kind = 0; kind < TopAbs_SHAPE; ++kind)
                    if (kind != avoid && MayHoldBelow(kind, type, avoid))
                        types[type][avoid] |= TypeBit(kind);
    }
};
constexpr EnteredTypes c_Entered;

bool HoldsBelow(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, unsigned entered)
{
    // Types depend on neither orientation nor location: the children need not be given them.
    for (TopoDS_Iterator child(shape, Standard_False, Standard_False); child.More(); child.Next())
    {
        const TopAbs_ShapeEnum kind = child.Value().ShapeType();
        if (kind == type)
            return true;
        if ((entered & TypeBit(kind)) && HoldsBelow(child.Value(), type, entered))
            return true;
    }
    return false;
}
} // namespace

bool OcctHolds(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, TopAbs_ShapeEnum avoid)
{
    if (shape.IsNull() || type == TopAbs_SHAPE)
        return false;
    const TopAbs_ShapeEnum kind = shape.ShapeType();
    if (kind == type)
        return true;
    const unsigned entered = c_Entered.types[type][avoid];
    return (entered & TypeBit(kind)) && HoldsBelow(shape, type, entered);
}
