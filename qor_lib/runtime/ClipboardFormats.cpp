/*
 * Puts data blocks on the system clipboard and reads them back, translating between format numbers
 * and MIME types. Formats that are only promised are listed in the clipboard's MIME object and
 * rendered when a reader asks for them, from a copy of the first item kept in file-level state.
 * That state belongs to the last copy: the next copy or the shutdown clears it, and a renderer
 * must have been installed before a promise can be kept.
 */
#include "runtime/ClipboardFormats.h"

#include "platform/os/ClipboardMime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include <climits>
#include <new>
#include <utility>

namespace
{
// Made on first use: the geometry database installs the renderer from a static initialiser of its own,
// which may run before this file's while the library loads.
ClipboardDelayedRenderer& Renderer()
{
    static ClipboardDelayedRenderer renderer;
    return renderer;
}

// The own clip of the last copy that promised formats, to render the promises from.
QByteArray s_KeptClip;
// Stored with the clip because a promise is only rendered from the own geometry format.
ClipboardFormat_t s_KeptClipFormat = ClipboardFormat_None;

// Clipboard content whose promised types are rendered when a reader first asks for them.
class PromisingMimeData : public QMimeData
{
public:
    explicit PromisingMimeData(QStringList promised) : m_Promised(std::move(promised)) {}

    // Lists the stored types first and the promised ones after them, so readers see a promise
    // before any data exists for it.
    QStringList formats() const override { return QMimeData::formats() + m_Promised; }
    bool hasFormat(const QString& type) const override
    {
        return m_Promised.contains(type) || QMimeData::hasFormat(type);
    }

protected:
    // QMimeData calls this for each request of data, which makes it the point where a promise is
    // turned into bytes.
    QVariant retrieveData(const QString& type, QVariant::Type preferred) const override
    {
        if (!m_Promised.contains(type))
            return QMimeData::retrieveData(type, preferred);
        // A successful rendering is kept, so repeated requests for a type run the renderer once.
        // Failures are not kept, and a later request tries again.
        if (!m_Rendered.contains(type))
        {
            const QByteArray data = PasteboardPromiseKeeper(type);
            // A failed rendering answers with no data, so the reader learns that the promise failed.
            if (data.isEmpty())
                return QVariant();
            m_Rendered.insert(type, data);
        }
        return m_Rendered.value(type);
    }

private:
    QStringList m_Promised;
    // Mutable because the rendering happens inside a const override.
    mutable QMap<QString, QByteArray> m_Rendered;
};
} // namespace

void SetClipboardDelayedRenderer(ClipboardDelayedRenderer renderer)
{
    Renderer() = std::move(renderer);
}

const wchar_t* GetQorClipboardFormatName()
{
    return L"Qor geometry clip";
}

std::unique_ptr<QByteArray> AllocPlatformClipboardData(size_t size)
{
    // The block's length is an int, so a larger size_t must be refused before the cast below.
    if (size == 0 || size > size_t(INT_MAX))
        throw std::bad_alloc();
    // The bytes are left uninitialised; the writer has to fill all of them.
    return std::make_unique<QByteArray>(int(size), Qt::Uninitialized);
}

bool BeginAccessPlatformClipboardData(QByteArray* block, uint8_t*& bytes, size_t& length)
{
    if (!block || block->isEmpty())
        return false;
    // data() detaches a shared array, so writing here does not alter other copies. The pointer
    // holds only while the block lives and is not resized.
    bytes = reinterpret_cast<uint8_t*>(block->data());
    length = size_t(block->size());
    return true;
}

bool BeginAccessPlatformClipboardData(const QByteArray* block, const uint8_t*& bytes, size_t& length)
{
    if (!block || block->isEmpty())
        return false;
    // constData() does not detach, so reading makes no copy.
    bytes = reinterpret_cast<const uint8_t*>(block->constData());
    length = size_t(block->size());
    return true;
}

