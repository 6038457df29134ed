#pragma once

// Large blocks the memory pools of every thread let go of when a face needed more than a pool keeps, held
// for whichever thread's pool next needs one of that size: a large face (a plate's with hundreds of holes)
// then finds blocks whose pages are in memory already, where a fresh block has each of its pages faulted in
// and cleared as the face first writes it, however many large faces other threads met before.

#include <cstdint>

// What the store holds at most: enough for the blocks a few large faces meshed at once let go of.
inline constexpr uint64_t c_SpareChunkBytes = 8 << 20;

// A held block of exactly this many bytes (the one given last), or null.
void* TakeSpareChunk(uint64_t bytes);
// Holds the block (from std::malloc) for a later take; the blocks given longest ago are freed to keep the
// store within its bound, the block itself when it alone exceeds it.
void GiveSpareChunk(void* block, uint64_t bytes) noexcept;
// Frees every held block.
void FreeSpareChunks();
