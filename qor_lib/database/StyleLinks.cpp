#include "database/StyleLinks.h"

StyleLinks& GetStyleLinks()
{
    static StyleLinks links;
    return links;
}
