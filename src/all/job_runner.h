// Runs checks side by side and hands their results back in input order.
// Tasks are made as room allows in a bounded window, so memory does not grow
// with their number, and a task may name an earlier one that must be handed
// back before it may start (two checks that would write one report). Each
// task is also prepared on threads of their own, ahead of the checks: work
// that must neither hold up a check nor count as one.
#ifndef SCENCHECK_ALL_JOB_RUNNER_H_
#define SCENCHECK_ALL_JOB_RUNNER_H_

#include <algorithm>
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

struct RunnerSize {
  unsigned jobs;       // checks at once
  unsigned preparers;  // threads that prepare tasks, at least 1
  std::size_t window;  // tasks made and not yet handed back, at most
};

// produce(Task*, index, TaskPlan*) -> bool makes the next task, false when
// there is none; prepare(Task*) runs on one of the preparers' threads and
// check(Task*) on one of `jobs` threads, the two possibly at once; emit(Task*)
// runs on the calling thread, in index order, once both are done; idle() is
// called before the calling thread waits. With one job the checks run on the
// calling thread: handing a task to another thread and back costs about as
// much as a short check.
template <typename Task, typename Produce, typename Prepare, typename Check, typename Emit,
          typename Idle>
void RunJobs(RunnerSize size, Produce produce, Prepare prepare, Check check, Emit emit, Idle idle) {
  enum class State { kWaiting, kRunning, kDone };
  struct Slot {
    Task task;
    std::size_t index;
    std::size_t after;
    State checked;
    State prepared;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Slot> slots;  // from the oldest task not yet handed back
  std::size_t emitted = 0;
  bool stopping = false;

  // Runs step on slots that find() picks until the run stops.
  auto serve = [&](auto find, State Slot::*state, auto step) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      Slot* slot = nullptr;
      changed.wait(lock, [&] { return stopping || (slot = find()) != nullptr; });
      if (slot == nullptr) return;
      slot->*state = State::kRunning;
      lock.unlock();
      step(&slot->task);
      lock.lock();
      slot->*state = State::kDone;
      changed.notify_all();
    }
  };
  auto first_slot = [&](auto pick) -> Slot* {
    auto found = std::find_if(slots.begin(), slots.end(), pick);
    return found == slots.end() ? nullptr : &*found;
  };
  auto find_checkable = [&] {
    return first_slot([&](const Slot& s) {
      return s.checked == State::kWaiting && (s.after == kNoTask || s.after < emitted);
    });
  };
  auto find_unprepared = [&] {
    return first_slot([](const Slot& s) { return s.prepared == State::kWaiting; });
  };
  bool inline_checks = size.jobs == 1;
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < size.preparers; ++i) {
    threads.emplace_back([&] { serve(find_unprepared, &Slot::prepared, prepare); });
  }
  for (unsigned i = 0; !inline_checks && i < size.jobs; ++i) {
    threads.emplace_back([&] { serve(find_checkable, &Slot::checked, check); });
  }
  auto front_done = [&] {
    return slots.front().checked == State::kDone && slots.front().prepared == State::kDone;
  };

  bool produced_all = false;
  std::size_t next_index = 0;
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex);
    bool ready = !slots.empty() && front_done();
    if (!ready && !produced_all && slots.size() < size.window) {
      lock.unlock();
      Task task{};
      TaskPlan plan;
      if (!produce(&task, next_index, &plan)) {
        produced_all = true;
        continue;
      }
      lock.lock();
      State first = plan.needs_check ? State::kWaiting : State::kDone;
      slots.push_back({std::move(task), next_index++, plan.after, first, first});
      changed.notify_all();
      continue;
    }
    if (slots.empty()) break;  // everything made and handed back
    if (inline_checks && slots.front().checked == State::kWaiting) {
      // In order, one at a time: what the front task follows is handed back.
      Slot& front = slots.front();
      front.checked = State::kRunning;
      lock.unlock();
      check(&front.task);
      lock.lock();
      front.checked = State::kDone;
    }
    if (!front_done()) {
      lock.unlock();
      idle();
      lock.lock();
      changed.wait(lock, front_done);
    }
    Slot& front = slots.front();
    lock.unlock();
    emit(&front.task);
    if (inline_checks) idle();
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
  for (std::thread& t : threads) t.join();
}

#endif  // SCENCHECK_ALL_JOB_RUNNER_H_
