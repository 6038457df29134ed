/*
 * Keeps one shared, writable set of curve edits, created on first use with a default that logs and
 * returns null.
 */
#include "objects/CurveEditLinks.h"

#include "runtime/Log.h"

CurveEditLinks& GetCurveEditLinks()
{
    static CurveEditLinks s_Links{[](const Curve*, size_t) -> Curve*
                                  {
                                      QOR_LOG("Deleting curve edit points is not available");
                                      return nullptr;
                                  }};
    return s_Links;
}
