#pragma once

#include "platform/kernel/IwObject.h"
#include "platform/kernel/IwTArray.h"

#include <cstdint>
#include <vector>

class IwAObject;
class IwAttribute;

// An attribute's payload as flat lists.
struct IwAttributeElements
{
    std::vector<std::int64_t> longs;
    std::vector<double> doubles;
    std::vector<char> characters;
};

// Makes an attribute of a registered id from its stored payload; null when the payload does not fit.
using IwAttributeFactory = IwAttribute* (*)(IwContext& context, long behaviour, const IwAttributeElements& elements);

// Registers the factory of an id (once per id, before B-reps are read; a second call replaces the first).
void IwRegisterAttributeFactory(std::uint64_t id, IwAttributeFactory factory);
IwAttributeFactory IwFindAttributeFactory(std::uint64_t id);

// Data that the host ties to kernel objects. One attribute may be carried by
// several objects (its users); it is freed when its last user lets it go.
//
// When the kernel makes a new object from an old one (a copy, a piece of a
// split, the result of an operation), it calls Copy(old, new) for every
// attribute of the old object; the default asks MakeCopy for an attribute to
// attach to the new object, and attaches nothing when MakeCopy gives null.
// Before an object is destroyed, Destruction(object) is called for each of its
// attributes.
class IwAttribute : public IwObject
{
public:
    IwAttribute(IwContext& context, std::uint64_t id, long behaviour = 0);
    ~IwAttribute() override;

    long GetType() const override { return IW_TYPE_ATTRIBUTE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_ATTRIBUTE || IwObject::IsKindOf(type); }

    std::uint64_t GetAttributeID() const { return m_id; }
    long GetBehaviour() const { return m_behaviour; }

    virtual IwAttribute* MakeCopy(IwContext& context) const;
    virtual void Copy(IwAObject& from, IwAObject& to);
    virtual void Destruction(IwAObject& owner);

    // The payload as flat elements, for the kernel's storage of B-reps and curves;
    // attributes are stored only when a factory for their id is registered.
    virtual void GetElements(IwAttributeElements& elements) const;

    void AddUser(IwAObject* user);
    void RemoveUser(IwAObject* user);
    bool HasUsers() const { return m_firstUser != nullptr; }

private:
    std::uint64_t m_id;
    long m_behaviour;
    // Nearly every attribute has one user, held without an allocation; a shared attribute lists the others.
    // No other users without a first.
    IwAObject* m_firstUser = nullptr;
    IwTArray<IwAObject*> m_otherUsers;
};

// A kernel object that carries attributes.
class IwAObject : public IwObject
{
public:
    explicit IwAObject(IwContext& context) : IwObject(context) {}
    ~IwAObject() override;

    IwAttribute* FindAttribute(std::uint64_t id) const;
    IwStatus AddAttribute(IwAttribute* attribute);
    // Detaches the attribute; it is freed when this was its last user, unless
    // keep is nonzero.
    IwStatus RemoveAttribute(IwAttribute* attribute, long keep);
    void GetAttributes(IwTArray<IwAttribute*>& attributes) const;
    bool HasAttributes() const { return !m_attributes.IsEmpty(); }

    // Carries every attribute of this object to another through Copy, as the
    // kernel does for each object it derives from this one.
    void CarryAttributesTo(IwAObject& target);

protected:
    // Announces the end of the object to its attributes and lets them go. A class
    // calls it in its own destructor when attributes must still see its kind.
    void ReleaseAttributes();

private:
    IwTArray<IwAttribute*> m_attributes;
};
