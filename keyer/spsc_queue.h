#pragma once
// A fixed-size queue between exactly one writing and one reading thread, lock-free and wait-free:
// neither side ever blocks or allocates, so either may be the audio callback. A push onto a full
// queue is refused (returns false) rather than waiting.
#include <array>
#include <atomic>
#include <cstddef>

namespace kelvo {

template <class T, std::size_t Capacity>
class TSpscQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "Capacity must be a power of two");

public:
    TSpscQueue() = default;
    TSpscQueue(const TSpscQueue&) = delete;
    TSpscQueue& operator=(const TSpscQueue&) = delete;

    // Writer only.
    bool Push(const T& item) noexcept {
        const std::size_t back = Back.load(std::memory_order_relaxed);
        if (back - Front.load(std::memory_order_acquire) == Capacity) return false;
        Items[back & (Capacity - 1)] = item;
        Back.store(back + 1, std::memory_order_release);
        return true;
    }
    // Reader only: the oldest item, without taking it; nullptr when empty.
    const T* Peek() const noexcept {
        const std::size_t front = Front.load(std::memory_order_relaxed);
        if (front == Back.load(std::memory_order_acquire)) return nullptr;
        return &Items[front & (Capacity - 1)];
    }
    // Reader only: the item `k` places behind the oldest, without taking it; nullptr past the end.
    const T* PeekAt(std::size_t k) const noexcept {
        const std::size_t front = Front.load(std::memory_order_relaxed);
        if (Back.load(std::memory_order_acquire) - front <= k) return nullptr;
        return &Items[(front + k) & (Capacity - 1)];
    }
    // Reader only.
    bool Pop(T& item) noexcept {
        const T* front = Peek();
        if (front == nullptr) return false;
        item = *front;
        Front.store(Front.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, Capacity> Items{};
    alignas(64) std::atomic<std::size_t> Front{0};
    alignas(64) std::atomic<std::size_t> Back{0};
};

}  // namespace kelvo
