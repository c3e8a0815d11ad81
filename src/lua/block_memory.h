#pragma once
// Memory for one Lua state that lives for a single script run: the small
// blocks, which are most of a state's, come from large pieces of its own, kept
// on a free list of each size once the state frees them, and the pieces all go
// back at once when the memory is destroyed, after the state has closed. Larger
// blocks come from the C library. One state, so one thread at a time.
#include <array>
#include <cstddef>
#include <vector>

namespace qg::lua {

class BlockMemory {
  public:
    BlockMemory() = default;
    ~BlockMemory();
    BlockMemory(const BlockMemory&) = delete;
    BlockMemory& operator=(const BlockMemory&) = delete;

    // The allocation function that the Lua library calls, with the memory as its
    // user data: a block of nsize bytes in place of ptr's osize, or nothing for
    // size 0; nothing, leaving ptr as it was, when there is no memory.
    static void* reallocate(void* memory, void* ptr, std::size_t osize, std::size_t nsize);

  private:
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t largestSmall = 512;
    static constexpr std::size_t pieceSize = 64 * 1024;

    static bool isSmall(std::size_t size) { return size <= largestSmall; }
    static std::size_t sizeClass(std::size_t size) { return (size + granule - 1) / granule; }

    void* take(std::size_t size);
    void give(void* block, std::size_t size);

    std::array<void*, largestSmall / granule + 1> freeBlocks_{};
    std::vector<void*> pieces_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace qg::lua
