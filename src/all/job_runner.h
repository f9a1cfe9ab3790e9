// Runs checks side by side and hands their results back in input order.
// Tasks are made as room allows in a bounded window, so memory does not grow
// with their number, and a task may name an earlier one that must be handed
// back before it may start (two checks that would write one report).
//
// Nothing a check throws ends the process: the check's thread hands it to
// the calling thread, which hands back every task before that one and then
// throws it from RunJobs, once the threads have stopped.
#ifndef SCENCHECK_ALL_JOB_RUNNER_H_
#define SCENCHECK_ALL_JOB_RUNNER_H_

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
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
// when the system has no thread to give, std::bad_alloc when there is no
// memory for one.
inline std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

namespace job_runner_detail {

// Memory held while the check threads start and let go once they have: under
// a limit on memory each thread's stack (8 MiB where the system's default
// is the main stack's limit) would take what is left, and the walk and the
// table of reports could not grow. A run over 100,000 scripts takes some
// 26 MiB besides the program: a run with fewer threads that ends beats one
// with many that stops.
inline constexpr std::size_t kRoomForTasks = 64 * 1024 * 1024;

class RoomForTasks {
 public:
  // A call, not a new-expression, so that no compiler drops it unused.
  RoomForTasks() : room_(::operator new(kRoomForTasks, std::nothrow)) {}
  ~RoomForTasks() { ::operator delete(room_); }
  RoomForTasks(const RoomForTasks&) = delete;
  RoomForTasks& operator=(const RoomForTasks&) = delete;
  bool held() const { return room_ != nullptr; }

 private:
  void* room_;
};

// One run's tasks, shared by the calling thread, which makes them and hands
// them back, and the check threads. Only the calling thread adds or drops
// a slot.
template <typename Task, typename Check>
class JobRun {
 public:
  explicit JobRun(Check& check) : check_(check) {}

  // Starts up to `jobs` check threads, none for one job; with none the
  // checks run on the calling thread. Threads the system cannot give, for
  // want of threads or of memory, are done without.
  template <typename Start>
  void StartThreads(unsigned jobs, Start& start) {
    if (jobs <= 1) return;
    RoomForTasks room;
    if (!room.held()) return;  // no room for the tasks: none for threads either
    threads_.reserve(jobs);    // a thread started is never dropped unjoined
    for (unsigned i = 0; i < jobs; ++i) {
      try {
        threads_.push_back(start(std::function<void()>([this] { Serve(); })));
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    inline_checks_ = threads_.empty();
  }

  // Whether to make a task before handing one back: the front one is not
  // done and the window has room.
  bool WantsTask(std::size_t window) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool ready = !slots_.empty() && FrontDone();
    return !ready && slots_.size() < window;
  }

  bool Empty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_.empty();
  }

  // Takes the task made at index, and queues its check unless it must wait
  // for the one it follows to be handed back.
  void Add(std::size_t index, Task task, const TaskPlan& plan) {
    std::lock_guard<std::mutex> lock(mutex_);
    State first = plan.needs_check ? State::kWaiting : State::kDone;
    slots_.push_back({std::move(task), index, first, {}, nullptr});
    if (!plan.needs_check || inline_checks_) return;
    if (plan.after != kNoTask && plan.after >= emitted_) {
      SlotOf(plan.after).followers.push_back(index);
    } else {
      Queue(index);
    }
  }

  // Hands the front task back once it is checked, in order, one at a time:
  // what it follows is handed back already. What its check threw, or what
  // ended a check thread, is thrown here instead.
  template <typename Emit, typename Idle>
  void EmitFront(Emit& emit, Idle& idle) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (inline_checks_) CheckFront(lock);
    if (!FrontDone() && !thread_failure_) {
      lock.unlock();
      idle();
      lock.lock();
      front_changed_.wait(lock, [this] { return FrontDone() || thread_failure_; });
    }
    Slot& front = slots_.front();
    std::exception_ptr failure = FrontDone() ? front.failure : thread_failure_;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
    emit(&front.task);
    if (inline_checks_) idle();
    lock.lock();
    for (std::size_t follower : front.followers) Queue(follower);
    slots_.pop_front();
    ++emitted_;
  }

