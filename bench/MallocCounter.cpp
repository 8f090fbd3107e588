// Counts a program's calls that allocate from the C heap (malloc, calloc,
// realloc and the aligned forms; operator new comes through malloc), preloaded
// into it with LD_PRELOAD, and writes the count to the file that
// MALLOC_COUNTER_FILE names when the program exits. scripts/bench-service.sh
// divides it by the answers given, less what starting and stopping cost.
// glibc only: it forwards to glibc's own __libc_* entry points.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<std::uint64_t> allocations{0};

void Count() { allocations.fetch_add(1, std::memory_order_relaxed); }

struct Report {
    ~Report() {
        const char* path = std::getenv("MALLOC_COUNTER_FILE");
        if (path == nullptr) return;
        if (std::FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%llu\n", static_cast<unsigned long long>(allocations.load()));
            std::fclose(file);
        }
    }
} report;

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) {
    Count();
    return __libc_realloc(pointer, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** pointer, std::size_t alignment, std::size_t size) {
    Count();
    *pointer = __libc_memalign(alignment, size);
    return *pointer != nullptr || size == 0 ? 0 : 12;  // ENOMEM
}

}  // extern "C"
