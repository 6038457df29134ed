/*
 * Runs the calculation service inside the test process and checks the messages it sends back.
 * Calculate and Deliver build a payload in memory and hand it straight to the service's handlers,
 * whose answers travel over a real local socket from the processor end to the window end, where
 * Next reads them. A calculation that lacks objects takes two steps: the request for the ids has
 * to be read before the result that follows Deliver. The object store is reached through a global
 * accessor, so the tests work with newly made objects and their own ids.
 */
#include "ProcessorTestFactories.h"
#include "ProcessorTestLink.h"

#include "commandprocessor/AsyncObjectStore.h"
#include "commandprocessor/CalculationService.h"
#include "commands/FactoryText.h"
#include "database/ObjectStreamMeshes.h"
#include "runtime/ActiveCPlane.h"

namespace
{
// An object of the window: its id, the text of a box factory that names it, and the requested-objects
// payload that carries it.  The object itself is gone, as it is for the processor.
struct WindowObject
{
    QUuid id;
    std::wstring boxText;
    std::vector<uint8_t> requested;
};

// The text and the payload are made while the box still exists. Its references end with this
// function, so afterwards the object can only come back through the payload.
WindowObject MakeWindowObject(double size)
{
    CRefPtr<BRep> box = CreateBox({}, size, size, size);
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"processortestbox", nullptr));
    factory->SetDoubleInput(0, 2);
    factory->SetInput(1, QorVariant(box.Get()));
    InterProcessMemorySender sender;
    // No socket is given: PayloadOf collects the bytes instead of sending them.
    sender.Begin(nullptr, ProcessorMessage_RequestedObjects, 0);
    sender.AddObjects({box.Get()}, false, false, false);
    return {box->GetId(), SerializeFactory(factory), PayloadOf(sender)};
}

// With no input set, the text names no object, so a calculation can answer without a transfer.
std::wstring TextWithoutInputs(const wchar_t* name)
{
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(name, nullptr));
    return SerializeFactory(factory);
}

class CalculationServiceTest : public ::testing::Test
{
protected:
    CalculationServiceTest()
    {
        EnsureTestCoreApplication();
        RegisterProcessorTestFactories();
    }

    // The header is made by hand with a size of 0, as the payload is passed beside it. The handler
    // runs within this call and leaves the factory text in m_Text.
    void Calculate(uint64_t requestId, const std::wstring& text, const std::vector<CalculateEntry>& entries)
    {
        InterProcessMemorySender sender;
        sender.Begin(nullptr, ProcessorMessage_CalculateFactory, requestId);
        AddCalculatePayload(sender, m_Settings, m_Plane, text, entries);
        InterProcessMemoryReceiver receiver;
        receiver.SetMessage({ProcessorMessage_CalculateFactory, ProcessorMessages::c_Magic, requestId, 0},
                            PayloadOf(sender));
        BeginCalculateAsyncFactory(receiver, &m_Link.processor, m_Text);
    }

    // Second half of a calculation: m_Text still holds the text the preceding Calculate put there,
    // and the request id has to be the same for the answer to match.
    void Deliver(uint64_t requestId, const std::vector<uint8_t>& payload)
    {
        InterProcessMemoryReceiver receiver;
        receiver.SetMessage({ProcessorMessage_RequestedObjects, ProcessorMessages::c_Magic, requestId, 0}, payload);
        ReceiveRequestedObjects(receiver, &m_Link.processor, m_Text);
    }

    // The next message the window gets; its type and request id are checked.
    InterProcessMemoryReceiver& Next(uint32_t type, uint64_t requestId)
    {
        // No event loop runs here, so the buffered answer has to be pushed out before the window
        // end waits for it.
        m_Link.processor.flush();
        EXPECT_TRUE(ReceiveMessage(*m_Link.window, m_Received));
        EXPECT_EQ(m_Received.GetType(), type);
        EXPECT_EQ(m_Received.GetRequestId(), requestId);
        // The reference is to m_Received, which the next call overwrites.
        return m_Received;
    }

    // Also called just to take the request off the socket; otherwise the following Next would meet
    // it in place of the result.
    std::vector<QUuid> RequestedIds(uint64_t requestId)
    {
        std::vector<QUuid> ids;
        EXPECT_TRUE(Next(ProcessorMessage_RequestObjects, requestId).ReadIds(ids));
        return ids;
    }

