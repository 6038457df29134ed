/*
 * Checks how property change sources and receivers find each other, announce and part, above all
 * when the set of receivers changes or the source dies in the middle of an announcement. Receivers
 * write "tag:name" when told and "~tag" when destroyed into a shared log, so one comparison covers
 * order, delivery and deletion. A receiver created as owned is deleted by its source; the others
 * sit on the stack and must merely be detached.
 */
#include "script/PropertyChange.h"
#include "script/Scriptable.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

struct Object : QorScriptableBase
{
};

struct Receiver : PropertyChangeEventReceiver
{
    // The log may be null for a receiver whose end is of no interest to the test.
    Receiver(std::vector<std::wstring>* log, std::wstring tag, bool owned = false)
        : PropertyChangeEventReceiver(owned), m_Log(log), m_Tag(std::move(tag))
    {
    }
    ~Receiver() override
    {
        if (m_Log)
            m_Log->push_back(L"~" + m_Tag);
    }
    void OnChanged(const std::wstring& name) override
    {
        if (m_Log)
            m_Log->push_back(m_Tag + L":" + name);
        // Runs last because the action may disconnect this receiver or destroy its source.
        if (m_Action)
            m_Action();
    }
    std::vector<std::wstring>* m_Log;
    std::wstring m_Tag;
    std::function<void()> m_Action;
};

TEST(PropertyChange, ConnectMovesBetweenSources)
{
    std::vector<std::wstring> log;
    PropertyChangeEventSource first, second;
    Receiver* receiver = new Receiver(&log, L"r", true);
    first.Connect(receiver);
    second.Connect(receiver);
    EXPECT_TRUE(first.GetReceivers().empty());
    ASSERT_EQ(second.GetReceivers().size(), 1u);
    EXPECT_EQ(receiver->GetSource(), &second);
    EXPECT_TRUE(log.empty()); // moved, not deleted
    // The receiver is owned, so disconnecting deletes it and the pointer must not be used again.
    second.Disconnect(receiver, false);
    EXPECT_EQ(log, std::vector<std::wstring>{L"~r"});
}

TEST(PropertyChange, DestroyingObjectDeletesOwnedReceiversLastFirst)
{
    std::vector<std::wstring> log;
    {
        CRefPtr<Object> object(new Object);
        object->GetPropertyChangeEventSource().Connect(new Receiver(&log, L"a", true));
        object->GetPropertyChangeEventSource().Connect(new Receiver(&log, L"b", true));
    }
    // The object's last reference went at the end of the block, and its receivers go in reverse
    // order of connection.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"~b", L"~a"}));
}

TEST(PropertyChange, DestroyedReceiverIsNotTold)
{
    std::vector<std::wstring> log;
    PropertyChangeEventSource source;
    Receiver kept(&log, L"kept");
    {
        // Dies at the end of the block while still connected, and has to take itself off the
        // source's list. It has no log, so the expected text holds only what "kept" wrote.
        Receiver gone(nullptr, L"gone");
        source.Connect(&gone);
        source.Connect(&kept);
    }
    ASSERT_EQ(source.GetReceivers().size(), 1u);
    source.NotifyChanged(L"x");
    EXPECT_EQ(log, std::vector<std::wstring>{L"kept:x"});
    source.Disconnect(&kept, false); // not owned: survives
}

TEST(PropertyChange, ReceiverConnectedDuringAnnouncementIsTold)
{
    std::vector<std::wstring> log;
    PropertyChangeEventSource source;
    Receiver late(&log, L"late");
    Receiver first(&log, L"first");
    // The check for a source makes sure that "late" is connected only once. Although it joins
    // during the announcement, it is told of the same change.
    first.m_Action = [&]
    {
        if (!late.GetSource())
            source.Connect(&late);
    };
    source.Connect(&first);
    source.NotifyChanged(L"x");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"first:x", L"late:x"}));
}

TEST(PropertyChange, ReceiverDisconnectingItselfSkipsNobody)
{
    std::vector<std::wstring> log;
    PropertyChangeEventSource source;
    Receiver a(&log, L"a"), b(&log, L"b"), c(&log, L"c");
    // Leaving during the announcement moves the later receivers forward, and b must still get its
    // turn.
    a.m_Action = [&] { source.Disconnect(&a, true); };
    source.Connect(&a);
    source.Connect(&b);
    source.Connect(&c);
    source.NotifyChanged(L"x");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"a:x", L"b:x", L"c:x"}));
}

TEST(PropertyChange, ObjectDestroyedDuringAnnouncement)
{
    std::vector<std::wstring> log;
    // This single reference is released by the first receiver's action, so the object and its
    // source are destroyed while NotifyChanged is still running.
    Object* object = new Object;
    object->AddRef();
    Receiver first(&log, L"first");
    first.m_Action = [&] { object->Release(); };
    object->GetPropertyChangeEventSource().Connect(&first);
    object->GetPropertyChangeEventSource().Connect(new Receiver(&log, L"second", true));
    object->GetPropertyChangeEventSource().NotifyChanged(L"x");
    // The second receiver is owned and is deleted without being told. The first survives, and its
    // source pointer is cleared so that it does not dangle.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"first:x", L"~second"}));
    EXPECT_EQ(first.GetSource(), nullptr);
}

} // namespace
