#pragma once

#include <atomic>

namespace quorva
{
/** A value shared between the audio and message threads without a lock.
    Every read and write is one whole atomic access with relaxed ordering:
    readers may see a mix of old and new fields while another thread writes
    many of them, but never a torn value. */
template <typename T>
class Relaxed
{
public:
    constexpr Relaxed (T initial = T{}) noexcept : value (initial) {}
    Relaxed (const Relaxed&) = delete;
    Relaxed& operator= (const Relaxed&) = delete;

    T load() const noexcept                 { return value.load (std::memory_order_relaxed); }
    void store (T v) noexcept               { value.store (v, std::memory_order_relaxed); }
    T exchange (T v) noexcept               { return value.exchange (v, std::memory_order_relaxed); }
    operator T() const noexcept             { return load(); }
    Relaxed& operator= (T v) noexcept       { store (v); return *this; }

private:
    static_assert (std::atomic<T>::is_always_lock_free, "shared fields must be lock-free");
    std::atomic<T> value;
};
} // namespace quorva
