#pragma once

// XML documents of the interface (the panel layout file), parsed into a
// document tree.

#include <QDomDocument>

#include <string>

// An ill-formed text gives a document whose root element is "parsererror",
// holding the parser's message as its text and the line and column as its
// attributes "line" and "column", so that readers of the document find no
// element they know.
QDomDocument ParseXML(const std::wstring& text);
// The file read with the text-file encoding rules, then parsed; a null
// document when the file cannot be read.
QDomDocument LoadXML(const std::wstring& path);
