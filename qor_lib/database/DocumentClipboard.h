#pragma once

// Copy and paste of model objects. A copy puts the objects on the clipboard as the own geometry clip and
// promises 3DM, rendered from the clip when another program asks; a drawing copy puts Illustrator or PDF
// data. A paste takes the richest format present: the own clip, then 3DM, then Illustrator or PDF. Pasted
// data comes from other programs: every length it states is checked against the bytes received, and
// drawing data reaches its reader through a private temporary file. Main thread only.

#include "database/FileExchangeLinks.h"
#include "runtime/ClipboardFormats.h"

#include <string>
#include <vector>

enum IllustratorFormat_t : int32_t
{
    IllustratorFormat_PDF = 0,
    IllustratorFormat_AI = 1,        // clipboard format 6
    IllustratorFormat_AIClassic = 2, // clipboard format 9
};

// Copies the objects (faces as one-face B-reps) with their styles and the construction plane, its origin
// moved to the base point when one is given. False when nothing was put on the clipboard.
bool CopyToClipboard(const std::vector<GeomObjectBase*>& objects, const BasePoint3D<double>* basePoint);
// The copy command: the selected objects of the list, else each selected edit point of the list's objects
// that show their points, as a point object. False when there was nothing to copy.
bool CopyToClipboardCommand(const std::vector<GeomObjectBase*>& objects,
                            const BasePoint3D<double>* basePoint);
// The selection as an Illustrator or PDF drawing written with the options.
bool CopyToClipboardIllustrator(IllustratorFormat_t format, const std::wstring& options);
// Pastes the richest format present; with `orient` the user then places the objects. True when objects
// were pasted.
bool PasteFromClipboard(bool orient);

// The archive held by 3DM clipboard data. Formats 1 and 2 begin with the archive's length (u32) when the
// data is longer than 4 bytes; a stated length beyond the data received is cut back to it.
void Get3DMArchiveFromClipboardData(ClipboardFormat_t format, const uint8_t* data, size_t length,
                                    const uint8_t*& archive, size_t& archiveLength);

// The promised 3DM rendered from the own clip; false when it cannot be.
bool RenderClipboardDelayedFormat(ClipboardFormat_t format, const QByteArray& clip, QByteArray& out);
