#pragma once

// The application's clipboard formats and the system clipboard. Copy and paste of geometry between windows
// (separate processes) and with other applications: a copy puts the own geometry clip as data and promises
// 3DM, rendered only when a reader asks for it; a copy as a drawing puts Illustrator or PDF data with no
// promise. What the data blocks hold belongs to their writers and readers. Main thread only.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QClipboard;

enum ClipboardFormat_t : int32_t
{
    ClipboardFormat_QorGeometry = 0, // the own object stream of objects, styles and the construction plane
    ClipboardFormat_3DMFlavor1 = 1,  // 1-5: 3DM in other applications' flavours, never found here
    ClipboardFormat_3DMFlavor2 = 2,
    ClipboardFormat_3DMFlavor3 = 3,
    ClipboardFormat_3DMFlavor4 = 4,
    ClipboardFormat_3DMFlavor5 = 5,
    ClipboardFormat_Illustrator = 6,
    ClipboardFormat_PDF = 7,
    ClipboardFormat_3DM = 8,
    ClipboardFormat_IllustratorClassic = 9, // a classic type with no counterpart here
    ClipboardFormat_PNG = 10,
    ClipboardFormat_BMP = 11,
    ClipboardFormat_UTF8Text = 12,
    ClipboardFormat_UTF16Text = 13,
    ClipboardFormat_None = 14
};

// A format with its data block, put on the clipboard by SetClipboard.
struct SetClipboardInfo
{
    ClipboardFormat_t format = ClipboardFormat_None;
    std::unique_ptr<QByteArray> data;
};

// Turns the own geometry clip into another format's data, false when it cannot. The geometry database
// installs it; until then promised formats stay without data.
using ClipboardDelayedRenderer =
    std::function<bool(ClipboardFormat_t format, const QByteArray& clip, QByteArray& out)>;
void SetClipboardDelayedRenderer(ClipboardDelayedRenderer renderer);

// "Qor geometry clip".
const wchar_t* GetQorClipboardFormatName();

// A block of `size` bytes for a writer to fill; throws std::bad_alloc when it cannot be made or is empty.
std::unique_ptr<QByteArray> AllocPlatformClipboardData(size_t size);
// False for a null block or one without bytes.
bool BeginAccessPlatformClipboardData(QByteArray* block, uint8_t*& bytes, size_t& length);
bool BeginAccessPlatformClipboardData(const QByteArray* block, const uint8_t*& bytes, size_t& length);

// Replaces the clipboard's content by the items' data (their blocks are consumed) and the promised formats.
// Promises need an item to render from: without items the call fails and the clipboard stays as it was.
bool SetClipboard(std::vector<SetClipboardInfo>& items,
                  const std::vector<ClipboardFormat_t>& promisedFormats);

QClipboard* GetPasteboard();
// The MIME type of a format; empty for formats without one.
QByteArray CreateUtiFromClipboardFormat(ClipboardFormat_t format);
// The first format whose type conforms to the offered type; ClipboardFormat_None when there is none.
ClipboardFormat_t GetQorClipboardFormat(const QString& flavor);
// One entry per format: present on the clipboard.
void InitClipboardFormatAvailability(std::vector<bool>& available);
// A copy of the first non-empty data of the format; false when there is none (or a promise could not be
// kept).
bool BeginGetClipboardData(ClipboardFormat_t format, QByteArray& block);

// The data for a promised type, rendered from the kept clip; empty when it cannot be rendered.
QByteArray PasteboardPromiseKeeper(const QString& flavor);
// Drops the kept clip: promises made before can no longer be kept. Called when the database goes.
void ShutdownClipboard();
