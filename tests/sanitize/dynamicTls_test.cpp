// The leak check at the end of a checked run reads every thread's dynamic thread-local blocks:
// those of the libraries loaded after start, which glibc takes from malloc. When a block starts
// 16 bytes into a page, this runtime takes the 16 bytes before it for the header an older glibc
// put there, reads the allocator's own chunk header instead, and dies scanning a range that
// starts near address zero ("Tracer caught signal 11"), after every test has passed. Which
// block lands there depends on the order of the driver's allocations, so the game's tests met
// it at random. Here a block is put there on purpose: the process must end without a report,
// and what the block holds must still count as reachable.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// A freed chunk goes straight back to the allocator, to be handed out again first.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0"; }

namespace {

TEST(CheckedRun, ALibrarysThreadLocalBlockSixteenBytesIntoAPageEndsTheRunCleanly) {
    void* library = dlopen(ZELMORA_THREAD_LOCAL_LIBRARY, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto block = reinterpret_cast<void** (*)()>(dlsym(library, "threadLocalBlock"));
    ASSERT_NE(block, nullptr) << dlerror();

    // Chunks of the block's size, from the same size class, until a few start 16 bytes into a
    // page (one in 256 of them does); those are freed last, so the block takes one of them.
    const size_t blockSize = 3 * sizeof(void*);
    const size_t tries = 256 * 16;
    std::vector<void*> kept, spots;
    kept.reserve(tries);
    spots.reserve(tries);
    for (size_t i = 0; i < tries; ++i) {
        void* chunk = std::malloc(blockSize);
        (reinterpret_cast<uintptr_t>(chunk) % 4096 == 16 ? spots : kept).push_back(chunk);
    }
    ASSERT_FALSE(spots.empty());
    for (void* chunk : spots) std::free(chunk);
    void** held = block();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(held) % 4096, 16u) << "the block lies where the check reads it right";
    // Memory that only the block points to is still in use when the check runs.
    held[0] = std::malloc(100);
    for (void* chunk : kept) std::free(chunk);
}

}  // namespace
