#pragma once

// What keeps the link between a window process and its command processor to that pair: the socket lives
// in the user's private runtime folder, and the processor's first message presents a random token that
// only the window and the child it spawned know (passed through the child's environment).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

class InterProcessMemoryReceiver;
class QLocalSocket;

// The environment variable through which the window hands the token to the processor.
inline constexpr char c_ProcessorTokenVariable[] = "QOR_COMMAND_PROCESSOR_TOKEN";

// The command-processor executable: "libexec/qor_commandprocessor" in the main library's folder.
std::wstring CommandProcessorExecutablePath();

// The full socket path for BuildCommandProcessorServerName(a, b) in the user's runtime folder
// ($XDG_RUNTIME_DIR, or the owner-only folder Qt makes when it is unset).  Empty when there is none.
QString CommandProcessorSocketPath(long long a, long long b);

// 32 random bytes from the system's generator, as 64 hexadecimal characters.
QByteArray GenerateProcessorToken();
// The payload of a token message: the count, then the 64 characters as 32-bit code points. Before a peer
// presented its token, no longer message is accepted from it.
inline constexpr uint64_t c_ProcessorTokenPayloadLength = 8 + 64 * 4;

// Sends the token message (ProcessorMessage_Token, a string holding the token) on the socket at once.
void SendProcessorToken(QLocalSocket* socket, const QByteArray& token);

// True when the receiver holds a complete token message whose token equals the expected one (compared
// in constant time).  An empty expected token matches nothing.
bool CheckProcessorToken(InterProcessMemoryReceiver& receiver, const QByteArray& expected);
