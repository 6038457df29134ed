/*
 * Checks that a process id can be told alive or gone, and as running from this installation or
 * from elsewhere, using the test itself and a forked child.
 */
#include "platform/os/InstanceRegistry.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(InstanceRegistry, ProcessesOfThisInstallation)
{
    EXPECT_TRUE(IsProcessAlive(int(::getpid())));
    EXPECT_TRUE(IsSameInstallation(int(::getpid())));
    EXPECT_FALSE(IsSameInstallation(0));

    // A child that runs another program from another folder, then is gone.
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::execl("/bin/sleep", "sleep", "5", static_cast<char*>(nullptr));
        ::_exit(1);
    }
    ::usleep(200 * 1000);
    EXPECT_TRUE(IsProcessAlive(child));
    EXPECT_FALSE(IsSameInstallation(child));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Once waitpid has reaped the child, not even a zombie holds its id.
    EXPECT_FALSE(IsProcessAlive(child));
}
