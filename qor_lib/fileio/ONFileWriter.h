#pragma once

// Saving the document, or its selected objects, as a 3DM file: start section with the system's comment,
// properties (the notes), settings (units, tolerance), the tables before the objects (the layers made
// from the object styles, the rest from the data kept of the last opened file on a full save), the
// object table, and after it the history records, the background images and the kept user tables. The
// same steps frame the 3DM data written to memory (clipboard, single objects, the diagnostic dump). Every
// archive call is checked: a writer answers true only when the whole archive was written.

#include "database/FileExchangeLinks.h"
#include "database/Styles.h"

#include <cstdio>
#include <string>
#include <vector>

class ON_BinaryArchive;

// The archive versions the 3DM library writes.
constexpr unsigned c_Default3DMVersion = 5;

// The [3DM] "Version" setting as it stands, brought to the nearest version the library writes (2 to 5,
// or 50); a missing key is added blank, so that users find it, and gives 5.
unsigned Read3DMVersionSetting();
// Read3DMVersionSetting, read once per process.
unsigned GetDefault3DMVersion();
// The version as the library can write it.
unsigned ClampTo3DMWriterVersion(unsigned version);

// Everything up to the object table. A null list stands for the document's own object styles; with a
// given list the layers come from it and the current layer is 0.
bool WriteEverythingBeforeObjects(ON_BinaryArchive& archive, unsigned version, bool fullSave,
                                  const std::vector<CRefPtr<ObjectStyle>>* styles);
// Everything after the object table but the end mark.
bool WriteEverythingAfterObjects(ON_BinaryArchive& archive, bool fullSave);

// The object table of an archive being written. Records are buffered in memory until the table ends, so a
// record the archive refuses (kept bytes of another chunk layout) is rolled back whole and left out, and
// the save goes on; failures to reach the device show when the table ends.
class ONObjectTableWrite
{
public:
    explicit ONObjectTableWrite(ON_BinaryArchive& archive);
    // One record's result: refused records are counted.
    void Note(bool written) { m_leftOut += written ? 0 : 1; }
    // Ends the table; false when it could not be begun or ended. Logs the records left out.
    bool End();

private:
    ON_BinaryArchive& m_archive;
    bool m_begun = false;
    int m_leftOut = 0;
};

// A whole archive of the document (method 0, with the data kept of the last opened file) or of its
// selected objects (method 1) into an open stream, at the version given (brought into the writer's
// range). True only when every byte reached the stream.
bool WriteRhinoFile(FILE* file, SaveMethod_Type method, unsigned version);

// The file at `path` written at the version setting; true only when the file is whole, synced and closed.
// The caller keeps the old file safe and tells the user (WriteDocumentFileSafely).
bool SaveRhinoFile(const std::wstring& path, SaveMethod_Type method);

// Closes a stream written by a library, after flushing and syncing it; false when any step failed.
bool CloseWrittenStream(FILE* file);
