// Runs checks side by side and hands their results back in input order.
// Tasks are made as room allows in a bounded window, so memory does not grow
// with their number, and a task may name an earlier one that must be handed
// back before it may start (two checks that would write one report).
#ifndef SCENCHECK_ALL_JOB_RUNNER_H_
#define SCENCHECK_ALL_JOB_RUNNER_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

inline constexpr std::size_t kNoTask = std::numeric_limits<std::size_t>::max();

// What produce() says of the task it made.
struct TaskPlan {
  bool needs_check = true;  // false: nothing to run, hand it back as it is
  std::size_t after = kNoTask;
};

// produce(Task*, index, TaskPlan*) -> bool makes the next task, false when
// there is none; check(Task*) runs on one of `jobs` threads; emit(Task*)
// runs on the calling thread, in index order; idle() is called before the
// calling thread waits for a check.
template <typename Task, typename Produce, typename Check, typename Emit, typename Idle>
void RunJobs(unsigned jobs, std::size_t window, Produce produce, Check check, Emit emit, Idle idle) {
  enum class State { kWaiting, kRunning, kDone };
  struct Slot {
    Task task;
    std::size_t index;
    std::size_t after;
    State state;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Slot> slots;  // from the oldest task not yet handed back
  std::size_t emitted = 0;
  bool stopping = false;

  auto find_ready = [&]() -> Slot* {
    for (Slot& s : slots) {
      if (s.state == State::kWaiting && (s.after == kNoTask || s.after < emitted)) return &s;
    }
    return nullptr;
  };
  auto work = [&]() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      Slot* slot = nullptr;
      changed.wait(lock, [&] { return stopping || (slot = find_ready()) != nullptr; });
      if (slot == nullptr) return;
      slot->state = State::kRunning;
      lock.unlock();
      check(&slot->task);
      lock.lock();
      slot->state = State::kDone;
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < jobs; ++i) workers.emplace_back(work);

  bool produced_all = false;
  std::size_t next_index = 0;
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex);
    bool front_done = !slots.empty() && slots.front().state == State::kDone;
    if (!front_done && !produced_all && slots.size() < window) {
      lock.unlock();
      Task task{};
      TaskPlan plan;
      if (!produce(&task, next_index, &plan)) {
        produced_all = true;
        continue;
      }
      lock.lock();
      slots.push_back({std::move(task), next_index++, plan.after,
                       plan.needs_check ? State::kWaiting : State::kDone});
      changed.notify_all();
      continue;
    }
    if (slots.empty()) break;  // everything made and handed back
    if (!front_done) {
      lock.unlock();
      idle();
      lock.lock();
      changed.wait(lock, [&] { return slots.front().state == State::kDone; });
    }
    Slot& front = slots.front();
    lock.unlock();
    emit(&front.task);
    lock.lock();
    slots.pop_front();
    ++emitted;
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  for (std::thread& t : workers) t.join();
}

#endif  // SCENCHECK_ALL_JOB_RUNNER_H_
