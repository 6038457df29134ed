/*
 * Rebinds a lent shape's map and edge list to the copy's elements, looking each original up in the
 * lender's sorted pairs. The OCCT shape itself is shared, and one original without a copy voids
 * the result.
 */
#include "platform/kernel/occt/OcctLentShape.h"

#include "platform/kernel/IwTopology.h"

#include <algorithm>

std::shared_ptr<IwOcctShape> BorrowedShape(const IwOcctLender& lender)
{
    const auto copyOf = [&lender](const IwObject* original) -> IwObject*
    {
        // The search gives the first entry not below the key, which may be another original, hence
        // the equality test.
        const auto found = std::lower_bound(lender.copies.begin(), lender.copies.end(), original,
                                            [](const auto& entry, const IwObject* key) { return entry.first < key; });
        return found == lender.copies.end() || found->first != original ? nullptr : found->second;
    };
    // The lock keeps the lent shape alive until the return, even if the original lets go of it
    // meanwhile.
    const std::shared_ptr<const IwOcctShape> kept = lender.shape.lock();
    if (!kept)
        return nullptr;
    const IwOcctShape& lent = *kept;
    auto borrowed = std::make_shared<IwOcctShape>();
    borrowed->shape = lent.shape;
    for (const TopoDS_Shape& shape : lent.map.Shapes())
    {
        IwObject* copy = copyOf(lent.map.Find(shape));
        if (!copy)
            return nullptr;
        borrowed->map.Bind(shape, static_cast<IwTopology*>(copy));
    }
    borrowed->edgesAsGiven.reserve(lent.edgesAsGiven.size());
    for (const IwEdge* edge : lent.edgesAsGiven)
    {
        IwObject* copy = copyOf(edge);
        if (!copy)
            return nullptr;
        borrowed->edgesAsGiven.push_back(static_cast<const IwEdge*>(copy));
    }
    // Sorted by address, as a conversion leaves them.
    std::sort(borrowed->edgesAsGiven.begin(), borrowed->edgesAsGiven.end());
    borrowed->pacedTrims = lent.pacedTrims;
    borrowed->converted = true;
    borrowed->borrowed = true;
    // Only the box is read under this lock.
    std::lock_guard<std::mutex> boxLock(lent.boxLock);
    borrowed->box = lent.box;
    return borrowed;
}
