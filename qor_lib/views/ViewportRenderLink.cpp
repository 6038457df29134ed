/*
 * Holds the one render link, created empty on first use.
 */
#include "views/ViewportRenderLink.h"

ViewportRenderLink& GetViewportRenderLink()
{
    static ViewportRenderLink link;
    return link;
}
