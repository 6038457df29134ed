#include "views/ViewLinks.h"

ViewLinks& GetViewLinks()
{
    static ViewLinks links;
    return links;
}
