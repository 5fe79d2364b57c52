// A library with thread-local data of its own, loaded after the program starts as the GL driver
// is, so that its block is one that glibc takes from malloc at the first touch.
extern "C" __attribute__((visibility("default"))) void** threadLocalBlock() {
    static thread_local void* held[3];
    return held;
}
