#pragma once

// The command processor's link to its window: it connects to the socket the window names by the two
// command-line arguments (the window's process id and the tick count of this start), presents the token
// the window put in its environment, and serves calculate-factory and requested-objects messages one at a
// time until the window closes the link.

#include <QString>

class InterProcessMemoryReceiver;
class QLocalSocket;

// How long the processor keeps trying to reach a window that has not started listening yet.
constexpr int c_ProcessorConnectTimeoutMs = 10000;

// Connects to the socket path, trying again until the server listens or the time is up.
bool ConnectToWindow(QLocalSocket& socket, const QString& path, int timeoutMs = c_ProcessorConnectTimeoutMs);

// Serves messages until the link breaks or closes.
void ServeWindow(QLocalSocket& socket);

// The whole processor after start-up: 0 when the window closed the link, 1 when the arguments were wrong
// or no window could be reached.
int RunCommandProcessor(int argc, char** argv);
