#pragma once

// The side pane shares its height between the command palettes and, below them, the context area with
// the command pages.  The context area keeps a share of the pane's height, and the palettes' headers
// compact when the pane's content ("MiddleBody") no longer fits and has to scroll.  The panel window
// runs these after a resize; the page holds the CSS and the compaction itself.  Main thread only.

class UIPanel;

// Whether the side pane's "MiddleBody" element shows a scroll bar; false before the page has loaded.
bool SidePaneHasScrollBar(UIPanel* panel);

// Sets the minimum height of the side pane's "ContextAreaContainer" from the pane's height; true when
// that changed the page.
bool SetSidePaneContextAreaMinHeight(UIPanel* panel, int height);

// Runs the side pane page's "CompactPaletteHeaders" when the page is there.
void CompactCommandPalettes();
