/*
 * Keeps the one table of links in a function-local static, so that it exists even when another
 * file's static initialiser asks for it first.
 */
#include "factories/arrays/ArrayLinks.h"

ArrayLinks& GetArrayLinks()
{
    static ArrayLinks links;
    return links;
}
