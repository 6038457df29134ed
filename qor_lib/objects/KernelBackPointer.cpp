#include "objects/KernelBackPointer.h"

#include "kernel/KernelAttributes.h"
#include "objects/GeomObjectBase.h"

void KernelBackPointer::Set(IwAObject* kernelObject, GeomObjectBase* owner)
{
    Clear();
    if (!kernelObject || !owner)
        return;
    SetQorPointer(kernelObject, owner);
    m_KernelObject = kernelObject;
    m_Owner = owner;
    ++owner->m_KernelBackPointers;
}

void KernelBackPointer::Clear()
{
    if (!m_KernelObject)
        return;
    // Another document object may have taken the kernel object over since; its tie stays.
    if (GetQorPointer(m_KernelObject) == m_Owner)
        SetQorPointer(m_KernelObject, nullptr);
    --m_Owner->m_KernelBackPointers;
    m_KernelObject = nullptr;
    m_Owner = nullptr;
}
