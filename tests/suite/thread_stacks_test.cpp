// Threads started after the program enlarges the default stack get the enlarged stack, which
// is what keeps PoCL's worker threads from overflowing on large work-groups.
#include <gtest/gtest.h>
#include <pthread.h>

#include "thread_stacks.h"

namespace {

void* ownStackBytes(void* out) {
    pthread_attr_t attr;
    size_t* bytes = static_cast<size_t*>(out);
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
    pthread_attr_getstacksize(&attr, bytes);
    pthread_attr_destroy(&attr);
    return nullptr;
}

TEST(ThreadStacks, NewThreadsGetTheEnlargedStack) {
    ASSERT_TRUE(enlargeDriverThreadStacks());
    size_t bytes = 0;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, ownStackBytes, &bytes), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_GE(bytes, kDriverThreadStackBytes);
}

}  // namespace
