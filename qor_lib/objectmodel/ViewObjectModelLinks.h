#pragma once

// What the view object asks of parts built after it: the point picker drops the snap candidates it has
// cached before its first event, since hidden lines decide which snaps a pick may find.  The picker
// installs the entry; until then it is null and nothing is cleared.

struct ViewObjectModelLinks
{
    void (*clearWaitingPointPickerOsnaps)() = nullptr;
};

ViewObjectModelLinks& GetViewObjectModelLinks();
