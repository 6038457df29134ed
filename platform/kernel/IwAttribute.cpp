#include "platform/kernel/IwAttribute.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace
{
std::mutex s_factoryLock;

std::map<std::uint64_t, IwAttributeFactory>& Factories()
{
    static std::map<std::uint64_t, IwAttributeFactory> factories;
    return factories;
}
}

void IwRegisterAttributeFactory(std::uint64_t id, IwAttributeFactory factory)
{
    std::lock_guard lock(s_factoryLock);
    Factories()[id] = factory;
}

IwAttributeFactory IwFindAttributeFactory(std::uint64_t id)
{
    std::lock_guard lock(s_factoryLock);
    const auto it = Factories().find(id);
    return it == Factories().end() ? nullptr : it->second;
}

IwAttribute::IwAttribute(IwContext& context, std::uint64_t id, long behaviour)
    : IwObject(context), m_id(id), m_behaviour(behaviour)
{
}

IwAttribute::~IwAttribute() = default;

IwAttribute* IwAttribute::MakeCopy(IwContext&) const
{
    return nullptr;
}

void IwAttribute::Copy(IwAObject&, IwAObject& to)
{
    if (IwAttribute* copy = MakeCopy(*to.GetContext()))
        to.AddAttribute(copy);
}

void IwAttribute::Destruction(IwAObject&)
{
}

void IwAttribute::GetElements(IwAttributeElements&) const
{
}

void IwAttribute::AddUser(IwAObject* user)
{
    if (!m_firstUser)
        m_firstUser = user;
    else if (user != m_firstUser && !m_otherUsers.Contains(user))
        m_otherUsers.Add(user);
}

void IwAttribute::RemoveUser(IwAObject* user)
{
    std::size_t index = 0;
    if (user == m_firstUser)
    {
        m_firstUser = m_otherUsers.IsEmpty() ? nullptr : m_otherUsers[0];
        if (m_firstUser)
            m_otherUsers.RemoveAt(0);
    }
    else if (m_otherUsers.FindElement(user, index))
    {
        m_otherUsers.RemoveAt(index);
    }
}

IwAObject::~IwAObject()
{
    ReleaseAttributes();
}

IwAttribute* IwAObject::FindAttribute(std::uint64_t id) const
{
    for (IwAttribute* attribute : m_attributes)
    {
        if (attribute->GetAttributeID() == id)
            return attribute;
    }
    return nullptr;
}

IwStatus IwAObject::AddAttribute(IwAttribute* attribute)
{
    if (!attribute || m_attributes.Contains(attribute))
        return IW_ERR_GENERAL;
    m_attributes.Add(attribute);
    attribute->AddUser(this);
    return IW_SUCCESS;
}

IwStatus IwAObject::RemoveAttribute(IwAttribute* attribute, long keep)
{
    std::size_t index = 0;
    if (!attribute || !m_attributes.FindElement(attribute, index))
        return IW_ERR_GENERAL;
    m_attributes.RemoveAt(index);
    attribute->RemoveUser(this);
    if (!keep && !attribute->HasUsers())
        delete attribute;
    return IW_SUCCESS;
}

void IwAObject::GetAttributes(IwTArray<IwAttribute*>& attributes) const
{
    for (IwAttribute* attribute : m_attributes)
        attributes.Add(attribute);
}

void IwAObject::CarryAttributesTo(IwAObject& target)
{
    // A snapshot: Copy may attach attributes to the target, and the target may be this object's twin.  Kernel
    // objects carry a few attributes, which the snapshot holds without allocating.
    constexpr std::size_t c_Few = 8;
    const std::size_t count = m_attributes.GetSize();
    if (count > c_Few)
    {
        const IwTArray<IwAttribute*> attributes = m_attributes;
        for (IwAttribute* attribute : attributes)
            attribute->Copy(*this, target);
        return;
    }
    std::array<IwAttribute*, c_Few> attributes;
    std::copy(m_attributes.begin(), m_attributes.end(), attributes.begin());
    for (std::size_t i = 0; i < count; ++i)
        attributes[i]->Copy(*this, target);
}

void IwAObject::ReleaseAttributes()
{
    while (!m_attributes.IsEmpty())
    {
        IwAttribute* attribute = m_attributes.GetLast();
        attribute->Destruction(*this);
        RemoveAttribute(attribute, 0);
    }
}
