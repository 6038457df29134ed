#pragma once

// 3DM data written to memory: the clipboard's 3DM flavour (a whole archive of the copied objects), single
// 3DM objects serialised into bytes (the object stream's records), and the diagnostic dump of objects into
// a file. Every in-memory archive is written twice: once to count its bytes, once into a block of exactly
// that size, so a write that does not fit fails instead of growing.

#include "database/FileExchangeLinks.h"

#include <QByteArray>

#include <set>
#include <string>
#include <vector>

class ON_BinaryArchive;
class ON_Object;

// A whole archive of the objects (hidden states kept, no selection) with the document's styles as layers,
// without the data kept of the last opened file. True only when every call succeeded.
bool WriteObjectsToArchive(const ObjectRefList& objects, ON_BinaryArchive& archive, unsigned version);

// The clipboard block: for archive versions 1 and 2 a 32-bit little-endian length and the archive, else the
// archive alone. False, with `out` empty, when there is nothing to write or the archive fails.
bool SaveRhinoFileToClipboardData(const ObjectRefList& objects, unsigned version, QByteArray& out);

// Replaces `bytes` with the object's 3DM serialisation at the default archive version; false (bytes
// empty) when the object does not write.
bool SerializeONObject(const ON_Object* object, std::vector<unsigned char>& bytes);

// The top-level owners of the objects, each once, into a 3DM file at `path` (selection kept, hidden
// states not); with maxBytes, objects stop once the file has grown past it. Nothing for an empty set;
// false when the file could not be written (the user is told, the old file kept).
bool DumpObjects(const std::wstring& path, const std::set<CRefPtr<GeomObjectBase>>& objects, unsigned long maxBytes);
