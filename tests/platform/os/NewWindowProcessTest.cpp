/*
 * Starts this same test program as the new window process and checks that a path full of shell
 * characters reaches it unchanged. The child runs only the disabled test, which copies its own
 * command line to a file named by an environment variable; the parent polls for that file, for
 * about 5 seconds at most, and compares.
 */
#include "platform/os/NewWindowProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{
const char* c_ArgumentsFileVariable = "QOR_TEST_ARGUMENTS_FILE";
}

// The new window: writes the command line it received.
TEST(NewWindowChild, DISABLED_Record)
{
    std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
    // Written under another name and renamed once complete, because the parent reads the file as
    // soon as the final name exists.
    QFile out(qEnvironmentVariable(c_ArgumentsFileVariable) + ".part");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.data(), qint64(bytes.size()));
    out.close();
    QFile::rename(out.fileName(), qEnvironmentVariable(c_ArgumentsFileVariable));
}

TEST(NewWindowProcess, ArgumentsArriveVerbatim)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("arguments");
    qputenv(c_ArgumentsFileVariable, file.toLocal8Bit());
    const QString tricky = "/Apps/a'b/Q \"o\" $HOME;r`x`.3dm";
    ASSERT_TRUE(StartNewWindowProcess(
        {"--gtest_also_run_disabled_tests", "--gtest_filter=NewWindowChild.DISABLED_Record", tricky}));
    for (int i = 0; i < 200 && !QFile::exists(file); ++i)
        QThread::msleep(25);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The kernel separates the arguments by NUL: index 0 is the program, 1 and 2 are the gtest
    // options, 3 is the path.
    const QList<QByteArray> arguments = in.readAll().split('\0');
    ASSERT_GE(arguments.size(), 4);
    EXPECT_EQ(tricky.toUtf8(), arguments[3]);
}