bool SetClipboard(std::vector<SetClipboardInfo>& items, const std::vector<ClipboardFormat_t>& promisedFormats)
{
    s_KeptClip.clear();
    s_KeptClipFormat = ClipboardFormat_None;
    if (!promisedFormats.empty())
    {
        if (items.empty())
            return false;
        // Must come before the loop below, which moves the blocks out of the items. Only the first
        // item is kept, so the own geometry has to be first for its promises to be rendered.
        if (items.front().data)
            s_KeptClip = *items.front().data;
        s_KeptClipFormat = items.front().format;
    }

    QStringList promised;
    // Formats without a MIME type cannot be announced and are left out.
    for (ClipboardFormat_t format : promisedFormats)
        if (const QString type = ClipboardMimeType(format); !type.isEmpty())
            promised << type;
    auto* content = new PromisingMimeData(promised);
    for (SetClipboardInfo& item : items)
    {
        // Taking the block out leaves the item's pointer null; the block is freed at the end of
        // this pass, after its bytes were handed to the MIME object.
        const std::unique_ptr<QByteArray> block = std::move(item.data);
        const QString type = ClipboardMimeType(item.format);
        if (block && !type.isEmpty())
            content->setData(type, *block);
    }
    // The clipboard takes ownership of the MIME object, so it is not deleted here.
    GetPasteboard()->setMimeData(content, QClipboard::Clipboard);
    return true;
}

QClipboard* GetPasteboard()
{
    return QGuiApplication::clipboard();
}

QByteArray CreateUtiFromClipboardFormat(ClipboardFormat_t format)
{
    return ClipboardMimeType(format).toLatin1();
}

ClipboardFormat_t GetQorClipboardFormat(const QString& flavor)
{
    // Formats are tried in ascending number, so the lowest one wins when several conform to the
    // flavour.
    for (int format = 0; format < c_ClipboardFormatCount; ++format)
        if (MimeTypeConformsTo(ClipboardMimeType(format), flavor))
            return ClipboardFormat_t(format);
    return ClipboardFormat_None;
}

void InitClipboardFormatAvailability(std::vector<bool>& available)
{
    available.assign(c_ClipboardFormatCount, false);
    const QMimeData* content = GetPasteboard()->mimeData(QClipboard::Clipboard);
    if (!content)
        return;
    // Looks only at the offered type names; no data is fetched, so a promise counts as available
    // without being rendered.
    for (const QString& flavor : content->formats())
        if (const ClipboardFormat_t format = GetQorClipboardFormat(flavor); format < ClipboardFormat_None)
            available[size_t(format)] = true;
}

bool BeginGetClipboardData(ClipboardFormat_t format, QByteArray& block)
{
    block.clear();
    const QMimeData* content = GetPasteboard()->mimeData(QClipboard::Clipboard);
    if (!content)
        return false;
    for (const QString& flavor : content->formats())
    {
        if (GetQorClipboardFormat(flavor) != format)
            continue;
        // For a promised type of this process this call runs the renderer. An empty answer moves
        // on to the next flavour of the same format.
        QByteArray data = content->data(flavor);
        if (!data.isEmpty())
        {
            block = std::move(data);
            return true;
        }
    }
    return false;
}

QByteArray PasteboardPromiseKeeper(const QString& flavor)
{
    const ClipboardDelayedRenderer& renderer = Renderer();
    // No rendering without a kept clip, when that clip is not the own geometry, or while no
    // renderer is installed.
    if (s_KeptClip.isEmpty() || s_KeptClipFormat != ClipboardFormat_QorGeometry || !renderer)
        return QByteArray();
    if (GetQorClipboardFormat(flavor) != ClipboardFormat_3DM)
        return QByteArray();
    QByteArray rendered;
    if (!renderer(ClipboardFormat_3DM, s_KeptClip, rendered))
        return QByteArray();
    return rendered;
}

void ShutdownClipboard()
{
    s_KeptClip.clear();
    s_KeptClipFormat = ClipboardFormat_None;
}
