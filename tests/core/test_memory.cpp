#include <gtest/gtest.h>

#include <cstdlib>

#include "core/memory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

// The setting must reach the allocator: a block of a few MiB (a big answer's
// text) then comes from the heap, where freeing it keeps it for the next
// one, instead of being mapped and unmapped on its own each time.
TEST(Memory, BigBlocksComeFromTheKeptHeap) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    pomini::keepFreedMemoryForReuse();
    const size_t mappedBefore = mallinfo2().hblks;
    void* block = std::malloc(4u << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore) << "a 4 MiB block was mapped on its own";
    std::free(block);
    // Freed, it stays with the process for the next big answer.
    EXPECT_GE(mallinfo2().fordblks, size_t(4u << 20));
#else
    GTEST_SKIP() << "the allocator is not glibc's";
#endif
}
