#pragma once

// Factories flagged may-calculate-in-command-processor calculate in the command-processor process: the
// window sends the factory's text with the state the calculation needs, the processor asks for the input
// objects it lacks, calculates, and returns the created objects with their display meshes, guide
// geometry, the ids of the objects the operation removes and the relations between inputs and results.
// The result is shown as the factory's preview as if it had calculated here.
//
// While a calculation is under way the user keeps working: a new state is sent no sooner than 250 ms
// after the previous send, a superseded calculation is abandoned by killing the processor, and a
// processor that dies ends its calculation as failed.  A processor that cannot be started (no program, no
// private runtime folder, no receiver of run-on-main-thread calls to hear its link), whose window cannot
// listen for it, or that does not connect in time, leaves the calculation to the window process, with the
// reason in the log.  At most one request is outstanding in a window process; it belongs to the async
// factory.  Main thread only.
//
// Construction-history recalculation that follows an update goes the same way, one object at a time:
// each recalculated object's factory is sent as a history request of the factory that started the run,
// except for factories that recalculate in the window, and its result takes the old object's place.  A
// wait for the factory's result lasts until the run has ended.

#include "commands/GeometryFactory.h"

#include <cstdint>
#include <sstream>

class CommandProcessor;
class InterProcessMemoryReceiver;
class InterProcessMemorySender;

// Adds the current display mesh settings to a calculate-factory message, so that the processor meshes its
// results as the window would. The settings and their record are the tessellation's, which installs this.
void SetAddDisplayMeshSettings(void (*add)(InterProcessMemorySender& sender));

// Installs the command-processor path into the factories' command link, and takes it out again, stopping
// the processor and its socket thread within a bounded time.
void InstallAsyncFactoryCalculation();
void ShutdownAsyncFactoryCalculation();

// The factory whose request is outstanding, or null.
GeometryFactoryBase* GetAsyncFactory();
// The process handle the calculations use.
CommandProcessor& GetAsyncFactoryCommandProcessor();
// Starts or renews the processor as its use count and renewal flag ask; false when none could be started.
bool EnsureAsyncFactoryCommandProcessor();
// Whether the running processor's child has connected and proved itself.
bool IsAsyncFactoryCommandProcessorConnected();

// How long a started processor may take to connect before its calculation moves to the window process.
constexpr int c_ProcessorConnectTimeoutMilliseconds = 10000;

namespace AsyncFactoryCalculation
{
// Sends the factory's state to the processor or postpones it; false when the factory must calculate here.
bool BeginAsyncUpdate(GeometryFactoryBase* factory, bool history);
// Posts the calculate-factory message of the factory's request for toSend (the factory itself, or a
// factory of its history run), unless it was sent already.
void SendAsyncFactory(GeometryFactoryBase* factory, GeometryFactoryBase* toSend, uint64_t requestId);
// Abandons the outstanding request; the processor is killed with whatever it was calculating.
void CancelAsyncUpdate(GeometryFactoryBase* factory);
// Waits until the outstanding result is applied; false when the wait was cancelled.
bool WaitForAsyncUpdate(GeometryFactoryBase* factory);
void FinishAsyncWaiter();
// Applies a result message of the factory's outstanding request.
void CompleteAsyncUpdate(GeometryFactoryBase* factory, InterProcessMemoryReceiver& receiver);
// Ends an outstanding request as a failed calculation with an empty preview.
void OnCommandProcessorCrashed(GeometryFactoryBase* factory);
// Routes one message from the processor: results, object requests and failure answers of the outstanding
// request only.
void OnReceivedDataComplete(InterProcessMemoryReceiver& receiver);
} // namespace AsyncFactoryCalculation

// Answers a request-objects message with the live objects it names, which count as sent from then on.
void SendRequestedObjects(InterProcessMemoryReceiver& receiver, bool hideShowPoints);
// Reads the inputs of a factory text and gives them to the factory: 0 on success, 1 when the header cannot
// be read, else the reader's error (the factory then keeps its inputs).
int UnserializeInputsApplyToFactory(std::wistringstream& stream, const ReplaceObjectMap* replacements,
                                    GeometryFactoryBase* factory);
