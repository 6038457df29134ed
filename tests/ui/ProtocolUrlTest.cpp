#include "TestApplication.h"

#include "runtime/AppFolders.h"
#include "ui/ProtocolFileCache.h"
#include "ui/ProtocolUrl.h"
#include "ui/QorNetworkAccessManager.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Gives UTF-8 text, so that GoogleTest prints paths readably when a comparison fails.
std::string Narrow(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// A tree of roots in a temporary folder, with a file beside them that no URL may reach.
class ProtocolRootsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT ends SetUp, and GoogleTest then does not run the test body.
        ASSERT_TRUE(m_Dir.isValid());
        for (const char* folder : {"ui/sub", "commands", "user", "extra1", "extra2", "appdata"})
            ASSERT_TRUE(QDir(m_Dir.path()).mkpath(QString::fromLatin1(folder)));
        Write("secret.txt", "secret");
        Write("ui/Dialog.htm", "<html></html>");
        // A file whose name holds a question mark, so that a mapper which kept part of the query
        // would find a real file and give the wrong path.
        Write("ui/a.htm?x=1", "odd name");
        Write("ui/sub/page.htm", "sub");
        Write("commands/Box.js", "built-in");
        Write("user/Mine.js", "user's");
        // Extra.js is in the last root only, so finding it means passing the three before it.
        // Both.js is in two roots and shows that the earlier one wins.
        Write("extra2/Extra.js", "second extra");
        Write("extra1/Both.js", "first extra");
        Write("extra2/Both.js", "second extra");
        // The link's own name is harmless and inside the root; only following it shows that it
        // leads outside.
        ASSERT_TRUE(QFile::link(m_Dir.filePath(QStringLiteral("secret.txt")), m_Dir.filePath(QStringLiteral("ui/link.htm"))));
        roots.ui = Folder("ui");
        // The order is the search order. A name found in none of these folders maps to the first
        // one, as Nowhere.js does.
        roots.commands = {Folder("commands"), Folder("user"), Folder("extra1"), Folder("extra2")};
        roots.appData = Folder("appdata");
    }

    std::wstring Folder(const char* name) const
    {
        // Roots end with a slash, so a relative name can be appended to them directly.
        return (m_Dir.filePath(QString::fromLatin1(name)) + QLatin1Char('/')).toStdWString();
    }
    void Write(const char* name, const char* text)
    {
        // The file closes when this function returns, so its content is on disk for the next step.
        QFile file(m_Dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_Dir;
    ProtocolRoots roots;
};

TEST_F(ProtocolRootsTest, UrlsMapToFilesInsideTheirRoot)
{
    // The query is cut at the first question mark: "a.htm?x=1?y=2" gives "a.htm", where a cut at
    // the last one would give the existing "a.htm?x=1". An escaped slash, as in "sub%2Fpage.htm",
    // counts as a folder separator.
    const struct
    {
        const wchar_t* url;
        const char* file; // relative to the temporary folder
    } cases[] = {
        {L"qor://ui/Dialog.htm", "ui/Dialog.htm"},
        {L"qor://ui/Dialog.htm?title=abc", "ui/Dialog.htm"},
        {L"qor://ui/Dialog.htm#part", "ui/Dialog.htm"},
        {L"qor://ui/a.htm?x=1?y=2", "ui/a.htm"},
        {L"qor://ui/sub/page.htm", "ui/sub/page.htm"},
        {L"qor://ui/sub%2Fpage.htm", "ui/sub/page.htm"},
        {L"qor://ui/Missing.htm", "ui/Missing.htm"},
        {L"qor://commands/Box.js", "commands/Box.js"},
        {L"qor://commands/Mine.js", "user/Mine.js"},
        {L"qor://commands/Extra.js", "extra2/Extra.js"},
        {L"qor://commands/Both.js", "extra1/Both.js"},
        {L"qor://commands/Nowhere.js", "commands/Nowhere.js"},
        {L"qor://appdata/x.htm", "appdata/x.htm"},
    };
    for (const auto& c : cases)
    {
        std::wstring file;
        EXPECT_TRUE(MapProtocolUrl(c.url, roots, file)) << Narrow(c.url);
        EXPECT_EQ(Narrow(file), m_Dir.filePath(QString::fromLatin1(c.file)).toStdString()) << Narrow(c.url);
    }
}

TEST_F(ProtocolRootsTest, HostileUrlsNameNoFile)
{
    // The absolute path begins with a slash. The cases below append it whole, after a second slash
    // or after the root's own, and once with that first slash replaced by its escape, hence
    // substr(1).
    const std::wstring absolute = m_Dir.filePath(QStringLiteral("secret.txt")).toStdWString();
    // The scheme is case-sensitive and a root needs a file name after it. Dot segments, doubled
    // slashes and backslashes are refused in plain and escaped form, even where the result would
    // stay inside the root, as with "./Dialog.htm" and "sub//page.htm". The last two cases are
    // names of excessive length.
    const std::wstring cases[] = {
        L"",
        L"qor://",
        L"qor://ui/",
        L"qor://other/x.htm",
        L"QOR://ui/Dialog.htm",
        L"qor://ui/../secret.txt",
        L"qor://ui/sub/../../secret.txt",
        L"qor://ui/%2e%2e/secret.txt",
        L"qor://ui/%2E%2E%2Fsecret.txt",
        L"qor://ui/..%2fsecret.txt",
        L"qor://ui/..%5csecret.txt",
        L"qor://ui/..\\secret.txt",
        L"qor://ui/Dialog.htm%00.png",
        L"qor://ui/./Dialog.htm",
        L"qor://ui//" + absolute,
        L"qor://ui/" + absolute,
        L"qor://ui/%2F" + absolute.substr(1),
        L"qor://ui/link.htm",
        L"qor://ui/link.htm?x=1",
        L"qor://ui/sub//page.htm",
        L"qor://commands/../secret.txt",
        L"qor://commands/%2e%2e/secret.txt#x",
        L"qor://appdata/../secret.txt",
        L"qor://ui/" + std::wstring(4096, L'a'),
        L"qor://ui/" + std::wstring(300, L'b') + L".htm",
    };
    for (const std::wstring& url : cases)
    {
        std::wstring file;
        // The message shows the first 80 characters only, because one of the cases is longer than
        // 4096.
        EXPECT_FALSE(MapProtocolUrl(url, roots, file)) << Narrow(url.substr(0, 80)) << " -> " << Narrow(file);
    }
    // Decoded once only: "%252e%252e" is a name of its own, inside the root.
    std::wstring file;
    // One pass turns "%252e%252e" into "%2e%2e", an ordinary folder name; a second pass would turn
    // that into ".." and leave the root. The mapping succeeds although no such folder exists.
    ASSERT_TRUE(MapProtocolUrl(L"qor://ui/%252e%252e/secret.txt", roots, file));
    EXPECT_EQ(Narrow(file), Narrow(roots.ui) + "%2e%2e/secret.txt");
}

// The extension is compared without regard to case, and an unknown one gives a null pointer. A
// name without a dot is taken as the extension itself, so "css" has a type and "noextension" has
// none.
TEST(ProtocolUrl, MimeTypes)
{
    EXPECT_STREQ(GetMimeType(L"a/b.HTM"), L"text/html");
    EXPECT_STREQ(GetMimeType(L"x.js"), L"text/jscript");
    EXPECT_STREQ(GetMimeType(L"x.jpeg"), L"image/jpeg");
    EXPECT_EQ(GetMimeType(L"x.txt"), nullptr);
    EXPECT_EQ(GetMimeType(L"noextension"), nullptr);
    EXPECT_STREQ(GetMimeType(L"css"), L"text/css");
}

TEST_F(ProtocolRootsTest, CacheKeepsFilesAndServesEmptyOnes)
{
    ProtocolFileCache cache;
    const std::wstring page = m_Dir.filePath(QStringLiteral("ui/Dialog.htm")).toStdWString();
    QByteArray bytes;
    ASSERT_TRUE(cache.GetFile(page, bytes));
    EXPECT_EQ(bytes, QByteArray("<html></html>"));
    // With the file gone from disk, the next read can succeed only from the cache. The 13 bytes
    // are the length of "<html></html>".
    ASSERT_TRUE(QFile::remove(QString::fromStdWString(page)));
    EXPECT_TRUE(cache.Has(page));
    ASSERT_TRUE(cache.GetFile(page, bytes));
    EXPECT_EQ(bytes.size(), 13);

    // An empty file is a success with no bytes, so callers must go by the returned flag and not by
    // the size. A missing file and a folder both fail, and the missing one leaves no entry behind.
    Write("ui/empty.htm", "");
    EXPECT_TRUE(cache.GetFile(Folder("ui") + L"empty.htm", bytes));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_FALSE(cache.GetFile(Folder("ui") + L"missing.htm", bytes));
    EXPECT_FALSE(cache.GetFile(Folder("ui") + L"sub", bytes));
    EXPECT_FALSE(cache.Has(Folder("ui") + L"missing.htm"));
    // An existing entry is kept.
    cache.Add(page, QByteArray("other"));
    // The rejected replacement has 5 bytes, so a size of 13 shows that the first content stayed.
    ASSERT_TRUE(cache.GetFile(page, bytes));
    EXPECT_EQ(bytes.size(), 13);
}

// Replies of the access manager, read the way the web engine reads them.
class QorReplyTest : public ::testing::Test
{
protected:
    // Runs before the first fixture object is made, so the application exists when the manager
    // member is constructed.
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
    }

    // Holds copies, because the reply is deleted when Request returns.
    struct Answer
    {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorText;
        QByteArray bytes;
        QVariant type;
        QVariant length;
    };

    Answer Request(const QString& url, QNetworkAccessManager::Operation operation = QNetworkAccessManager::GetOperation)
    {
        std::unique_ptr<QNetworkReply> reply;
        const QNetworkRequest request{QUrl(url)};
        if (operation == QNetworkAccessManager::PostOperation)
            reply.reset(manager.post(request, QByteArray("data")));
        else
            reply.reset(manager.get(request));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // A reply that has already finished will not emit its signal again, so the loop runs only
        // for one still pending. The timer bounds that wait to 5 seconds.
        if (!reply->isFinished())
            loop.exec();
        Answer answer;
        answer.error = reply->error();
        answer.errorText = reply->errorString();
        // Reading a device that is not open only produces a warning, so a closed reply leaves the
        // bytes empty.
        if (reply->isOpen())
            answer.bytes = reply->readAll();
        answer.type = reply->header(QNetworkRequest::ContentTypeHeader);
        answer.length = reply->header(QNetworkRequest::ContentLengthHeader);
        return answer;
    }

    QorNetworkAccessManager manager;
};

