/*
 * Looks up the classifier for a face and its outer wire by what it depends on, and builds it on
 * first use. One lock covers the list only during the search, another covers each entry while its
 * classifier is made, so a slow build holds up just the threads that want the same one.
 */
#include "platform/kernel/occt/OcctOuterWireClassifiers.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

bool OcctOuterWireClassifiers::Key::operator==(const Key& other) const
{
    // Surfaces are compared as objects, so equal geometry held in two objects gets two entries.
    if (surface != other.surface || !placement.IsEqual(other.placement) || tolerance != other.tolerance ||
        naturalRestriction != other.naturalRestriction || orientation != other.orientation ||
        !wirePlacement.IsEqual(other.wirePlacement) || children.size() != other.children.size())
        return false;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!children[i].IsEqual(other.children[i]))
            return false;
    return true;
}

const BRepTopAdaptor_FClass2d& OcctOuterWireClassifiers::Of(const TopoDS_Face& forward,
                                                            const TopoDS_Wire& outer)
{
    Key key;
    key.surface = BRep_Tool::Surface(forward, key.placement);
    key.tolerance = BRep_Tool::Tolerance(forward);
    key.naturalRestriction = BRep_Tool::NaturalRestriction(forward);
    key.orientation = outer.Orientation();
    key.wirePlacement = outer.Location();
    // Children are read as stored, without the wire's own orientation and placement, which the key
    // holds separately.
    for (TopoDS_Iterator it(outer, Standard_False, Standard_False); it.More(); it.Next())
        key.children.push_back(it.Value());
    Entry* entry = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (Entry& each : entries_)
            if (each.key == key)
            {
                entry = &each;
                break;
            }
        if (!entry)
        {
            entry = &entries_.emplace_back();
            entry->key = std::move(key);
        }
    }
    const std::lock_guard<std::mutex> lock(entry->making);
    // Tested under the entry's lock, so a thread that waited finds the classifier made.
    if (!entry->classifier)
    {
        // The empty copy keeps the surface, placement and tolerance but no wires, so holes stay
        // out and the caller's face is unchanged.
        TopoDS_Face alone = TopoDS::Face(forward.EmptyCopied());
        alone.Orientation(TopAbs_FORWARD);
        BRep_Builder().Add(alone, outer);
        entry->classifier = std::make_unique<BRepTopAdaptor_FClass2d>(alone, Precision::PConfusion());
    }
    return *entry->classifier;
}
