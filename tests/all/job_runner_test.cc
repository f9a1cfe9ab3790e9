#include "job_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct FakeTask {
  std::size_t index = 0;
  std::size_t after = kNoTask;
  bool needs_check = true;
  bool prepared = false;
};

struct FakeRun {
  std::vector<std::size_t> emitted;
  std::size_t max_ahead = 0;  // tasks made but not yet handed back
  bool overlap = false;       // a task ran beside the one it must follow
  bool ran_early = false;     // a task started before the one it follows was handed back
  bool unprepared = false;    // a task was handed back before it was prepared
};

// 200 tasks with random run times; every seventh follows the one before it.
FakeRun RunFake(unsigned jobs, unsigned preparers, std::size_t window) {
  FakeRun run;
  std::mutex m;
  std::set<std::size_t> running;
  std::set<std::size_t> handed_back;
  std::mt19937 rng(jobs);
  std::vector<int> delays(200);
  for (int& d : delays) d = static_cast<int>(rng() % 300);
  RunJobs<FakeTask>(
      RunnerSize{jobs, preparers, window},
      [&](FakeTask* t, std::size_t index, TaskPlan* plan) {
        if (index == delays.size()) return false;
        t->index = index;
        plan->needs_check = index % 11 != 5;
        t->needs_check = plan->needs_check;
        if (index % 7 == 3) plan->after = index - 1;
        t->after = plan->after;
        std::lock_guard<std::mutex> lock(m);
        run.max_ahead = std::max(run.max_ahead, index + 1 - run.emitted.size());
        return true;
      },
      [&](FakeTask* t) {
        std::this_thread::sleep_for(std::chrono::microseconds(delays[t->index] / 2));
        t->prepared = true;
      },
      [&](FakeTask* t) {
        {
          std::lock_guard<std::mutex> lock(m);
          if (t->after != kNoTask && (running.count(t->after) || !handed_back.count(t->after))) {
            run.overlap = run.overlap || running.count(t->after) > 0;
            run.ran_early = true;
          }
          running.insert(t->index);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delays[t->index]));
        std::lock_guard<std::mutex> lock(m);
        running.erase(t->index);
      },
      [&](FakeTask* t) {
        std::lock_guard<std::mutex> lock(m);
        if (t->needs_check && !t->prepared) run.unprepared = true;
        run.emitted.push_back(t->index);
        handed_back.insert(t->index);
      },
      [] {});
  return run;
}

TEST(JobRunner, InOrderBoundedAndSharedTasksApart) {
  std::vector<std::size_t> in_order(200);
  for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = i;
  // One job runs its checks on the calling thread; more run on threads.
  for (unsigned jobs : {1u, 3u, 8u, 32u}) {
    for (unsigned preparers : {1u, 4u}) {
      FakeRun run = RunFake(jobs, preparers, 16);
      EXPECT_EQ(run.emitted, in_order) << jobs;
      EXPECT_LE(run.max_ahead, 16u) << jobs;
      EXPECT_FALSE(run.overlap) << jobs;
      EXPECT_FALSE(run.ran_early) << jobs;
      EXPECT_FALSE(run.unprepared) << jobs;
    }
  }
}

TEST(JobRunner, ChecksRunSideBySide) {
  std::atomic<int> now{0};
  std::atomic<int> most{0};
  std::size_t count = 0;
  RunJobs<FakeTask>(
      RunnerSize{4, 1, 64}, [&](FakeTask*, std::size_t index, TaskPlan*) { return index < 40; },
      [](FakeTask*) {},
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
      RunnerSize{2, 1, 4}, [](FakeTask*, std::size_t, TaskPlan*) { return false; },
      [](FakeTask*) {}, [](FakeTask*) {}, [&](FakeTask*) { ++emitted; }, [] {});
  EXPECT_EQ(emitted, 0);
}

}  // namespace