TEST_F(QorReplyTest, ServesTheInterfaceFolder)
{
    ASSERT_FALSE(GetUIDir().empty());
    const Answer css = Request(QStringLiteral("qor://ui/qor.css"));
    EXPECT_EQ(css.error, QNetworkReply::NoError);
    EXPECT_TRUE(css.bytes.isEmpty());
    EXPECT_EQ(css.length.toInt(), 0);
    EXPECT_EQ(css.type.toString(), QStringLiteral("text/css"));

    // The post must be answered like a read, with the file's content and a length header that
    // agrees with it.
    const Answer posted = Request(QStringLiteral("qor://ui/qor.css?x"), QNetworkAccessManager::PostOperation);
    EXPECT_EQ(posted.error, QNetworkReply::NoError);
    EXPECT_FALSE(posted.bytes.isEmpty());
    EXPECT_EQ(posted.length.toInt(), posted.bytes.size());

    // A path outside the root, an unknown root, a missing file and an escaped null character all
    // get the same error and text, so a page cannot tell them apart.
    for (const char* url : {"qor://ui/../CMakeLists.txt", "qor://ui/%2e%2e/CMakeLists.txt", "qor://other/qor.css",
                            "qor://ui/missing.htm", "qor://ui/qor.css%00"})
    {
        const Answer refused = Request(QString::fromLatin1(url));
        EXPECT_EQ(refused.error, QNetworkReply::ContentNotFoundError) << url;
        EXPECT_EQ(refused.errorText, QStringLiteral("File not found")) << url;
        EXPECT_TRUE(refused.bytes.isEmpty()) << url;
    }
}

} // namespace
