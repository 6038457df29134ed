// Small text and path functions.
#pragma once

// The text after the last slash (empty when the path ends with one), the
// path itself without a slash; null for a null or empty path.
const char* path_basename(const char* path);
// Splits at the last separator: copies the text before it into buffer (which
// may be the text itself; null to copy nothing) and returns the text after
// it.  Without the separator copies the whole text and returns null.  Null
// for a null or empty text, buffer untouched.
const char* str_split_last(const char* text, char separator, char* buffer);
// Case-insensitive comparison; 1 when either text is null.
int str_casecmp_nonnull(const char* a, const char* b);
