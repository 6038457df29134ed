#include "runtime/ThreadPool.h"

#include <gtest/gtest.h>

namespace
{
// Frames drawn by these tests start the display pool; its threads must end
// before the program's statics are destroyed, as the application's teardown
// ends them.
class EndThreadPools : public ::testing::Environment
{
public:
    void TearDown() override { CleanupThreadPools(); }
};

[[maybe_unused]] ::testing::Environment* const s_EndThreadPools =
    ::testing::AddGlobalTestEnvironment(new EndThreadPools);
} // namespace
