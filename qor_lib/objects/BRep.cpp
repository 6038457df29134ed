#include "objects/BRep.h"

#include "objects/ObjectServices.h"
#include "platform/kernel/IwBrep.h"

namespace
{
bool IsSolidBRepObject(const GeomObjectBase* object)
{
    const auto* brep = dynamic_cast<const BRep*>(object);
    return brep && brep->IsSolid();
}

// B-reps answer the objects' solid test from the moment the library is loaded.
const bool c_Installed = [] {
    GetObjectServices().isSolidBRep = &IsSolidBRepObject;
    return true;
}();
}

BRep::BRep(const QUuid& id) : GeomObjectBase(GeomObject_BRep, id)
{
}

BRep* BRep::Create(IwBrep* brep, const CreateOptions& options)
{
    if (!brep)
        return nullptr;
    auto* object = new BRep(options.id);
    object->m_brep = brep;
    object->m_sharedBrep.reset(brep);
    object->m_backPointer.Set(brep, object);
    if (options.propertiesSource)
        options.propertiesSource->CopyPropertiesTo(object);
    return object;
}

BRep::~BRep() = default;

bool BRep::IsSolid() const
{
    if (m_solidState < 0)
        m_solidState = m_brep && m_brep->IsManifoldSolid() ? 1 : 0;
    return m_solidState == 1;
}

bool BRep::GetBoundingBox(BoundingBox& box) const
{
    if (!m_boundingBox.valid && !GetBRepBoundingBox(m_brep, m_boundingBox))
        return false;
    box = m_boundingBox;
    return true;
}

bool GetBRepBoundingBox(IwBrep* brep, BoundingBox& box)
{
    IwExtent3d extent;
    if (!brep || brep->CalcBoundingBox(extent) != IW_SUCCESS || !extent.valid)
        return false;
    const BasePoint3D<double> corners[2] = {{extent.min.x, extent.min.y, extent.min.z},
                                            {extent.max.x, extent.max.y, extent.max.z}};
    box.Initialize(corners, 2);
    return true;
}
