#pragma once

// Walking the glyphs of a text layout with their atlas or geometry entries, as drawing and hit testing do:
// each line's glyph runs in the font texture whose raw font drew them; runs whose glyph and position counts
// differ and glyphs without an atlas entry are skipped.  Main thread only.

#include "render/FontTexture.h"
#include "render/GlyphGeometry.h"
#include "render/TextLayout.h"

#include <QGlyphRun>

// Calls visit(texture, glyph index, position) for each glyph of the runs whose counts agree; stops early when
// visit returns true, and then returns true.
template <typename Visit> bool ForEachLayoutGlyph(FontTexture* texture, const TextLayout& layout, Visit visit)
{
    for (const TextLayout::LayoutInfo& info : layout.lines())
        for (const QGlyphRun& run : info.runs)
        {
            const QVector<quint32> glyphs = run.glyphIndexes();
            const QVector<QPointF> positions = run.positions();
            if (glyphs.size() != positions.size())
                continue;
            FontTexture* runTexture = GetFontTextureForGlyphRun(run, texture);
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                if (visit(*runTexture, glyphs[i], positions[i]))
                    return true;
        }
    return false;
}

// Calls visit(entry, position) for each glyph with an atlas entry, as ForEachLayoutGlyph.
template <typename Visit> bool ForEachAtlasGlyph(FontTexture* texture, const TextLayout& layout, Visit visit)
{
    return ForEachLayoutGlyph(texture, layout,
                              [&](FontTexture& runTexture, uint32_t glyph, const QPointF& position)
                              {
                                  const GlyphTextureCacheEntry* entry = runTexture.GetGlyph(glyph);
                                  return entry && visit(*entry, position);
                              });
}

// Calls visit(entry, position) with each glyph's geometry entry (built on first use), as ForEachLayoutGlyph.
template <typename Visit> bool ForEachGeometryGlyph(FontTexture* texture, const TextLayout& layout, Visit visit)
{
    return ForEachLayoutGlyph(texture, layout,
                              [&](FontTexture& runTexture, uint32_t glyph, const QPointF& position)
                              { return visit(runTexture.GetGlyphGeometry(glyph), position); });
}
