#pragma once

// The MIME types under which the application's clipboard formats travel on this desktop, by format number,
// and which offered type counts as a format.

#include <QString>

// Number of clipboard formats; a format number at or above it is no format.
constexpr int c_ClipboardFormatCount = 14;

// The MIME type of a format; empty for formats that have none here.
QString ClipboardMimeType(int format);

// Whether data of `type` can be read as `flavor`: the same type, or the flavour is the type without its
// parameters ("text/plain;charset=utf-8" conforms to "text/plain"). Letter case is ignored.
bool MimeTypeConformsTo(const QString& type, const QString& flavor);
