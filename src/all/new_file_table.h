// The paths of the new files of the mends in progress, for an interruption
// (SIGINT, SIGTERM, Ctrl-C) to remove before the run ends. A signal handler
// reads it, so it is a fixed table of fixed slots and lock-free atomics.
#ifndef SCENCHECK_ALL_NEW_FILE_TABLE_H_
#define SCENCHECK_ALL_NEW_FILE_TABLE_H_

#include <atomic>
#include <cstddef>

template <typename Char, std::size_t kSlots, std::size_t kLength>
class NewFileTable {
  static_assert(ATOMIC_INT_LOCK_FREE == 2 && ATOMIC_BOOL_LOCK_FREE == 2,
                "a signal handler may use only lock-free atomics");

 public:
  // Takes a free slot for path, or returns -1 when none is free or the path
  // does not fit. Once it returns, Sweep sees the path.
  int Add(const Char* path, std::size_t length) {
    if (length >= kLength) return -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
      int expected = kFree;
      if (!slots_[i].state.compare_exchange_strong(expected, kFilling)) continue;
      for (std::size_t k = 0; k < length; ++k) slots_[i].path[k] = path[k];
      slots_[i].path[length] = Char();
      slots_[i].state.store(kReady);
      return static_cast<int>(i);
    }
    return -1;
  }

  // Frees a slot from Add. A slot the sweep has taken stays its.
  void Remove(int slot) {
    if (slot < 0) return;
    int expected = kReady;
    (void)slots_[slot].state.compare_exchange_strong(expected, kFree);
  }

  // Stops new files from being made, waits a moment for those being made,
  // then hands every path to remove(path) and keeps the slots: the run ends.
  // Async-signal-safe when remove and pause are.
  template <typename RemoveFn, typename PauseFn>
  void Sweep(RemoveFn remove, PauseFn pause) {
    stopping_.store(true);
    // A file being made now is made before its maker looks again; the
    // sweep may run on that maker's own thread, so the wait is bounded.
    for (int i = 0; i < 200 && making_.load() > 0; ++i) pause();
    for (std::size_t i = 0; i < kSlots; ++i) {
      int expected = kReady;
      if (slots_[i].state.compare_exchange_strong(expected, kSwept)) remove(slots_[i].path);
    }
  }

  // Around the making of a new file whose path is in the table, or a step
  // that changes what the path holds (an exchange with the script): false
  // when the run is ending, and no such step may begin.
  bool BeginMaking() {
    making_.fetch_add(1);
    if (!stopping_.load()) return true;
    making_.fetch_sub(1);
    return false;
  }
  void EndMaking() { making_.fetch_sub(1); }

 private:
  enum : int { kFree, kFilling, kReady, kSwept };
  struct Slot {
    std::atomic<int> state{kFree};
    // Zero from the start, so that the table is constant-initialized and
    // its pages are not touched until used.
    Char path[kLength] = {};
  };
  Slot slots_[kSlots];
  std::atomic<bool> stopping_{false};
  std::atomic<int> making_{0};
};

#endif  // SCENCHECK_ALL_NEW_FILE_TABLE_H_
