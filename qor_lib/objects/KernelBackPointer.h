#pragma once

// The tie from one kernel object to the document object that shows it: the kernel object's back-pointer
// attribute names the document object while the tie holds.  A document object holds one of these for each
// kernel object it ties to itself and lets go of it (Clear, or the holder's destruction) before the kernel
// object is freed; the document object's destructor checks in debug builds that no tie is left, so that no
// kernel object names a destroyed document object.

class GeomObjectBase;
class IwAObject;

class KernelBackPointer
{
public:
    KernelBackPointer() = default;
    ~KernelBackPointer() { Clear(); }
    KernelBackPointer(const KernelBackPointer&) = delete;
    KernelBackPointer& operator=(const KernelBackPointer&) = delete;

    // Ties the kernel object to the owner, letting go of any earlier tie first.
    void Set(IwAObject* kernelObject, GeomObjectBase* owner);
    // Removes the back pointer when it still names the owner.
    void Clear();

    IwAObject* GetKernelObject() const { return m_KernelObject; }

private:
    IwAObject* m_KernelObject = nullptr;
    GeomObjectBase* m_Owner = nullptr;
};
