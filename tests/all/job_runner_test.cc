#include "job_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct FakeTask {
  std::size_t index = 0;
  std::size_t after = kNoTask;
  bool needs_check = true;
};

struct FakeRun {
  std::vector<std::size_t> emitted;
  std::size_t max_ahead = 0;  // tasks made but not yet handed back
  bool overlap = false;       // a task ran beside the one it must follow
  bool ran_early = false;     // a task started before the one it follows was handed back
  std::set<std::thread::id> checked_on;
  int threads_at_first_task = -1;  // threads alive when the first task was made
};

// Starts threads as std::thread does until `allowed` have been started, then
// fails as the system does at its limit, for want of threads or of memory;
// counts the threads alive.
struct LimitedStart {
  int allowed;
  bool out_of_memory = false;
  std::shared_ptr<std::atomic<int>> alive = std::make_shared<std::atomic<int>>(0);
  std::thread operator()(std::function<void()> body) {
    if (allowed-- <= 0 && out_of_memory) throw std::bad_alloc();
    if (allowed < 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ++*alive;
    auto count = alive;
    return std::thread([body = std::move(body), count] {
      body();
      --*count;
    });
  }
};

// 200 tasks with random run times; every seventh follows the one before it.
FakeRun RunFake(unsigned jobs, std::size_t window, int threads_allowed = 1 << 20, bool out_of_memory = false) {
  LimitedStart start{threads_allowed, out_of_memory};
  FakeRun run;
  std::mutex m;
  std::set<std::size_t> running;
  std::set<std::size_t> handed_back;
  std::mt19937 rng(jobs);
  std::vector<int> delays(200);
  for (int& d : delays) d = static_cast<int>(rng() % 300);
  RunJobs<FakeTask>(
      RunnerSize{jobs, window},
      [&](FakeTask* t, std::size_t index, TaskPlan* plan) {
        if (index == delays.size()) return false;
        t->index = index;
        plan->needs_check = index % 11 != 5;
        t->needs_check = plan->needs_check;
        if (index % 7 == 3) plan->after = index - 1;
        t->after = plan->after;
        std::lock_guard<std::mutex> lock(m);
        if (index == 0) run.threads_at_first_task = start.alive->load();
        run.max_ahead = std::max(run.max_ahead, index + 1 - run.emitted.size());
        return true;
      },
      [&](FakeTask* t) {
        {
          std::lock_guard<std::mutex> lock(m);
          if (t->after != kNoTask && (running.count(t->after) || !handed_back.count(t->after))) {
            run.overlap = run.overlap || running.count(t->after) > 0;
            run.ran_early = true;
          }
          running.insert(t->index);
          run.checked_on.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delays[t->index]));
        std::lock_guard<std::mutex> lock(m);
        running.erase(t->index);
      },
      [&](FakeTask* t) {
        std::lock_guard<std::mutex> lock(m);
        run.emitted.push_back(t->index);
        handed_back.insert(t->index);
      },
      [] {}, start);
  return run;
}

TEST(JobRunner, InOrderBoundedAndSharedTasksApart) {
  std::vector<std::size_t> in_order(200);
  for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = i;
  // One job runs its checks on the calling thread; more run on threads.
  for (unsigned jobs : {1u, 3u, 8u, 32u}) {
    FakeRun run = RunFake(jobs, 16);
    EXPECT_EQ(run.emitted, in_order) << jobs;
    EXPECT_LE(run.max_ahead, 16u) << jobs;
    EXPECT_FALSE(run.overlap) << jobs;
    EXPECT_FALSE(run.ran_early) << jobs;
  }
}

// A thread that cannot be started leaves those started to go on. With no
// check thread the calling thread checks.
TEST(JobRunner, ThreadsThatCannotBeStarted) {
  std::vector<std::size_t> in_order(200);
  for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = i;
  struct Case {
    int allowed;        // threads the system gives, of 8 checkers
    int threads_left;   // threads alive when the tasks start
    std::size_t check_threads;
    bool on_caller;     // the checks run on the calling thread
  };
  // Those that started go on.
  const Case cases[] = {{0, 0, 1, true}, {1, 1, 1, false}, {5, 5, 5, false}, {10, 8, 8, false}};
  for (bool out_of_memory : {false, true}) {
    for (const Case& c : cases) {
      FakeRun run = RunFake(8, 16, c.allowed, out_of_memory);
      EXPECT_EQ(run.emitted, in_order) << c.allowed << out_of_memory;
      EXPECT_FALSE(run.ran_early) << c.allowed << out_of_memory;
      EXPECT_EQ(run.threads_at_first_task, c.threads_left) << c.allowed << out_of_memory;
      EXPECT_LE(run.checked_on.size(), c.check_threads) << c.allowed << out_of_memory;
      EXPECT_EQ(run.checked_on.count(std::this_thread::get_id()) == 1, c.on_caller) << c.allowed << out_of_memory;
    }
  }
}

