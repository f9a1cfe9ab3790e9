// Runs checks side by side and hands their results back in input order.
// Tasks are made as room allows in a bounded window, so memory does not grow
// with their number, and a task may name an earlier one that must be handed
// back before it may start (two checks that would write one report).
#ifndef SCENCHECK_ALL_JOB_RUNNER_H_
#define SCENCHECK_ALL_JOB_RUNNER_H_

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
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
  std::size_t window;  // tasks made and not yet handed back, at most
};

// Starts a thread running body, as std::thread does; throws std::system_error
// when the system has no thread to give.
inline std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

// produce(Task*, index, TaskPlan*) -> bool makes the next task, false when
// there is none; check(Task*) runs on one of `jobs` threads; emit(Task*)
// runs on the calling thread, in index order, once its check is done; idle()
// is called before the calling thread waits. With one job the checks run on
// the calling thread: handing a task to another thread and back costs about
// as much as a short check.
//
// start(body) starts each thread. When one cannot be started, the system's
// limit on threads is reached: the threads started so far go on, and with
// no check thread the checks run on the calling thread.
template <typename Task, typename Produce, typename Check, typename Emit, typename Idle, typename Start>
void RunJobs(RunnerSize size, Produce produce, Check check, Emit emit, Idle idle, Start start) {
  enum class State { kWaiting, kRunning, kDone };
  struct Slot {
    Task task;
    std::size_t index;
    State checked;
    std::vector<std::size_t> followers;  // tasks that may start once this one is handed back
  };
  std::mutex mutex;
  // Each kind of thread waits on its own, and is woken one at a time: with
  // one shared wake-up every change would wake every thread.
  std::condition_variable to_check_added;
  std::condition_variable front_changed;
  std::deque<Slot> slots;  // from the oldest task not yet handed back
  std::deque<std::size_t> to_check;
  std::size_t emitted = 0;  // the index of slots.front()
  bool stopping = false;

  auto slot_of = [&](std::size_t index) -> Slot& { return slots[index - emitted]; };
  // Checks the tasks queued until the run stops.
  auto serve = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      to_check_added.wait(lock, [&] { return stopping || !to_check.empty(); });
      if (to_check.empty()) return;
      Slot& slot = slot_of(to_check.front());
      to_check.pop_front();
      slot.checked = State::kRunning;
      lock.unlock();
      check(&slot.task);
      lock.lock();
      slot.checked = State::kDone;
      if (slot.index == emitted) front_changed.notify_one();
    }
  };

  std::vector<std::thread> threads;
  for (unsigned i = 0; size.jobs > 1 && i < size.jobs; ++i) {
    try {
      threads.push_back(start(std::function<void()>(serve)));
    } catch (const std::system_error&) {
      break;
    }
  }
  const bool inline_checks = threads.empty();
  auto front_done = [&] { return slots.front().checked == State::kDone; };
  // Checks the front task on the calling thread, if it waits for it.
  auto check_front = [&](std::unique_lock<std::mutex>& lock) {
    Slot& front = slots.front();
    if (front.checked != State::kWaiting) return;
    front.checked = State::kRunning;
    lock.unlock();
    check(&front.task);
    lock.lock();
    front.checked = State::kDone;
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
      std::size_t index = next_index++;
      slots.push_back({std::move(task), index, first, {}});
      if (!plan.needs_check || inline_checks) continue;
      if (plan.after != kNoTask && plan.after >= emitted) {
        slot_of(plan.after).followers.push_back(index);
      } else {
        to_check.push_back(index);
        to_check_added.notify_one();
      }
      continue;
    }
    if (slots.empty()) break;  // everything made and handed back
    // In order, one at a time: what the front task follows is handed back.
    if (inline_checks) check_front(lock);
    if (!front_done()) {
      lock.unlock();
      idle();
      lock.lock();
      front_changed.wait(lock, front_done);
    }
    Slot& front = slots.front();
    lock.unlock();
    emit(&front.task);
    if (inline_checks) idle();
    lock.lock();
    for (std::size_t follower : front.followers) {
      to_check.push_back(follower);
      to_check_added.notify_one();
    }
    slots.pop_front();
    ++emitted;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  to_check_added.notify_all();
  for (std::thread& t : threads) t.join();
}

template <typename Task, typename Produce, typename Check, typename Emit, typename Idle>
void RunJobs(RunnerSize size, Produce produce, Check check, Emit emit, Idle idle) {
  RunJobs<Task>(size, produce, check, emit, idle, StartThread);
}

#endif  // SCENCHECK_ALL_JOB_RUNNER_H_
