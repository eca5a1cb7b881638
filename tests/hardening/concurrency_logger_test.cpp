// Many host threads logging while the logger is swapped: once RegisterLogger has returned, the
// queue it replaced gets no further line, and every line goes to exactly one queue, so a queue
// large enough loses none.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KdGenericDeviceAccess/KdGenericDeviceAccess.h"

namespace kdga_test {
namespace {

namespace kdga = KdGenericDeviceAccess;

constexpr int kLoggingThreads = 8;
constexpr int kLinesPerThread = 3000;

// A queue that counts its lines and every line it got after the test retired it.
class WatchedQueue : public kdga::ILogQueue {
 public:
  bool TryAdd(std::string line) noexcept override {
    if (retired_.load()) lateLines_.fetch_add(1);
    if (!line.empty()) lines_.fetch_add(1);
    return true;
  }
  void Retire() { retired_.store(true); }
  std::uint64_t Lines() const { return lines_.load(); }
  std::uint64_t LateLines() const { return lateLines_.load(); }

 private:
  std::atomic<bool> retired_{false};
  std::atomic<std::uint64_t> lines_{0};
  std::atomic<std::uint64_t> lateLines_{0};
};

// Each call writes exactly one line: without a loaded producer every lookup fails.
void LogOneLine(kdga::CSystem& unopened) {
  (void)unopened.GetVendor();
}

// Runs the logging threads, each writing kLinesPerThread lines, while `swap(round)` runs on this
// thread until they are done.
template <typename Swap>
int RunLoggersWhile(Swap&& swap) {
  kdga::CSystem unopened("");
  std::atomic<int> running{kLoggingThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kLoggingThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kLinesPerThread; ++i) LogOneLine(unopened);
      running.fetch_sub(1);
    });
  }
  int rounds = 0;
  while (running.load() > 0) swap(rounds++);
  for (std::thread& thread : threads) thread.join();
  return rounds;
}

TEST(ConcurrencyLoggerTest, NoLineReachesAQueueAfterItWasReplaced) {
  std::vector<std::shared_ptr<WatchedQueue>> retired;
  std::shared_ptr<WatchedQueue> current;
  RunLoggersWhile([&](int round) {
    // Every third registration is none.
    auto next = round % 3 == 2 ? nullptr : std::make_shared<WatchedQueue>();
    kdga::CGlobals::RegisterLogger(next);
    if (current) {
      current->Retire();
      retired.push_back(current);
    }
    current = next;
  });
  kdga::CGlobals::RegisterLogger(nullptr);
  if (current) retired.push_back(current);
  current.reset();

  std::uint64_t late = 0;
  for (const auto& queue : retired) late += queue->LateLines();
  EXPECT_EQ(late, 0u) << "over " << retired.size() << " registrations";
}

TEST(ConcurrencyLoggerTest, EveryLineGoesToExactlyOneQueue) {
  std::vector<std::shared_ptr<WatchedQueue>> queues{std::make_shared<WatchedQueue>()};
  kdga::CGlobals::RegisterLogger(queues.back());
  RunLoggersWhile([&](int) {
    queues.push_back(std::make_shared<WatchedQueue>());
    kdga::CGlobals::RegisterLogger(queues.back());
  });
  kdga::CGlobals::RegisterLogger(nullptr);

  std::uint64_t total = 0;
  for (const auto& queue : queues) total += queue->Lines();
  EXPECT_EQ(total, std::uint64_t{kLoggingThreads} * kLinesPerThread);
}

TEST(ConcurrencyLoggerTest, LargeEnoughLogQueueLosesNoLine) {
  const auto queue = std::make_shared<kdga::CLogQueue>(kLoggingThreads * kLinesPerThread);
  kdga::CGlobals::RegisterLogger(queue);
  std::atomic<std::uint64_t> taken{0};
  std::atomic<bool> done{false};
  // A host thread drains the queue while the lines arrive.
  std::thread drain([&] {
    std::string line;
    while (!done.load() || queue->Size() > 0) {
      if (queue->TryTake(line)) {
        EXPECT_NE(line.find("Could not find the procedure 'GCGetInfo'."), std::string::npos);
        taken.fetch_add(1);
      } else {
        std::this_thread::yield();
      }
    }
  });
  RunLoggersWhile([](int) { std::this_thread::yield(); });
  done.store(true);
  drain.join();
  kdga::CGlobals::RegisterLogger(nullptr);
  EXPECT_EQ(taken.load(), std::uint64_t{kLoggingThreads} * kLinesPerThread);
}

}  // namespace
}  // namespace kdga_test
