#pragma once

// What native code hears when the layout of a frame's page may have changed (see
// platform/webkit/LayoutWatch.h): the stock engine reports only changes of a frame's contents size, which
// never shrinks below the frame's own size and misses a page that grows narrower or shorter inside it.

#include <functional>

class QWebFrame;

// Gives the frame's current page a watch that calls changed, on a later turn of the event loop, after any
// change of the page's nodes, attributes or text.  The watch lives as long as the page.
void InstallPageLayoutWatch(QWebFrame* frame, std::function<void()> changed);
