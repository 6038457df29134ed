#pragma once

// A whole document file written without risking the old one: the writer fills a new file beside the
// target while the old file waits under its backup name; only when the writer reports the whole file
// written does the new file take the target's name and the backup go. Any failure (no room, no permission,
// the writer's own error) leaves the old file as it was and tells the user.

#include <functional>
#include <string>

bool WriteDocumentFileSafely(const std::wstring& path,
                             const std::function<bool(const std::wstring& written)>& writer);
