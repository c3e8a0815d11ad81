/*
 * Serves the allocation requests of a Lua state, which all enter through reallocate and go on to
 * take for a new block and give for an old one. A block carries no header, so the size passed in
 * alone decides whether it belongs to a free list or to the C library, and it must match the size
 * the block was asked for.
 */
#include "lua/block_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qg::lua {

BlockMemory::~BlockMemory() {
    for (void* piece : pieces_) std::free(piece);
}

void* BlockMemory::take(std::size_t size) {
    if (!isSmall(size)) return std::malloc(size);
    std::size_t sized = sizeClass(size);
    if (void* block = freeBlocks_[sized]) {
        // A free block holds the link to the next one in its own first bytes.
        freeBlocks_[sized] = *static_cast<void**>(block);
        return block;
    }
    std::size_t bytes = sized * granule;
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        // Room for the entry is made first, so push_back cannot throw and lose the new piece.
        pieces_.reserve(pieces_.size() + 1);
        void* piece = std::malloc(pieceSize);
        if (!piece) return nullptr;
        pieces_.push_back(piece);
        next_ = static_cast<char*>(piece);
        end_ = next_ + pieceSize;
    }
    void* block = next_;
    next_ += bytes;
    return block;
}

void BlockMemory::give(void* block, std::size_t size) {
    if (!isSmall(size)) {
        std::free(block);
        return;
    }
    std::size_t sized = sizeClass(size);
    *static_cast<void**>(block) = freeBlocks_[sized];
    freeBlocks_[sized] = block;
}

void* BlockMemory::reallocate(void* memory, void* ptr, std::size_t osize, std::size_t nsize) {
    auto& self = *static_cast<BlockMemory*>(memory);
    if (nsize == 0) {
        if (ptr) self.give(ptr, osize);
        return nullptr;
    }
    if (!ptr) return self.take(nsize);
    if (!isSmall(osize) && !isSmall(nsize)) return std::realloc(ptr, nsize);
    // Sizes 20 and 30 both fall in class 2, a block of 32 bytes, so the block can stay where it
    // is.
    if (isSmall(osize) && isSmall(nsize) && sizeClass(osize) == sizeClass(nsize)) return ptr;
    void* block = self.take(nsize);
    if (!block) return nullptr;
    std::memcpy(block, ptr, std::min(osize, nsize));
    self.give(ptr, osize);
    return block;
}

}  // namespace qg::lua
