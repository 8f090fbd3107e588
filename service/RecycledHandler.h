// Memory for the asynchronous operations of a connection, kept by each thread
// and used again: every read and write of a connection needs a block of a few
// hundred bytes for as long as it waits, and a thread runs thousands of them a
// second. Blocks are ordinary heap memory: one freed by another thread (a
// handler destroyed with its event loop) joins that thread's blocks.
#ifndef SHORTCODE_SERVICE_RECYCLEDHANDLER_H
#define SHORTCODE_SERVICE_RECYCLEDHANDLER_H

#include <array>
#include <cstddef>
#include <new>
#include <utility>

namespace divovivazezo::service {

class RecycledBlocks {
public:
    static constexpr std::size_t kBlockSize = 1024;

    static void* Take(std::size_t size) {
        if (size > kBlockSize) return ::operator new(size);
        Cache& cache = ThisThread();
        if (cache.count > 0) return cache.blocks[--cache.count];
        return ::operator new(kBlockSize);
    }

    static void Give(void* block, std::size_t size) noexcept {
        Cache& cache = ThisThread();
        if (size <= kBlockSize && cache.count < cache.blocks.size()) {
            cache.blocks[cache.count++] = block;
            return;
        }
        ::operator delete(block);
    }

private:
    struct Cache {
        std::array<void*, 256> blocks{};
        std::size_t count = 0;
        ~Cache() {
            while (count > 0) ::operator delete(blocks[--count]);
        }
    };

    static Cache& ThisThread() {
        thread_local Cache cache;
        return cache;
    }
};

template <class T>
class RecyclingAllocator {
public:
    using value_type = T;

    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}  // NOLINT: allocators convert implicitly

    T* allocate(std::size_t count) { return static_cast<T*>(RecycledBlocks::Take(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { RecycledBlocks::Give(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const RecyclingAllocator<U>&) const noexcept {
        return false;
    }
};

// A completion handler whose operation takes its memory from the recycled blocks.
template <class Function>
class Recycled {
public:
    using allocator_type = RecyclingAllocator<void>;

    explicit Recycled(Function function) : function_(std::move(function)) {}

    allocator_type get_allocator() const noexcept { return {}; }

    template <class... Args>
    void operator()(Args&&... args) {
        function_(std::forward<Args>(args)...);
    }

private:
    Function function_;
};

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_RECYCLEDHANDLER_H