    SocketPair m_Link;
    InterProcessMemoryReceiver m_Received;
    std::wstring m_Text;
    // These values and the plane below are recognisable ones that the first test looks for after
    // Calculate.
    MeshSettings m_Settings{20, 25, true, false};
    BaseParamPlane<double> m_Plane{{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
};
} // namespace

TEST_F(CalculationServiceTest, MissingInputsAreRequestedAndTheResultCarriesObjectsRemovedIdsAndRelations)
{
    const WindowObject target = MakeWindowObject(3);
    // Both ends share this process, so an object still alive here could be found by its id and
    // would not be requested.
    ASSERT_EQ(GeomObjectFromId(target.id), nullptr);
    SelectionInfo selected;
    selected.selected = true;
    selected.selectionOrder = 5;

    Calculate(11, target.boxText, {{target.id, false, selected}});
    EXPECT_EQ(RequestedIds(11), std::vector<QUuid>{target.id});
    EXPECT_EQ(m_Text, target.boxText);
    // Settings and plane are already in force although the calculation still waits for its object.
    MeshSettings applied;
    GetMeshSettings(applied);
    EXPECT_EQ(applied.trimAngleDegrees, 20);
    EXPECT_EQ(applied.srfAngleDegrees, 25);
    EXPECT_TRUE(applied.doDetailedInflections);
    EXPECT_FALSE(applied.degradeLargeSurfaces);
    EXPECT_EQ(GetActiveCPlane().origin, m_Plane.origin);

    Deliver(11, target.requested);
    EXPECT_TRUE(GetAsyncObjectStore().Contains(target.id));
    // The created B-rep arrives with a mesh for every face, so the window need not mesh it.
    static size_t s_MeshedFaces;
    // Static, so the lambda below can count without a capture; it is reset because a static keeps
    // its value when the test is repeated.
    s_MeshedFaces = 0;
    BRepMeshLink& meshLink = GetBRepMeshLink();
    const BRepMeshLink saved = meshLink;
    // Counts the faces that arrive with at least one mesh.
    meshLink.updateWithMeshes = [](BRep* brep, std::vector<StreamFaceMeshes>& meshes) {
        for (const StreamFaceMeshes& face : meshes)
            s_MeshedFaces += face.empty() ? 0 : 1;
        brep->Update(nullptr);
    };
    ResultMessage result;
    const bool read = ReadResult(Next(ProcessorMessage_Result, 11), result);
    // Restored before the assertion, since a failed ASSERT leaves the test at once and the
    // replaced hook would stay for later tests.
    meshLink = saved;
    ASSERT_TRUE(read);
    // One for each face of a box.
    EXPECT_EQ(s_MeshedFaces, 6u);
    // The text starts with the length of the factory name: processortestbox has 16 characters.
    // Calling rfind with position 0 tests the prefix only.
    EXPECT_EQ(result.text.rfind(L"16 processortestbox", 0), 0u) << std::string(result.text.begin(), result.text.end());
    ASSERT_EQ(result.created.size(), 1u);
    EXPECT_EQ(result.created.front()->GetType(), GeomObject_BRep);
    EXPECT_EQ(result.uiObjects.size(), 1u);
    EXPECT_EQ(result.removed, std::vector<QUuid>{target.id});
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].kind, Relation_Replaces);
    EXPECT_EQ(result.records[0].inputs, std::vector<QUuid>{target.id});
    EXPECT_EQ(result.records[0].positions, (std::vector<int64_t>{0, -1}));

    // Everything is held now: answered at once, and the window's selection reaches the stored copy.
    Calculate(12, target.boxText, {{target.id, false, selected}});
    // Next expects a result as the very next message, so a needless request for the object would
    // fail here.
    ResultMessage again;
    ASSERT_TRUE(ReadResult(Next(ProcessorMessage_Result, 12), again));
    EXPECT_EQ(again.created.size(), 1u);
    EXPECT_EQ(GeomObjectFromId(target.id)->GetSelectionOrder(), 5u);

    // Changed in the window: the stale copy goes and the object is asked for again.
    Calculate(13, target.boxText, {{target.id, true, {}}});
    // Checked before anything is delivered: the calculate message alone drops the copy.
    EXPECT_FALSE(GetAsyncObjectStore().Contains(target.id));
    EXPECT_EQ(RequestedIds(13), std::vector<QUuid>{target.id});
}

