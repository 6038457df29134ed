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

bool Face::IsReversed() const
{
    if (m_reversed < 0)
    {
        const BRep* parent = GetParentBRep();
        if (!parent)
            return false;
        parent->UpdateReversedFlags();
    }
    return m_reversed == 1;
}

QorVariant Face::GetDatabaseState()
{
    if (BRep* parent = GetParentBRep())
        return parent->GetDatabaseState();
    return QorVariant(static_cast<int32_t>(ObjectDatabaseState_Removed));
}
