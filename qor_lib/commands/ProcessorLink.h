#pragma once

// What keeps the link between a window process and its command processor to that pair: the socket lives
// in the user's private runtime folder, and the processor's first message presents a random token that
// only the window and the child it spawned know (passed through the child's environment).

#include <QByteArray>
#include <QString>

#include <cstdint>

class InterProcessMemoryReceiver;
class QLocalSocket;

// The processor's first message: a string holding the token.
constexpr uint32_t ProcessorMessage_Token = 0xCDBE0120;

// The environment variable through which the window hands the token to the processor.
inline constexpr char c_ProcessorTokenVariable[] = "QOR_COMMAND_PROCESSOR_TOKEN";

// The full socket path for BuildCommandProcessorServerName(a, b) in the user's runtime folder
// ($XDG_RUNTIME_DIR, or the owner-only folder Qt makes when it is unset).  Empty when there is none.
QString CommandProcessorSocketPath(long long a, long long b);

// 32 random bytes from the system's generator, as 64 hexadecimal characters.
QByteArray GenerateProcessorToken();

// Sends the token message on the socket at once.
void SendProcessorToken(QLocalSocket* socket, const QByteArray& token);

// True when the receiver holds a complete token message whose token equals the expected one (compared
// in constant time).  An empty expected token matches nothing.
bool CheckProcessorToken(InterProcessMemoryReceiver& receiver, const QByteArray& expected);
