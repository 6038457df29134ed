#pragma once

// Inputs that a factory removed from the document, kept in the history of the results that follow their
// inputs, so that those results can be rebuilt once the inputs are gone (moving the cutter of a
// difference rebuilds it although its base was replaced by the result).  A kept input is the object
// stream of a copy with ids of its own: the objects later made from it carry those ids, which no document
// object, undo record or file has, so an undo can never bring back a second object with the id of one that
// history holds.  Such objects never enter the document.

#include "objects/GeomObjectBase.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct KeptInput
{
    // The copy's id and its object stream.
    QUuid id;
    std::shared_ptr<const std::vector<uint8_t>> state;
    // The ids of the original's sub-objects (faces, edges, segments) and of the copy's at the same place.
    std::map<QUuid, QUuid> subObjectIds;
};
// Top-level objects a factory text writes as their kept copies.
using KeptInputMap = std::map<const GeomObjectBase*, KeptInput>;

// The copy of a top-level object with new ids into kept; false when it cannot be made or written.
bool KeepInput(const GeomObjectBase* object, KeptInput& kept);

// The object made from a kept stream: it has the given id, is in no document and, while it lives,
// FindKeptInput gives its stream.  Null when the stream does not hold exactly one object with that id, or
// when another live object has the id.
CRefPtr<GeomObjectBase> MakeKeptInputObject(const QUuid& id, std::shared_ptr<const std::vector<uint8_t>> state);

// The stream a live object (top-level) was made from by MakeKeptInputObject, or null.
std::shared_ptr<const std::vector<uint8_t>> FindKeptInput(const GeomObjectBase* object);
