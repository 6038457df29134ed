#pragma once

// The page script that measures the height of the body's content: the lowest
// bottom edge (with its margin) of the elements below the body, leaving out
// those whose height is a percentage of their container, plus the body's own
// bottom margin, padding and border.  Unlike the document's size it does not
// grow with the view that shows the page, nor with a body that a page without
// a doctype stretches to that view.
extern const char* const c_ContentHeightScript;
