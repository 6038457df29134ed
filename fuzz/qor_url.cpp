// links: qor_lib
//
// qor:// URLs come from pages, which may be given any text: whatever the URL,
// the mapping names no file outside its root, and a file it lets the access
// manager read lies inside a root once symbolic links are resolved.  The roots
// are a temporary tree with a file beside them and a symbolic link out of the
// UI folder; the input bytes are the URL as UTF-8, tried bare and behind each
// root prefix.

#include "ui/ProtocolFileCache.h"
#include "ui/ProtocolUrl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace
{

struct Tree
{
    QTemporaryDir dir;
    ProtocolRoots roots;
    QStringList canonicalRoots;

    Tree()
    {
        if (!dir.isValid())
            std::abort();
        for (const char* folder : {"ui/sub", "commands", "user", "appdata"})
            QDir(dir.path()).mkpath(QString::fromLatin1(folder));
        for (const char* name : {"secret.txt", "ui/a.htm", "ui/sub/b.htm", "commands/c.js", "user/d.js"})
        {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write(name);
        }
        QFile::link(dir.filePath(QStringLiteral("secret.txt")), dir.filePath(QStringLiteral("ui/out.htm")));
        QFile::link(dir.path(), dir.filePath(QStringLiteral("ui/up")));
        const auto folder = [this](const char* name)
        { return (dir.filePath(QString::fromLatin1(name)) + QLatin1Char('/')).toStdWString(); };
        roots.ui = folder("ui");
        roots.commands = {folder("commands"), folder("user")};
        roots.appData = folder("appdata");
        for (const char* name : {"ui", "commands", "user", "appdata"})
            canonicalRoots << QFileInfo(dir.filePath(QString::fromLatin1(name))).canonicalFilePath() + QLatin1Char('/');
    }

    bool Inside(const QString& path) const
    {
        for (const QString& root : canonicalRoots)
        {
            if (path.startsWith(root))
                return true;
        }
        return false;
    }

    void Check(const std::wstring& url) const
    {
        std::wstring file;
        if (!MapProtocolUrl(url, roots, file))
            return;
        const QString path = QString::fromStdWString(file);
        const QFileInfo info(path);
        // Lexically inside a root, and really inside one when it exists.
        const QString lexical = QDir::cleanPath(path);
        bool lexicallyInside = false;
        for (const std::wstring* root : {&roots.ui, &roots.commands[0], &roots.commands[1], &roots.appData})
            lexicallyInside = lexicallyInside || lexical.startsWith(QString::fromStdWString(*root));
        if (!lexicallyInside || (info.exists() && !Inside(info.canonicalFilePath())))
            std::abort();
        QByteArray bytes;
        ProtocolFileCache cache;
        if (cache.GetFile(file, bytes) && !Inside(info.canonicalFilePath()))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Tree tree;
    const std::wstring text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)).toStdWString();
    tree.Check(text);
    for (const wchar_t* prefix : {L"qor://ui/", L"qor://commands/", L"qor://appdata/"})
        tree.Check(prefix + text);
    return 0;
}
