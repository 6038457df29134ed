/*
 * Holds the one shared table of callbacks, built with every entry null on first use.
 */
#include "render/FramePassLinks.h"

FramePassLinks& GetFramePassLinks()
{
    static FramePassLinks links;
    return links;
}
