#pragma once

// The window's end of the link to the command processor.  One "Socket Thread" owns the local server and
// the connection; the main thread reaches it only through posted events (set up, close, send), so the
// socket needs no lock.  Complete messages cross to the main thread with their receiver, which changes
// owner: the socket thread never waits for the main thread, so shutting down cannot deadlock.
//
// Only the spawned child may talk to the window: the socket lies in the user's runtime folder with
// user-only permissions, the connecting peer must be the spawned child's process id under this user id,
// and its first message must present the random token the child was given through its environment.

#include <cstdint>
#include <functional>
#include <memory>

class QByteArray;

class InterProcessMemoryReceiver;
struct InterProcessMemorySenderData;

// What the main thread is told.  Both run on the main thread and are skipped while shutting down.
struct CommandProcessorLinkHandlers
{
    // A whole message arrived; the receiver is the handler's for the call.
    std::function<void(InterProcessMemoryReceiver& receiver)> onMessage;
    // The child of the given start connected and proved itself.
    std::function<void(uint64_t generation)> onConnected;
    // The link of the given start cannot listen, so its child will never connect.
    std::function<void(uint64_t generation)> onListenFailed;
};
void SetCommandProcessorLinkHandlers(CommandProcessorLinkHandlers handlers);

// Listens for the child of one processor start (generation) with the given process id and token; a new
// set-up replaces what was left of the previous link.  Starts the socket thread on first use.
void SetUpCommandProcessorLink(uint64_t generation, long long processId, long long tickCount, int childProcessId,
                               const QByteArray& token);
// Drops the connection, the server and a message still waiting for the connection.
void CloseCommandProcessorLink();
// Hands a finished message to the socket thread, which sends it and frees it; before the child has
// connected only the latest message waits.  Freed at once while the application shuts down.
void SendToCommandProcessor(InterProcessMemorySenderData* data);
// Stops the socket thread, waiting at most timeoutMs; true when it ended.  A thread that does not end in
// time is left to the process's exit rather than destroyed under its own feet.
bool StopCommandProcessorSocketThread(int timeoutMs);
