#pragma once

// Every window of the application is a process of its own. The processes of one installation find each
// other and exchange three kinds of message: a request for the file a window has open, its reply, and the
// announcement of a new last file-dialog folder; a fourth asks a process to bring its window to the front,
// which only the process itself may do on this platform. On them rest the check whether a file is already
// open in another window, the list of all windows for the Window menu and switching between windows.
// Main thread only; a request blocks in a plain toolkit loop for at most 3000 ms.

#include <functional>
#include <string>
#include <vector>

class QJsonObject;

struct OSXMessageReply
{
    int pid = 0;
    std::wstring value;
};

struct MacWindowFile
{
    int pid = 0;
    std::wstring filePath;
    std::wstring displayName;
};

// How long a request waits for the other instances' replies.
constexpr int c_InstanceReplyTimeoutMs = 3000;

// The document's file path, empty for an untitled document. Installed by the geometry database; until then
// every window counts as untitled.
void SetCurrentDocumentPathProvider(std::function<std::wstring()> provider);

// Start-up: removes the sockets that killed instances left behind, then listens for messages under this
// process's name. False when no socket could be made. The socket goes when the application object does.
bool MacInitDistributedNotifications();
// Removes every instance socket whose process has gone or that nobody listens on any more (its process id
// was taken by another program); returns how many.
int RemoveStaleInstanceSockets();

// "$$qor3d_notification_name$$" followed by the process id.
std::wstring BuildDistributedNotificationName(int pid);
// Nothing for pid 0; false when no process took the message.
bool PostNotification(int pid, const QJsonObject& message);
// The other running processes of this installation, by process id.
std::vector<int> GetOtherQorProcesses();

// Sends `message` to every other instance and collects their replies in arrival order; leaves `replies`
// as it was when there is no other instance.
void SendMessageToOtherQorProcesses(const std::wstring& message, std::vector<OSXMessageReply>& replies);
// True when another instance has exactly this file open (letter case counts); that instance comes to front.
bool MacCheckFileOpenInOtherWindow(const std::wstring& path);
// One entry per instance, this one included, sorted by display name.
void MacGetWindowFiles(std::vector<MacWindowFile>& list);
void MacBroadcastLastFileDialogDirectory(const std::wstring& folder);
void MacActivateNextWindow();
void MacActivatePrevWindow();
// Brings this process's main window to the front.
void MacActivateApp();
// Brings the instance with this id to the front (this process: as above).
void MacActivateApp(int pid);

// Dispatches one received message; ignored before the document is initialised and during shutdown.
void NotificationCallback(const QJsonObject& message);
