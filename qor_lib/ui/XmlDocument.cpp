/*
 * Turns XML text, given directly or read from a text file, into a Qt document tree, and hands a
 * syntax error back as a small tree of its own instead of through a status value.
 */
#include "ui/XmlDocument.h"

#include "runtime/TextFile.h"

QDomDocument ParseXML(const std::wstring& text)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (document.setContent(QString::fromStdWString(text), &message, &line, &column))
        return document;
    QDomDocument error;
    QDomElement root = error.createElement(QStringLiteral("parsererror"));
    root.setAttribute(QStringLiteral("line"), line);
    root.setAttribute(QStringLiteral("column"), column);
    root.appendChild(error.createTextNode(message));
    error.appendChild(root);
    return error;
}

QDomDocument LoadXML(const std::wstring& path)
{
    std::wstring text;
    if (!LoadTextFile(path, text))
        return QDomDocument();
    return ParseXML(text);
}
