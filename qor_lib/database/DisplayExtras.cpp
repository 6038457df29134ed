#include "database/DisplayExtras.h"

#include "database/GeometryDatabase.h"
#include "database/VisibleObjectCaches.h"

#include <algorithm>

namespace
{
std::vector<std::shared_ptr<ScreenScaledLines>> s_ScreenScaledLines;
std::vector<std::shared_ptr<Sprite>> s_Sprites;

template <typename T> void RemoveEvery(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
} // namespace

DisplayExtrasServices& GetDisplayExtrasServices()
{
    static DisplayExtrasServices services;
    return services;
}

void AddScreenScaledLines(const std::shared_ptr<ScreenScaledLines>& lines)
{
    s_ScreenScaledLines.push_back(lines);
    IncrementGeometryDatabaseRevision();
    InvalidateDynamicVisibleCache();
}

void RemoveScreenScaledLines(const std::shared_ptr<ScreenScaledLines>& lines)
{
    RemoveEvery(s_ScreenScaledLines, lines);
    IncrementGeometryDatabaseRevision();
    InvalidateDynamicVisibleCache();
}

const std::vector<std::shared_ptr<ScreenScaledLines>>& GetScreenScaledLines()
{
    return s_ScreenScaledLines;
}

void AddSprite(const std::shared_ptr<Sprite>& sprite)
{
    s_Sprites.push_back(sprite);
    IncrementGeometryDatabaseRevision();
}

void RemoveSprite(const std::shared_ptr<Sprite>& sprite)
{
    RemoveEvery(s_Sprites, sprite);
    IncrementGeometryDatabaseRevision();
}

const std::vector<std::shared_ptr<Sprite>>& GetSprites()
{
    return s_Sprites;
}
