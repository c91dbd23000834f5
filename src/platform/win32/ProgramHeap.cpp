// The program's heap on Windows, and operator new and delete on it.
#include "platform/ProgramHeap.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace pasavel {
namespace {

// Each block follows a header of one alignment unit that names its size
// class, or for a large block its size, so that release and resize need no
// search.
constexpr std::size_t alignment = 16;
struct alignas(alignment) Header {
    std::uint32_t sizeClass;
    std::size_t largeBytes;
};
static_assert(sizeof(Header) == alignment);
constexpr std::uint32_t largeClass = 0xFFFFFFFF;

// Size classes: 16-byte steps up to 128 bytes, then four to each doubling up
// to keptLimit, so that rounding up wastes at most a quarter of a block.
constexpr unsigned stepClasses = 8;
constexpr unsigned firstDoubling = 7; // 2^7 = 128 bytes, the last step class
constexpr unsigned lastDoubling = 22; // 2^22 = 4 MB, the largest block kept for reuse
constexpr std::size_t keptLimit = std::size_t(1) << lastDoubling;
constexpr unsigned classCount = stepClasses + 4 * (lastDoubling - firstDoubling);

constexpr unsigned classOf(std::size_t bytes)
{
    if (bytes <= 128)
        return bytes == 0 ? 0 : unsigned((bytes - 1) / 16);
    // 2^high < bytes <= 2^(high + 1), and which quarter of that span.
    const unsigned high = 63 - unsigned(__builtin_clzll(bytes - 1));
    const unsigned quarter = unsigned(((bytes - 1) >> (high - 2)) & 3);
    return stepClasses + (high - firstDoubling) * 4 + quarter;
}

constexpr std::size_t classBytes(unsigned sizeClass)
{
    if (sizeClass < stepClasses)
        return (sizeClass + 1) * 16;
    const unsigned high = (sizeClass - stepClasses) / 4 + firstDoubling;
    const unsigned quarter = (sizeClass - stepClasses) % 4;
    return (std::size_t(1) << high) + (quarter + 1) * (std::size_t(1) << (high - 2));
}
static_assert(classBytes(classOf(129)) == 160 && classBytes(classOf(257)) == 320);
static_assert(classOf(keptLimit) == classCount - 1 && classBytes(classCount - 1) == keptLimit);

// A lock held for a few instructions: spinning is cheaper than the system's
// locks, which cost a call into the system even when nobody else waits.
class SpinLock {
  public:
    void lock()
    {
        while (m_busy.test_and_set(std::memory_order_acquire))
            SwitchToThread();
    }
    void unlock() { m_busy.clear(std::memory_order_release); }

  private:
    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
};

struct FreeBlock {
    FreeBlock* next;
};

// Blocks are cut from chunks of the system's memory (those above a
// quarter of a chunk get memory of their own) and, once released, kept in
// their class's list for the next block of that class. Nothing is given
// back before the program ends. Constant-initialised, so it works before
// any constructor runs and after every destructor.
struct KeptBlocks {
    static constexpr std::size_t chunkBytes = std::size_t(1) << 20;

    SpinLock lock;
    FreeBlock* freeBlocks[classCount] = {};
    char* unused = nullptr;
    char* unusedEnd = nullptr;
};
constinit KeptBlocks keptBlocks;

void* fromSystem(std::size_t bytes)
{
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

Header* takeKept(unsigned sizeClass)
{
    const std::size_t bytes = sizeof(Header) + classBytes(sizeClass);
    KeptBlocks& heap = keptBlocks;
    heap.lock.lock();
    if (FreeBlock* reused = heap.freeBlocks[sizeClass]) {
        heap.freeBlocks[sizeClass] = reused->next;
        heap.lock.unlock();
        return reinterpret_cast<Header*>(reused) - 1;
    }
    if (bytes > KeptBlocks::chunkBytes / 4) {
        heap.lock.unlock();
        auto* own = static_cast<Header*>(fromSystem(bytes));
        if (own != nullptr)
            own->sizeClass = sizeClass;
        return own;
    }
    if (std::size_t(heap.unusedEnd - heap.unused) < bytes) {
        char* chunk = static_cast<char*>(fromSystem(KeptBlocks::chunkBytes));
        if (chunk == nullptr) {
            heap.lock.unlock();
            return nullptr;
        }
        heap.unused = chunk;
        heap.unusedEnd = chunk + KeptBlocks::chunkBytes;
    }
    auto* header = reinterpret_cast<Header*>(heap.unused);
    heap.unused += bytes;
    heap.lock.unlock();
    header->sizeClass = sizeClass;
    return header;
}

void keepForReuse(Header* header)
{
    auto* block = reinterpret_cast<FreeBlock*>(header + 1);
    KeptBlocks& heap = keptBlocks;
    heap.lock.lock();
    block->next = heap.freeBlocks[header->sizeClass];
    heap.freeBlocks[header->sizeClass] = block;
    heap.lock.unlock();
}

Header* header(void* block)
{
    return static_cast<Header*>(block) - 1;
}

void* allocate(std::size_t bytes)
{
    if (bytes <= keptLimit) {
        Header* kept = takeKept(classOf(bytes));
        return kept == nullptr ? nullptr : kept + 1;
    }
    if (bytes > SIZE_MAX - sizeof(Header))
        return nullptr;
    auto* large = static_cast<Header*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Header) + bytes));
    if (large == nullptr)
        return nullptr;
    large->sizeClass = largeClass;
    large->largeBytes = bytes;
    return large + 1;
}

void release(void* block)
{
    if (block == nullptr)
        return;
    Header* found = header(block);
    if (found->sizeClass == largeClass)
        HeapFree(GetProcessHeap(), 0, found);
    else
        keepForReuse(found);
}

void* resize(void* block, std::size_t bytes)
{
    if (block == nullptr)
        return allocate(bytes);
    Header* found = header(block);
    if (found->sizeClass == largeClass && bytes > keptLimit) {
        if (bytes > SIZE_MAX - sizeof(Header))
            return nullptr;
        auto* moved = static_cast<Header*>(HeapReAlloc(GetProcessHeap(), 0, found, sizeof(Header) + bytes));
        if (moved == nullptr)
            return nullptr;
        moved->largeBytes = bytes;
        return moved + 1;
    }
    const std::size_t held =
        found->sizeClass == largeClass ? found->largeBytes : classBytes(found->sizeClass);
    if (found->sizeClass != largeClass && bytes <= held)
        return block;
    void* copy = allocate(bytes);
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, block, bytes < held ? bytes : held);
    release(block);
    return copy;
}

char* duplicate(const char* text)
{
    const std::size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocate(bytes));
    if (copy != nullptr)
        std::memcpy(copy, text, bytes);
    return copy;
}

constexpr ProgramHeap windowsHeap{allocate, release, resize, duplicate};

void* allocateOrThrow(std::size_t bytes)
{
    for (;;) {
        if (void* block = allocate(bytes))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

const ProgramHeap* programHeap()
{
    return &windowsHeap;
}

} // namespace pasavel

// The replaceable forms of new and delete (the aligned ones stay the C++
// library's, which keeps them apart).
void* operator new(std::size_t bytes)
{
    return pasavel::allocateOrThrow(bytes);
}
void* operator new[](std::size_t bytes)
{
    return pasavel::allocateOrThrow(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return pasavel::allocate(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return pasavel::allocate(bytes);
}
void operator delete(void* block) noexcept
{
    pasavel::release(block);
}
void operator delete[](void* block) noexcept
{
    pasavel::release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    pasavel::release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    pasavel::release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    pasavel::release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    pasavel::release(block);
}
