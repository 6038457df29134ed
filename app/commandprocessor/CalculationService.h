#pragma once

// The command processor's side of a factory calculation.  The window sends a factory as text with the
// settings it is calculated under and the ids of its input objects; the processor asks for the objects
// it does not hold, rebuilds the factory, calculates it and answers with the created objects and their
// display meshes, the guide geometry, the ids of the objects the result replaces and the relations
// between inputs and outputs.  A request that cannot be answered that way gets a calculation-failed
// message with the reason, so the window never waits for an answer that will not come.  One message at a
// time, on the processor's one thread; answers are sent at once on the socket.

#include <cstdint>
#include <string>

class InterProcessMemoryReceiver;
class QLocalSocket;

// A calculate-factory message: applies the settings, drops changed inputs from the store, and either
// asks for the missing objects or calculates.  The factory text comes back in factoryText, to be kept for
// the requested-objects message of the same request.
void BeginCalculateAsyncFactory(InterProcessMemoryReceiver& receiver, QLocalSocket* socket, std::wstring& factoryText);
// A requested-objects message: stores the objects and calculates the factory text of its request.
void ReceiveRequestedObjects(InterProcessMemoryReceiver& receiver, QLocalSocket* socket,
                             const std::wstring& factoryText);
// Rebuilds the factory, calculates it and sends the result (or the failure).
void EndCalculateAsyncFactory(QLocalSocket* socket, uint64_t requestId, const std::wstring& factoryText);
