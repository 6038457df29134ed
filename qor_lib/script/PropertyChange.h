#pragma once

#include <string>
#include <vector>

class PropertyChangeEventSource;

// Told by name when a property of the script object it is connected to changes.
// Page bindings derive from it (an HTML control or a script callback bound to
// a property).
class PropertyChangeEventReceiver
{
public:
    explicit PropertyChangeEventReceiver(bool owned = false) : m_Owned(owned) {}
    PropertyChangeEventReceiver(const PropertyChangeEventReceiver&) = delete;
    PropertyChangeEventReceiver& operator=(const PropertyChangeEventReceiver&) = delete;
    virtual ~PropertyChangeEventReceiver();

    virtual void OnChanged(const std::wstring& name) = 0;

    PropertyChangeEventSource* GetSource() const { return m_Source; }
    bool IsOwned() const { return m_Owned; }

private:
    friend class PropertyChangeEventSource;

    PropertyChangeEventSource* m_Source = nullptr;
    // An owned receiver is deleted by its source when disconnected from it.
    bool m_Owned;
};

// The receivers connected to one script object, in connection order.
class PropertyChangeEventSource
{
public:
    PropertyChangeEventSource() = default;
    PropertyChangeEventSource(const PropertyChangeEventSource&) = delete;
    PropertyChangeEventSource& operator=(const PropertyChangeEventSource&) = delete;
    ~PropertyChangeEventSource();

    // Moves the receiver here from whatever source it was connected to.
    void Connect(PropertyChangeEventReceiver* receiver);
    // noDelete forbids deleting an owned receiver.
    void Disconnect(PropertyChangeEventReceiver* receiver, bool noDelete);
    // Last connected first; owned receivers are deleted.
    void DisconnectAll();

    // Tells every connected receiver, including those connected while the
    // announcement runs.  Receivers may connect, disconnect or destroy others
    // (and the source itself) from OnChanged without one being skipped.
    void NotifyChanged(const std::wstring& name);

    const std::vector<PropertyChangeEventReceiver*>& GetReceivers() const { return m_Receivers; }

private:
    // One running announcement: the position of the next receiver to tell.
    struct Announcement
    {
        size_t next = 0;
        bool sourceDestroyed = false;
    };

    void RemoveAt(size_t index);

    std::vector<PropertyChangeEventReceiver*> m_Receivers;
    std::vector<Announcement*> m_Announcements;
};
