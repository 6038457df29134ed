#pragma once

// The script that tells native code when a page's layout may have changed:
// the stock engine reports no layouts, only changes of the contents size.  It
// runs once per page, after the page was given the global "__qorLayout" (an
// object whose method changed() it calls), and takes that global away.  Any
// change of the document's nodes, attributes or text leads to one call on the
// next turn of the event loop.  (Resizes of the view are the panel's own.)
extern const char* const c_LayoutWatchScript;
