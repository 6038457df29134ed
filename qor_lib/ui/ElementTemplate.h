#pragma once

// The HTML templates of the custom elements: a qor: tag's template is the file
// of its name (lower case, without "qor:", with ".htm") in the UI folder.

#include <functional>
#include <string>

// "qor:ProgressBar" -> "progressbar.htm".
std::wstring GetTemplateFileName(const std::wstring& tagName);
// The template text of the tag; "" when there is no such file.
std::wstring LoadElementTemplate(const std::wstring& tagName);

// Expands a template: %name% becomes the attribute of that name ("" when it is
// missing), %content% the element's text content ("&nbsp;" when empty), %% one
// percent sign.  A name of 1 to 39 letters, digits or "_" must be closed by
// "%"; any other "%" stays as it is.  A name that runs to the end is replaced.
using AttributeLookup = std::function<std::wstring(const std::wstring& name)>;
std::wstring ExpandElementTemplate(const std::wstring& text, const AttributeLookup& attribute,
                                   const std::wstring& content);
