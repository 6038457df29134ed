/*
 * Loads interface pictures on first request and hands out shared entries keyed by full path.
 * GetImageSize goes through GetItem, so asking for a size can read the disk. A step registered at
 * load time empties the cache at document teardown.
 */
#include "render/BitmapCache.h"

#include "render/ImageScaling.h"
#include "runtime/AppFolders.h"
#include "runtime/DocumentComponents.h"

#include <QString>

#include <cmath>

namespace
{
const bool s_TeardownInstalled = []
{
    SetDocumentTeardownStep(DocumentTeardownStep::BitmapCache, [] { GetBitmapCache().Clear(); });
    return true;
}();
} // namespace

void BitmapCacheEntry::EnsureScaledImage(double deviceScaleFactor, int width, int height)
{
    // Halves round away from zero: 15 units at a factor of 1.5 give 22.5 and so 23 pixels.
    const int w = int(std::lround(width * deviceScaleFactor)), h = int(std::lround(height * deviceScaleFactor));
    if (!scaledPixmap.isNull() && scaledPixmap.width() == w && scaledPixmap.height() == h)
        return;
    ScaleQPixmap(pixmap, w, h, scaledPixmap);
}

std::shared_ptr<BitmapCacheEntry> BitmapCache::GetItem(const std::wstring& name)
{
    // The folder is part of the key, so a failure kept while the folder was unknown does not block
    // loading once it is known.
    const std::wstring path = GetUIDir() + name;
    std::shared_ptr<BitmapCacheEntry>& entry = m_Items[path];
    if (!entry)
    {
        entry = std::make_shared<BitmapCacheEntry>();
        // Without a UI folder there is nothing to load (never a name relative to the working folder).
        if (!GetUIDir().empty())
            entry->pixmap.load(QString::fromStdWString(path), nullptr, Qt::ColorOnly);
    }
    return entry;
}

BitmapCache& GetBitmapCache()
{
    static BitmapCache cache;
    return cache;
}

bool GetImageSize(const std::wstring& name, int& width, int& height)
{
    const std::shared_ptr<BitmapCacheEntry> entry = GetBitmapCache().GetItem(name);
    if (entry->pixmap.isNull())
        return false;
    width = entry->pixmap.width();
    height = entry->pixmap.height();
    return true;
}
