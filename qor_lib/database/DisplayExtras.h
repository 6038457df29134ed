#pragma once

// Display-only extras the document lists for the renderer: screen-scaled line sets (guide lines drawn at a
// fixed pixel length) and sprites (screen-space markers).  Both are records of the views and the renderer,
// held here through shared owners; the database never looks inside them except, through the hook below,
// for the points a line set spans.  Main thread only.

#include <memory>
#include <vector>

class BoundingBox;
class ScreenScaledLines;
class Sprite;

struct DisplayExtrasServices
{
    // Unites the points of the line set (each line's first point) into the box. Default: nothing known.
    void (*uniteScreenScaledLinePoints)(const ScreenScaledLines& lines, BoundingBox& box) = nullptr;
};

DisplayExtrasServices& GetDisplayExtrasServices();

// Adding and removing a line set raises the revision and invalidates the dynamic visible-object cache.
void AddScreenScaledLines(const std::shared_ptr<ScreenScaledLines>& lines);
void RemoveScreenScaledLines(const std::shared_ptr<ScreenScaledLines>& lines);
const std::vector<std::shared_ptr<ScreenScaledLines>>& GetScreenScaledLines();
// Sprites raise the revision only; they are drawn in list order.
void AddSprite(const std::shared_ptr<Sprite>& sprite);
void RemoveSprite(const std::shared_ptr<Sprite>& sprite);
const std::vector<std::shared_ptr<Sprite>>& GetSprites();
