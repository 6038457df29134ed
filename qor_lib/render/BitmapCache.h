#pragma once

// The pictures of the user interface, loaded once from the UI folder and kept with a copy scaled to the
// device-pixel size they were last drawn at, so that icons stay sharp on high-resolution screens without
// being scaled on every paint.  Entries are never evicted; the document's shutdown empties the cache.
// Main thread only.

#include <QPixmap>

#include <memory>
#include <string>
#include <unordered_map>

struct BitmapCacheEntry
{
    // As loaded; null when the file could not be read.
    QPixmap pixmap;
    // Null until first needed.
    QPixmap scaledPixmap;

    // Makes the scaled copy the size (width, height) × deviceScaleFactor, each rounded, unless it has it.
    void EnsureScaledImage(double deviceScaleFactor, int width, int height);
};

class BitmapCache
{
public:
    // The entry of the name (a path below the UI folder); made and loaded on first request, and kept even
    // when loading failed, so that a missing picture is not looked for again.  Never null.
    std::shared_ptr<BitmapCacheEntry> GetItem(const std::wstring& name);
    void Clear() { m_Items.clear(); }

private:
    std::unordered_map<std::wstring, std::shared_ptr<BitmapCacheEntry>> m_Items;
};

BitmapCache& GetBitmapCache();

// The pixel size of the cached picture; false when it cannot be loaded.
bool GetImageSize(const std::wstring& name, int& width, int& height);
