// links: qor_lib
//
// Interface XML files (the panel layout) may be broken in any way: whatever
// the text, parsing gives a document, and one that cannot be parsed gives a
// "parsererror" root.  The input bytes are the text as UTF-8.

#include "ui/XmlDocument.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)).toStdWString();
    const QDomDocument document = ParseXML(text);
    if (document.documentElement().isNull())
        abort();
    // Walking the result as the layout reader does touches every node.
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        (void)child.attributes().count();
    return 0;
}
