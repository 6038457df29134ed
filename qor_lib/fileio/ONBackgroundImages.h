#pragma once

// The document's background images in a 3DM file: one user table of the system's own after the object
// table, holding the images' shared display options and, per image in the manager's order, its file name,
// placement and hidden flag, and for an embedded image its PNG bytes.  Every record begins with its id and
// its length, so that a reader passes over records it does not know.  The layout binds files already
// written.

#include "script/RefCounted.h"
#include "views/BackgroundImage.h"

#include "platform/opennurbs/ON_Base.h"

#include <string>
#include <vector>

class ON_BinaryArchive;

extern const ON_UUID GUID_BackgroundImageTable;

// What one table held.
struct ONBackgroundImageTable
{
    // The display options, when the table had their record with values the view takes.
    bool settingsPresent = false;
    int drawOrder = 0;
    int showIn = 0;
    int transparency = 0;
    std::vector<CRefPtr<BackgroundImage>> images;
};

// Writes the table when the manager holds at least one image (true, nothing written, when it holds none).
// Main thread.
bool WriteBackgroundImageUserTable(ON_BinaryArchive& archive);
// Reads the content of a begun user table of GUID_BackgroundImageTable; file names of images that are not
// embedded resolve against documentPath.  False when the table is damaged; the images read before the
// damage are kept.  Any thread.
bool ReadBackgroundImageUserTable(ON_BinaryArchive& archive, const std::wstring& documentPath,
                                  ONBackgroundImageTable& table);
// Main thread, when a file was opened: the options go to the view (its listeners told), the images to the
// end of the manager's list.
void ApplyBackgroundImageTable(const ONBackgroundImageTable& table);

// Names are stored in a Windows-style form: an absolute path gets the drive "z:" and backslashes.
std::wstring ToStoredImageFileName(const std::wstring& name);
std::wstring FromStoredImageFileName(const std::wstring& stored);
