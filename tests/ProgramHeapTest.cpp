#include "platform/ProgramHeap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <random>
#include <thread>
#include <vector>

using namespace pasavel;

namespace {

void fill(void* block, std::size_t bytes, unsigned char seed)
{
    auto* bytePointer = static_cast<unsigned char*>(block);
    for (std::size_t i = 0; i < bytes; ++i)
        bytePointer[i] = static_cast<unsigned char>(seed + i * 7);
}

bool holds(const void* block, std::size_t bytes, unsigned char seed)
{
    const auto* bytePointer = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < bytes; ++i)
        if (bytePointer[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    return true;
}

// Only where the program has a heap of its own.
class ProgramHeapTest : public testing::Test {
  protected:
    void SetUp() override
    {
        if (heap == nullptr)
            GTEST_SKIP() << "the C library's heap serves on this system";
    }
    const ProgramHeap* heap = programHeap();
};

} // namespace

// Sizes on both sides of every kind of block: the 16-byte steps, the
// quartered doublings, the blocks with memory of their own, the largest
// kept for reuse and those left to the system.
TEST_F(ProgramHeapTest, BlocksOfEverySizeAreAlignedAndKeepTheirContentsWhenResized)
{
    for (const std::size_t bytes : {0u, 1u, 16u, 17u, 128u, 129u, 160u, 161u, 4096u, 32768u, 32769u, 262144u,
                                    262145u, 4u << 20, (4u << 20) + 1, 16u << 20}) {
        SCOPED_TRACE(bytes);
        void* block = heap->allocate(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        fill(block, bytes, 3);

        void* grown = heap->resize(block, 2 * bytes + 1);
        ASSERT_NE(grown, nullptr);
        EXPECT_TRUE(holds(grown, bytes, 3));
        fill(grown, 2 * bytes + 1, 5);

        void* shrunk = heap->resize(grown, bytes / 2);
        ASSERT_NE(shrunk, nullptr);
        EXPECT_TRUE(holds(shrunk, bytes / 2, 5));
        heap->release(shrunk);
    }
    heap->release(nullptr);
}

TEST_F(ProgramHeapTest, ReleasedBlocksAreReusedAndTextsDuplicated)
{
    void* first = heap->allocate(40);
    heap->release(first);
    void* second = heap->allocate(33);
    EXPECT_EQ(second, first);
    heap->release(second);

    char* copy = heap->duplicate("Matemáticas");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Matemáticas");
    heap->release(copy);
}

// Out of memory is a null block to the document reader and bad_alloc to
// the C++ code, which ends the run with its message; the block that could
// not grow is left as it was.
TEST_F(ProgramHeapTest, AnImpossibleSizeFailsAndLeavesTheBlockWhole)
{
    const std::size_t impossible = std::size_t(1) << 62;
    EXPECT_EQ(heap->allocate(impossible), nullptr);
    void* block = heap->allocate(100);
    fill(block, 100, 9);
    EXPECT_EQ(heap->resize(block, impossible), nullptr);
    EXPECT_TRUE(holds(block, 100, 9));
    heap->release(block);
    EXPECT_THROW(static_cast<void>(::operator new(impossible)), std::bad_alloc);
}

// Threads that allocate and release at once never get the same block: each
// finds in its blocks what it wrote there.
TEST_F(ProgramHeapTest, ThreadsNeverShareABlock)
{
    constexpr int threadCount = 4;
    std::vector<int> faults(threadCount, 0);
    std::atomic<int> waiting = threadCount;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([heap = heap, thread, &faults, &waiting] {
            // All start together, so that they meet in the heap.
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            std::mt19937 random(thread);
            std::vector<std::pair<void*, std::size_t>> held;
            for (int round = 0; round < 100000; ++round) {
                if (held.size() < 64 && random() % 3 != 0) {
                    const std::size_t bytes = 1 + random() % 600;
                    void* block = heap->allocate(bytes);
                    fill(block, bytes, static_cast<unsigned char>(thread));
                    held.emplace_back(block, bytes);
                } else if (!held.empty()) {
                    const auto [block, bytes] = held.back();
                    held.pop_back();
                    faults[thread] += holds(block, bytes, static_cast<unsigned char>(thread)) ? 0 : 1;
                    heap->release(block);
                }
            }
            for (const auto& [block, bytes] : held)
                heap->release(block);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults, std::vector<int>(threadCount, 0));
}