TEST_F(CalculationServiceTest, StoredObjectsAgeOnlyWithTransfersAndLeaveAfterTenThatDidNotNeedThem)
{
    const WindowObject kept = MakeWindowObject(1);
    const WindowObject idle = MakeWindowObject(1);
    // No object entry is sent; the id inside the factory text is enough to cause the request.
    Calculate(20, idle.boxText, {});
    RequestedIds(20);
    Deliver(20, idle.requested);
    Next(ProcessorMessage_Result, 20);
    // This transfer does not name the idle object, so it counts as the first of its ten.
    Calculate(21, kept.boxText, {});
    RequestedIds(21);
    Deliver(21, kept.requested);
    Next(ProcessorMessage_Result, 21);
    ASSERT_TRUE(GetAsyncObjectStore().Contains(idle.id));

    // Calculations that need no transfer leave the counts alone.
    for (uint64_t request = 30; request < 45; ++request)
    {
        // Fifteen rounds, more than the limit of ten, so the idle object would be gone if plain
        // calculations counted.
        Calculate(request, kept.boxText, {});
        Next(ProcessorMessage_Result, request);
    }
    EXPECT_TRUE(GetAsyncObjectStore().Contains(idle.id));

    // Ten transfers in a row that did not name the idle object (request 21 was the first).
    for (uint64_t request = 50; request < 59; ++request)
    {
        // The last check, at request 58, comes after nine transfers (21 and 50 to 57); request 58
        // itself is the tenth.
        EXPECT_TRUE(GetAsyncObjectStore().Contains(idle.id)) << request;
        // A new object in each round has an unknown id, which forces a transfer.
        const WindowObject other = MakeWindowObject(1);
        Calculate(request, other.boxText, {});
        RequestedIds(request);
        Deliver(request, other.requested);
        Next(ProcessorMessage_Result, request);
    }
    EXPECT_FALSE(GetAsyncObjectStore().Contains(idle.id));
    EXPECT_TRUE(GetAsyncObjectStore().Contains(kept.id)) << "nine transfers without it: it stays";
}

TEST_F(CalculationServiceTest, RequestsThatCannotBeAnsweredGetAnExplicitFailure)
{
    // The length 13 fits the name, so the failure comes from the name being unknown.
    const std::wstring unknown = L"13 nosuchfactory V1\n0\n";
    Calculate(60, unknown, {});
    std::wstring reason;
    EXPECT_TRUE(Next(ProcessorMessage_CalculationFailed, 60).ReadString(reason));
    EXPECT_FALSE(reason.empty());

    // A calculate message cut inside its object entries.
    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_CalculateFactory, 61);
    AddCalculatePayload(sender, m_Settings, m_Plane, TextWithoutInputs(L"processortestempty"),
                        {{QUuid::createUuid(), false, {}}});
    std::vector<uint8_t> payload = PayloadOf(sender);
    // The entry is the last part of the payload and its id alone takes 16 bytes, so losing 10
    // bytes cuts into it while the count still says one.
    payload.resize(payload.size() - 10);
    InterProcessMemoryReceiver cut;
    cut.SetMessage({ProcessorMessage_CalculateFactory, ProcessorMessages::c_Magic, 61, 0}, payload);
    BeginCalculateAsyncFactory(cut, &m_Link.processor, m_Text);
    Next(ProcessorMessage_CalculationFailed, 61);

    // Requested objects whose stream is longer than the message.
    const WindowObject object = MakeWindowObject(1);
    std::vector<uint8_t> requested = object.requested;
    requested.resize(requested.size() / 2);
    Deliver(62, requested);
    Next(ProcessorMessage_CalculationFailed, 62);
}

TEST_F(CalculationServiceTest, EmptyResultIsStillSent)
{
    // Nothing has to be requested, so the result is the first message. It must come even with
    // empty lists, as the window waits for an answer.
    Calculate(70, TextWithoutInputs(L"processortestempty"), {});
    ResultMessage result;
    ASSERT_TRUE(ReadResult(Next(ProcessorMessage_Result, 70), result));
    EXPECT_TRUE(result.created.empty());
    EXPECT_TRUE(result.uiObjects.empty());
    EXPECT_TRUE(result.removed.empty());
    EXPECT_TRUE(result.records.empty());
}