  // Lets the check threads end, and waits for them. Abandoned, the checks
  // not yet started are dropped: only those running are waited for.
  void Stop(bool abandon) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      if (abandon) to_check_.clear();
    }
    to_check_added_.notify_all();
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

 private:
  enum class State { kWaiting, kRunning, kDone };
  struct Slot {
    Task task;
    std::size_t index;
    State checked;
    std::vector<std::size_t> followers;  // tasks that may start once this one is handed back
    std::exception_ptr failure;          // what its check threw
  };

  Slot& SlotOf(std::size_t index) { return slots_[index - emitted_]; }
  bool FrontDone() const { return slots_.front().checked == State::kDone; }
  void Queue(std::size_t index) {
    to_check_.push_back(index);
    to_check_added_.notify_one();
  }

  // Runs a task's check, keeping what it throws for the calling thread.
  void RunCheck(Slot* slot) {
    try {
      check_(&slot->task);
    } catch (...) {
      slot->failure = std::current_exception();
    }
  }

  // A check thread: checks the tasks queued until the run stops. A lock
  // the system fails to take ends the thread, and the calling thread is
  // told why.
  void Serve() {
    try {
      ServeQueue();
    } catch (...) {
      ThreadFailed(std::current_exception());
    }
  }

  void ServeQueue() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      to_check_added_.wait(lock, [this] { return stopping_ || !to_check_.empty(); });
      if (to_check_.empty()) return;
      Slot& slot = SlotOf(to_check_.front());
      to_check_.pop_front();
      slot.checked = State::kRunning;
      lock.unlock();
      RunCheck(&slot);
      lock.lock();
      slot.checked = State::kDone;
      if (slot.index == emitted_) front_changed_.notify_one();
    }
  }

  void ThreadFailed(const std::exception_ptr& failure) {
    try {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_failure_) thread_failure_ = failure;
    } catch (...) {
      return;  // no lock at all: nothing can be handed on
    }
    front_changed_.notify_one();
  }

  // Checks the front task on the calling thread, if it waits for it.
  void CheckFront(std::unique_lock<std::mutex>& lock) {
    Slot& front = slots_.front();
    if (front.checked != State::kWaiting) return;
    front.checked = State::kRunning;
    lock.unlock();
    RunCheck(&front);
    lock.lock();
    front.checked = State::kDone;
  }

  Check& check_;
  std::mutex mutex_;
  // Each kind of thread waits on its own, and is woken one at a time: with
  // one shared wake-up every change would wake every thread.
  std::condition_variable to_check_added_;
  std::condition_variable front_changed_;
  std::deque<Slot> slots_;  // from the oldest task not yet handed back
  std::deque<std::size_t> to_check_;
  std::size_t emitted_ = 0;  // the index of slots_.front()
  bool stopping_ = false;
  bool inline_checks_ = true;
  std::exception_ptr thread_failure_;  // what ended a check thread
  std::vector<std::thread> threads_;
};

// Makes tasks while the window has room and hands them back in order. A
// task that cannot be made ends the making: those made before it are
// handed back first.
template <typename Task, typename Produce, typename Emit, typename Idle, typename Run>
void HandOutTasks(std::size_t window, Produce& produce, Emit& emit, Idle& idle, Run* run) {
  bool produced_all = false;
  std::exception_ptr not_made;
  std::size_t next_index = 0;
  for (;;) {
    if (!produced_all && run->WantsTask(window)) {
      Task task{};
      TaskPlan plan;
      try {
        produced_all = !produce(&task, next_index, &plan);
      } catch (...) {
        not_made = std::current_exception();
        produced_all = true;
      }
      if (!produced_all) run->Add(next_index++, std::move(task), plan);
      continue;
    }
    if (run->Empty()) break;  // everything made and handed back
    run->EmitFront(emit, idle);
  }
  if (not_made) std::rethrow_exception(not_made);
}

}  // namespace job_runner_detail

// produce(Task*, index, TaskPlan*) -> bool makes the next task, false when
// there is none; check(Task*) runs on one of `jobs` threads; emit(Task*)
// runs on the calling thread, in index order, once its check is done; idle()
// is called before the calling thread waits. With one job the checks run on
// the calling thread: handing a task to another thread and back costs about
// as much as a short check.
//
// start(body) starts each thread. When one cannot be started, the system's
// limit on threads or memory is reached: the threads started so far go on,
// and with no check thread the checks run on the calling thread.
//
// What produce, check, emit or idle throws ends the run: the tasks before
// the one that threw are handed back (those made, when produce threw), the
// threads stop, and RunJobs throws it.
template <typename Task, typename Produce, typename Check, typename Emit, typename Idle, typename Start>
void RunJobs(RunnerSize size, Produce produce, Check check, Emit emit, Idle idle, Start start) {
  job_runner_detail::JobRun<Task, Check> run(check);
  try {
    run.StartThreads(size.jobs, start);
    job_runner_detail::HandOutTasks<Task>(size.window, produce, emit, idle, &run);
  } catch (...) {
    run.Stop(true);
    throw;
  }
  run.Stop(false);
}

template <typename Task, typename Produce, typename Check, typename Emit, typename Idle>
void RunJobs(RunnerSize size, Produce produce, Check check, Emit emit, Idle idle) {
  RunJobs<Task>(size, produce, check, emit, idle, StartThread);
}

#endif  // SCENCHECK_ALL_JOB_RUNNER_H_
