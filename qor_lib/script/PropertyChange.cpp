#include "script/PropertyChange.h"

#include <algorithm>

PropertyChangeEventReceiver::~PropertyChangeEventReceiver()
{
    if (m_Source)
        m_Source->Disconnect(this, true);
}

PropertyChangeEventSource::~PropertyChangeEventSource()
{
    DisconnectAll();
    for (Announcement* announcement : m_Announcements)
        announcement->sourceDestroyed = true;
}

void PropertyChangeEventSource::Connect(PropertyChangeEventReceiver* receiver)
{
    if (receiver->m_Source)
        receiver->m_Source->Disconnect(receiver, true);
    m_Receivers.push_back(receiver);
    receiver->m_Source = this;
}

void PropertyChangeEventSource::Disconnect(PropertyChangeEventReceiver* receiver, bool noDelete)
{
    auto found = std::find(m_Receivers.begin(), m_Receivers.end(), receiver);
    if (found == m_Receivers.end())
        return;
    RemoveAt(static_cast<size_t>(found - m_Receivers.begin()));
    receiver->m_Source = nullptr;
    if (!noDelete && receiver->m_Owned)
        delete receiver;
}

void PropertyChangeEventSource::DisconnectAll()
{
    while (!m_Receivers.empty())
        Disconnect(m_Receivers.back(), false);
}

void PropertyChangeEventSource::RemoveAt(size_t index)
{
    m_Receivers.erase(m_Receivers.begin() + static_cast<std::ptrdiff_t>(index));
    // Keep running announcements on the receiver they would have told next.
    for (Announcement* announcement : m_Announcements)
    {
        if (index < announcement->next)
            --announcement->next;
    }
}

void PropertyChangeEventSource::NotifyChanged(const std::wstring& name)
{
    Announcement announcement;
    m_Announcements.push_back(&announcement);
    while (announcement.next < m_Receivers.size())
    {
        PropertyChangeEventReceiver* receiver = m_Receivers[announcement.next++];
        receiver->OnChanged(name);
        if (announcement.sourceDestroyed)
            return;
    }
    m_Announcements.erase(std::find(m_Announcements.begin(), m_Announcements.end(), &announcement));
}