enum class Fails { kCheck, kProduce, kEmit };

struct FailedRun {
  std::vector<std::size_t> emitted;
  bool threw_bad_alloc = false;
  int threads_alive_after = -1;
};

// 100 tasks, of which task 37 fails in one of the three calls; the checks
// after it take longer, so that some are still running when it fails.
FailedRun RunFailing(unsigned jobs, Fails where) {
  constexpr std::size_t kFailing = 37;
  LimitedStart start{1 << 20};
  FailedRun run;
  try {
    RunJobs<FakeTask>(
        RunnerSize{jobs, 16},
        [&](FakeTask* t, std::size_t index, TaskPlan*) {
          if (where == Fails::kProduce && index == kFailing) throw std::bad_alloc();
          t->index = index;
          return index < 100;
        },
        [&](FakeTask* t) {
          if (where == Fails::kCheck && t->index == kFailing) throw std::bad_alloc();
          if (t->index > kFailing) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        },
        [&](FakeTask* t) {
          if (where == Fails::kEmit && t->index == kFailing) throw std::bad_alloc();
          run.emitted.push_back(t->index);
        },
        [] {}, start);
  } catch (const std::bad_alloc&) {
    run.threw_bad_alloc = true;
  }
  run.threads_alive_after = start.alive->load();
  return run;
}

// Memory that runs out in a check, on its thread or the calling one, or in
// making or handing back a task ends the run by an exception from RunJobs,
// never by the runtime's abort: every task before the failing one has been
// handed back, in order, none after it, and no thread is left running.
TEST(JobRunner, WhatACheckThrowsEndsTheRunInOnePlace) {
  std::vector<std::size_t> before(37);
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = i;
  for (Fails where : {Fails::kCheck, Fails::kProduce, Fails::kEmit}) {
    for (unsigned jobs : {1u, 3u, 8u}) {
      FailedRun run = RunFailing(jobs, where);
      EXPECT_TRUE(run.threw_bad_alloc) << static_cast<int>(where) << " " << jobs;
      EXPECT_EQ(run.emitted, before) << static_cast<int>(where) << " " << jobs;
      EXPECT_EQ(run.threads_alive_after, 0) << static_cast<int>(where) << " " << jobs;
    }
  }
}

// Many threads and a full window: the first check is held until every task
// is made, so the others finish around it. Each change wakes one thread and
// finds its task at once; a wake-up of every thread with a look along the
// window took 47 s here, against 2.5 s.
TEST(JobRunner, ManyThreadsAndAFullWindowCostLittle) {
  constexpr std::size_t kTasks = 60000;
  std::atomic<std::size_t> made{0};
  std::size_t count = 0;
  auto begun = std::chrono::steady_clock::now();
  RunJobs<FakeTask>(
      RunnerSize{200, kTasks},
      [&](FakeTask* t, std::size_t index, TaskPlan*) {
        if (index == kTasks) return false;
        t->index = index;
        ++made;
        return true;
      },
      [&](FakeTask* t) {
        while (t->index == 0 && made.load() < kTasks &&
               std::chrono::steady_clock::now() - begun < std::chrono::seconds(60)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      },
      [&](FakeTask*) { ++count; }, [] {});
  auto took = std::chrono::steady_clock::now() - begun;
  EXPECT_EQ(count, kTasks);
  EXPECT_LT(took, std::chrono::seconds(20));
}

TEST(JobRunner, ChecksRunSideBySide) {
  std::atomic<int> now{0};
  std::atomic<int> most{0};
  std::size_t count = 0;
  RunJobs<FakeTask>(
      RunnerSize{4, 64}, [&](FakeTask*, std::size_t index, TaskPlan*) { return index < 40; },
      [&](FakeTask*) {
        int n = ++now;
        int m = most.load();
        while (n > m && !most.compare_exchange_weak(m, n)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --now;
      },
      [&](FakeTask*) { ++count; }, [] {});
  EXPECT_EQ(count, 40u);
  EXPECT_EQ(most.load(), 4);
}

TEST(JobRunner, NoTasks) {
  int emitted = 0;
  RunJobs<FakeTask>(
      RunnerSize{2, 4}, [](FakeTask*, std::size_t, TaskPlan*) { return false; }, [](FakeTask*) {},
      [&](FakeTask*) { ++emitted; }, [] {});
  EXPECT_EQ(emitted, 0);
}

}  // namespace
