#include "runtime/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Text whose every byte tells where it is, so that order and cuts show.
std::string Pattern(std::size_t size, char first)
{
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('!' + (first + i) % 90);
    return text;
}
} // namespace

TEST(Log, ReadBeforeAnyWriteIsEmpty)
{
    // A fresh process: other tests of this program have written to the ring.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ReadLog().empty() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(Log, ExactlyOneRingOfTextReadsBackInOrder)
{
    WriteLog("something earlier\n");
    const std::string text = Pattern(c_LogRingSize, 3);
    WriteLog(text);
    EXPECT_EQ(ReadLog(), text);
    // The cursor is back where it started, so the next line lands at the end.
    WriteLog("x");
    const std::string after = ReadLog();
    ASSERT_EQ(after.size(), c_LogRingSize);
    EXPECT_EQ(after.back(), 'x');
    EXPECT_EQ(after.substr(0, c_LogRingSize - 1), text.substr(1));
}

TEST(Log, WrappedRingKeepsTheNewestBytes)
{
    std::string all;
    for (int line = 0; line < 700; ++line)
    {
        std::string text = Pattern(99, static_cast<char>(line));
        text += '\n';
        WriteLog(text);
        all += text;
    }
    ASSERT_EQ(all.size(), 70000u);
    EXPECT_EQ(ReadLog(), all.substr(all.size() - c_LogRingSize));
}

TEST(Log, TextLongerThanTheRingIsDropped)
{
    WriteLog("before\n");
    const std::string before = ReadLog();
    WriteLog(Pattern(c_LogRingSize + 1, 7));
    WriteLog(std::string());
    EXPECT_EQ(ReadLog(), before);
}

TEST(Log, DebugStreamAppendsWholeLinesUpToTheFirstNul)
{
    {
        QMutexLocker lock(&g_LogLock);
        cdbg << "part one, ";
        cdbg << "part two" << std::endl;
        cdbg << std::string("kept\0dropped", 12) << std::endl;
    }
    const std::string log = ReadLog();
    // Everything from the NUL on is cut, the line end with it.
    EXPECT_EQ(log.substr(log.size() - 23), "part one, part two\nkept");
}

TEST(Log, SourceLocationPrefix)
{
    QOR_LOG("value " << 42);
    const int line = __LINE__ - 1;
    const std::string expected = std::string(__FILE__) + ' ' + std::to_string(line) + ": value 42\n";
    const std::string log = ReadLog();
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
}

TEST(Log, LinesFromSeveralThreadsStayWhole)
{
    constexpr int threads = 4;
    constexpr int lines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back(
            [t]
            {
                for (int i = 0; i < lines; ++i)
                {
                    QMutexLocker lock(&g_LogLock);
                    cdbg << "thread " << t << " line " << i << " end" << std::endl;
                }
            });
    for (std::thread& writer : writers)
        writer.join();

    // Each line must come out as written: "thread T line I end".
    const std::string log = ReadLog();
    std::size_t start = log.find("thread ");
    int count = 0;
    while (start != std::string::npos)
    {
        const std::size_t end = log.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        int t = -1, i = -1;
        char tail[8] = {};
        const std::string line = log.substr(start, end - start);
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d %7s", &t, &i, tail), 3) << line;
        EXPECT_STREQ(tail, "end");
        ++count;
        start = log.find("thread ", end);
    }
    EXPECT_EQ(count, threads * lines);
}
