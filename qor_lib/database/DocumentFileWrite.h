#pragma once

// A whole document file written without risking the old one: the writer fills a new file beside the
// target while the old file stays under its name; only when the writer reports the whole file written and
// the file checks out whole on disk does it take the target's name, by one rename. Any failure (no room,
// no permission, a folder or a read-only file in the way, the writer's own error or exception) leaves the
// old file as it was, leaves no other file behind and, except for an exception, tells the user.

#include <functional>
#include <string>

bool WriteDocumentFileSafely(const std::wstring& path,
                             const std::function<bool(const std::wstring& written)>& writer);
