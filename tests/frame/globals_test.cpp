// CGlobals: the log sink, caught-failure lines and the exception-to-text rule, template
// lookup failures; CLogQueue; CTransportException.
#include <gtest/gtest.h>

#include <atomic>
#include <locale>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ForeignException.h"
#include "KdGenericDeviceAccess/Globals.h"
#include "KdGenericDeviceAccess/LogQueue.h"
#include "KdGenericDeviceAccess/TransportException.h"
#include "RecordingLog.h"
#include "frame/FailureText.h"
#include "frame/GlobalsInternal.h"
#include "frame/InternalAccess.h"

using KdGenericDeviceAccess::detail::InternalAccess;

namespace {

using kdga_test::LoggingTest;
using kdga_test::RecordingLog;
using KdGenericDeviceAccess::CGlobals;
using KdGenericDeviceAccess::CLogQueue;
using KdGenericDeviceAccess::CTransportException;
namespace detail = KdGenericDeviceAccess::detail;

using GlobalsLog = LoggingTest;

TEST_F(GlobalsLog, LinesReachOnlyTheRegisteredQueue) {
  InternalAccess::Log("first");
  auto second = std::make_shared<RecordingLog>();
  CGlobals::RegisterLogger(second);
  InternalAccess::Log("second");
  CGlobals::RegisterLogger(nullptr);
  InternalAccess::Log("dropped");
  EXPECT_EQ(log_->Lines(), std::vector<std::string>{"first"});
  EXPECT_EQ(second->Lines(), std::vector<std::string>{"second"});
}

TEST(GlobalsWithoutLogger, LoggingDoesNothing) {
  CGlobals::RegisterLogger(nullptr);
  InternalAccess::Log("nobody hears this");
  InternalAccess::LogException(std::make_exception_ptr(std::runtime_error("x")), "strErrException",
                               "CSystem Open");
}

// Captures what `raise` throws the way the library's handlers do.
template <typename Raise>
std::exception_ptr Caught(Raise&& raise) {
  try {
    raise();
  } catch (...) {
    return detail::CaptureCurrentFailure();
  }
  return nullptr;
}

struct FailureCase {
  const char* what;
  std::exception_ptr failure;
  std::string expectedText;
};

TEST_F(GlobalsLog, CaughtFailureLineFollowsTheExceptionToTextRule) {
  const FailureCase cases[] = {
      {"standard exception", Caught([] { throw std::runtime_error("x"); }), "x"},
      {"derived standard exception", Caught([] { throw std::out_of_range("range"); }), "range"},
      {"empty message", Caught([] { throw std::runtime_error(""); }), ""},
      {"transport exception", Caught([] { throw CTransportException("Write"); }),
       CTransportException("Write").what()},
      {"C++ exception of another type", Caught([] { throw 42; }), "Unknown exception type"},
      {"no failure object", nullptr, "Unknown exception type"},
      {"foreign exception", Caught([] { kdga_test::RaiseForeignException(); }),
       "foreign exception: raised by a non-C++ component, no C++ exception object"},
  };
  for (const FailureCase& c : cases) {
    log_->Clear();
    InternalAccess::LogException(c.failure, "strErrException", "CSystem Open");
    EXPECT_EQ(Bodies(), std::vector<std::string>{"Exception in 'CSystem Open', error is '" +
                                                 c.expectedText + "."})
        << c.what;
  }
}

TEST_F(GlobalsLog, CaughtFailureWithOtherKeyUsesThatTemplate) {
  InternalAccess::LogException(std::make_exception_ptr(std::runtime_error("e")),
                               "strErrGeneralMessage", "ctx");
  EXPECT_EQ(Bodies(), std::vector<std::string>{"Error 'ctx' after execution of procedure 'e' in "
                                               "'{3}'."});
}

TEST_F(GlobalsLog, ConcurrentLoggingKeepsEveryLine) {
  constexpr int kThreads = 16;
  constexpr int kLinesPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLinesPerThread; ++i) {
        InternalAccess::Log(std::to_string(t) + ":" + std::to_string(i));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(log_->Lines().size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
}

TEST(GlobalsRegistration, ReplacingTheQueueWhileOthersLogIsSafe) {
  auto first = std::make_shared<RecordingLog>();
  auto second = std::make_shared<RecordingLog>();
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&] {
      while (!stop) InternalAccess::Log("line");
    });
  }
  for (int i = 0; i < 2000; ++i) CGlobals::RegisterLogger(i % 2 ? first : second);
  CGlobals::RegisterLogger(nullptr);
  stop = true;
  for (std::thread& writer : writers) writer.join();
  const std::size_t total = first->Lines().size() + second->Lines().size();
  InternalAccess::Log("after");
  EXPECT_EQ(first->Lines().size() + second->Lines().size(), total);
}

// Makes the lookup of one key (or of every key) fail.
std::string failingKey;
void FailLookup(const std::string& key) {
  if (failingKey.empty() || key == failingKey) throw std::runtime_error("lookup broke");
}

class ResourceLookupFailure : public LoggingTest {
 protected:
  void SetUp() override {
    LoggingTest::SetUp();
    detail::SetResourceLookupHook(&FailLookup);
  }
  void TearDown() override {
    detail::SetResourceLookupHook(nullptr);
    LoggingTest::TearDown();
  }
};

