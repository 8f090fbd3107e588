// A growing array that holds its first N elements in itself: a reader that
// collects a few positions per opening allocates nothing for them, and one that
// meets many moves them to the heap once and grows there as a vector does.
#ifndef DIVOVIVAZEZO_SHORTCODE_INLINEVECTOR_H
#define DIVOVIVAZEZO_SHORTCODE_INLINEVECTOR_H

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace divovivazezo::request {

template <typename T, std::size_t N>
class InlineVector {
    static_assert(std::is_trivially_copyable<T>::value && std::is_default_constructible<T>::value,
                  "elements are copied as values");

public:
    InlineVector() = default;
    // Local working storage: never copied or moved.
    InlineVector(const InlineVector&) = delete;
    InlineVector& operator=(const InlineVector&) = delete;

    // Throws std::bad_alloc (and std::length_error) as std::vector does.
    void push_back(const T& value) {
        if (heap_.empty()) {
            if (size_ < N) {
                inline_[size_++] = value;
                return;
            }
            heap_.reserve(2 * N);
            heap_.assign(inline_.begin(), inline_.end());
        }
        heap_.push_back(value);
        ++size_;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return heap_.empty() ? inline_.data() : heap_.data(); }
    const T* data() const { return heap_.empty() ? inline_.data() : heap_.data(); }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    const T& front() const { return data()[0]; }
    const T& back() const { return data()[size_ - 1]; }

private:
    std::array<T, N> inline_{};
    std::vector<T> heap_;
    std::size_t size_ = 0;
};

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_INLINEVECTOR_H
