#include "objects/Face.h"

#include "objects/BRep.h"
#include "objects/Curve.h"

Face::Face(const QUuid& id) : GeomObjectBase(GeomObject_Face, id)
{
}

Face::~Face() = default;

BRep* Face::GetParentBRep() const
{
    return static_cast<BRep*>(GetOwner());
}

QorVariant Face::GetDatabaseState()
{
    if (BRep* parent = GetParentBRep())
        return parent->GetDatabaseState();
    return QorVariant(static_cast<int32_t>(ObjectDatabaseState_Removed));
}