TEST_F(ResourceLookupFailure, ReportsUnderCGlobalsAndGivesEmptyText) {
  failingKey = "strErrGeneralMessage";
  EXPECT_EQ(CGlobals::GetResource("strErrGeneralMessage"), std::optional<std::string>(""));
  EXPECT_EQ(Bodies(),
            std::vector<std::string>{"Exception in 'CGlobals ', error is 'lookup broke."});
}

TEST_F(ResourceLookupFailure, FailingReportLookupDoesNotRecurse) {
  failingKey.clear();  // every lookup fails, also the report's own
  EXPECT_EQ(CGlobals::GetResource("strErrGeneralMessage"), std::optional<std::string>(""));
  // The report's template is then the empty text, so is its line.
  EXPECT_EQ(log_->Lines(), std::vector<std::string>{""});
  // The guard is released again: the next failure is reported as well.
  EXPECT_EQ(CGlobals::GetResource("strErrException"), std::optional<std::string>(""));
  EXPECT_EQ(log_->Lines().size(), 2u);
}

// A time facet that marks every date and time it writes.
class MarkingTimePut : public std::time_put<char> {
 protected:
  iter_type do_put(iter_type out, std::ios_base&, char_type, const std::tm*, char format,
                   char) const override {
    const std::string mark = std::string("<") + format + ">";
    for (char c : mark) *out++ = c;
    return out;
  }
};

TEST_F(GlobalsLog, DateAndTimeFollowTheGlobalLocale) {
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new MarkingTimePut));
  InternalAccess::LogException(nullptr, "strErrException", "c");
  std::locale::global(previous);
  EXPECT_EQ(log_->Lines(), std::vector<std::string>{
                               "<x> <X> - Exception in 'c', error is 'Unknown exception type."});
}

TEST(LogQueue, RefusesLinesBeyondItsCapacity) {
  CLogQueue queue(3);
  for (const char* line : {"a", "b", "c"}) EXPECT_TRUE(queue.TryAdd(line));
  EXPECT_FALSE(queue.TryAdd("d"));
  EXPECT_EQ(queue.Size(), 3u);
  std::string taken;
  ASSERT_TRUE(queue.TryTake(taken));
  EXPECT_EQ(taken, "a");
  EXPECT_TRUE(queue.TryAdd("e"));
  for (const char* expected : {"b", "c", "e"}) {
    ASSERT_TRUE(queue.TryTake(taken));
    EXPECT_EQ(taken, expected);
  }
  EXPECT_FALSE(queue.TryTake(taken));
  EXPECT_EQ(queue.Size(), 0u);
}

// Characters are bounded as well as lines: a line that would bring the waiting text above
// the bound is refused like one beyond the line bound, and taking a line makes room again.
TEST(LogQueue, RefusesLinesBeyondItsByteCapacity) {
  CLogQueue queue(100, 10);
  EXPECT_TRUE(queue.TryAdd("abcd"));
  EXPECT_TRUE(queue.TryAdd("efghij"));
  EXPECT_FALSE(queue.TryAdd("k"));
  EXPECT_TRUE(queue.TryAdd(""));
  std::string taken;
  ASSERT_TRUE(queue.TryTake(taken));
  EXPECT_TRUE(queue.TryAdd("klmn"));
  EXPECT_FALSE(queue.TryAdd(std::string(11, 'x')));
  EXPECT_EQ(queue.Size(), 3u);
}

// A slow host's default queue holds a bounded amount of text, however long the lines are.
TEST(LogQueue, DefaultQueueBoundsTheTextItHolds) {
  CLogQueue queue;
  const std::string line(1024 * 1024, 'x');
  std::size_t held = 0;
  for (int k = 0; k < 64; ++k)
    if (queue.TryAdd(line)) held += line.size();
  EXPECT_LE(held, CLogQueue::kDefaultByteCapacity);
  EXPECT_GT(held, 0u);
}

TEST(LogQueue, ZeroCapacityTakesNothing) {
  CLogQueue queue(0);
  EXPECT_FALSE(queue.TryAdd("a"));
  EXPECT_EQ(queue.Size(), 0u);
}

TEST(LogQueue, ConcurrentProducersAndConsumerLoseNothingWithinCapacity) {
  constexpr int kThreads = 8;
  constexpr int kLinesPerThread = 2000;
  CLogQueue queue(kThreads * kLinesPerThread);
  CGlobals::RegisterLogger(std::shared_ptr<CLogQueue>(&queue, [](CLogQueue*) {}));
  std::atomic<int> taken{0};
  std::atomic<bool> producing{true};
  std::thread consumer([&] {
    std::string line;
    while (producing || queue.Size() > 0) {
      if (queue.TryTake(line)) ++taken;
    }
  });
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([] {
      for (int i = 0; i < kLinesPerThread; ++i) InternalAccess::Log("line");
    });
  }
  for (std::thread& producer : producers) producer.join();
  producing = false;
  consumer.join();
  CGlobals::RegisterLogger(nullptr);
  EXPECT_EQ(taken, kThreads * kLinesPerThread);
}

TEST(TransportException, CarriesItsTextOutsideTheMessage) {
  const CTransportException exception("Write");
  EXPECT_EQ(exception.Text(), "Write");
  EXPECT_EQ(std::string(exception.what()).find("Write"), std::string::npos);
  const std::exception& base = exception;
  EXPECT_NE(base.what(), nullptr);
}

}  // namespace
