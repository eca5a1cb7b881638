// The producer call routines, against fake entry points: the three reports, the operation
// handler, the info queries, entry-point lookup and the producer library object.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ForeignException.h"
#include "RecordingLog.h"
#include "frame/ProducerCalls.h"

namespace {

namespace detail = KdGenericDeviceAccess::detail;
using kdga_test::LoggingTest;

using ProducerCalls = LoggingTest;

// A fake info entry point: answers the size query with `reportedSize`, then copies `bytes`
// (as many as fit); `results` are returned call by call, success after them.
struct FakeInfo {
  std::string bytes;
  std::size_t reportedSize = 0;
  std::size_t writtenBackSize = 0;  // size written back by a fetch; 0: the bytes copied
  std::deque<GenTL::GC_ERROR> results;
  int calls = 0;
  std::vector<bool> nullBuffers;
  std::vector<std::int32_t> commands;
};
FakeInfo fakeInfo;

GenTL::GC_ERROR FakeGetInfo(std::int32_t command, GenTL::INFO_DATATYPE* type, void* buffer,
                            std::size_t* size) {
  ++fakeInfo.calls;
  fakeInfo.nullBuffers.push_back(buffer == nullptr);
  fakeInfo.commands.push_back(command);
  *type = GenTL::INFO_DATATYPE_STRING;
  if (!fakeInfo.results.empty()) {
    const GenTL::GC_ERROR result = fakeInfo.results.front();
    fakeInfo.results.pop_front();
    if (result != GenTL::GC_ERR_SUCCESS) return result;
  }
  if (!buffer) {
    *size = fakeInfo.reportedSize;
    return GenTL::GC_ERR_SUCCESS;
  }
  const std::size_t copied = std::min(*size, fakeInfo.bytes.size());
  std::copy_n(fakeInfo.bytes.data(), copied, static_cast<char*>(buffer));
  *size = fakeInfo.writtenBackSize ? fakeInfo.writtenBackSize : copied;
  return GenTL::GC_ERR_SUCCESS;
}

const detail::EntryPoint<GenTL::PGCGetInfo> kFakeGetInfo{&FakeGetInfo, "GCGetInfo"};

std::optional<std::string> QueryText() {
  return detail::RunOperation("CSystem GetID", [] {
    return detail::QueryInfoString(kFakeGetInfo, "CSystem GetID", GenTL::TL_INFO_ID);
  });
}

struct TextCase {
  const char* what;
  std::string bytes;
  std::size_t reportedSize;
  std::deque<GenTL::GC_ERROR> results;
  std::optional<std::string> expected;
  std::vector<std::string> expectedLines;
};

TEST_F(ProducerCalls, QueryInfoStringReadsTextInTwoCalls) {
  using namespace std::string_literals;
  const TextCase cases[] = {
      {"text with NUL", "Sim TL\0"s, 7, {}, "Sim TL", {}},
      {"size 0: no text, no line", "", 0, {}, std::nullopt, {}},
      {"empty text", "\0"s, 1, {}, "", {}},
      {"bytes after the first NUL are cut", "AB\0CD\0"s, 6, {}, "AB", {}},
      {"no NUL: the whole buffer", "ABC", 3, {}, "ABC", {}},
      {"size query fails",
       "x\0"s,
       2,
       {GenTL::GC_ERR_NOT_INITIALIZED},
       std::nullopt,
       {"Error '-1002' after execution of procedure 'GCGetInfo' in 'CSystem GetID'."}},
      {"fetch fails",
       "x\0"s,
       2,
       {GenTL::GC_ERR_SUCCESS, GenTL::GC_ERR_BUFFER_TOO_SMALL},
       std::nullopt,
       {"Error '-1016' after execution of procedure 'GCGetInfo' in 'CSystem GetID'."}},
  };
  for (const TextCase& c : cases) {
    log_->Clear();
    fakeInfo = FakeInfo{};
    fakeInfo.bytes = c.bytes;
    fakeInfo.reportedSize = c.reportedSize;
    fakeInfo.results = c.results;
    EXPECT_EQ(QueryText(), c.expected) << c.what;
    EXPECT_EQ(Bodies(), c.expectedLines) << c.what;
    EXPECT_EQ(fakeInfo.commands.front(), GenTL::TL_INFO_ID) << c.what;
  }
}

TEST_F(ProducerCalls, QueryInfoStringPassesNullBufferForSizeQueryAndWhenSizeIsZero) {
  fakeInfo = FakeInfo{};
  fakeInfo.bytes = std::string("ab\0", 3);
  fakeInfo.reportedSize = 3;
  QueryText();
  EXPECT_EQ(fakeInfo.nullBuffers, (std::vector<bool>{true, false}));

  fakeInfo = FakeInfo{};
  QueryText();
  EXPECT_EQ(fakeInfo.nullBuffers, (std::vector<bool>{true, true}));
}

TEST_F(ProducerCalls, QueryInfoStringNeverReadsBeyondItsBuffer) {
  fakeInfo = FakeInfo{};
  fakeInfo.bytes = "ABCDEFGH";  // more than the reported size, no NUL
  fakeInfo.reportedSize = 4;
  fakeInfo.writtenBackSize = 100;  // and a size larger than the buffer written back
  EXPECT_EQ(QueryText(), std::optional<std::string>("ABCD"));
}

// A fake fixed-width info entry point: records the width it was given and writes `value`
// in that many bytes.
std::size_t widthSeen = 0;
std::uint64_t valueToWrite = 0;
GenTL::GC_ERROR resultToReturn = GenTL::GC_ERR_SUCCESS;

GenTL::GC_ERROR FakeNumberInfo(void* handle, std::int32_t, GenTL::INFO_DATATYPE*, void* buffer,
                               std::size_t* size) {
  if (handle != &widthSeen) return GenTL::GC_ERR_INVALID_HANDLE;
  widthSeen = *size;
  if (resultToReturn != GenTL::GC_ERR_SUCCESS) return resultToReturn;
  std::memcpy(buffer, &valueToWrite, *size);
  *size = 0;  // the size written back is not examined
  return GenTL::GC_ERR_SUCCESS;
}

const detail::EntryPoint<GenTL::PDSGetInfo> kFakeNumberInfo{&FakeNumberInfo, "DSGetInfo"};

TEST_F(ProducerCalls, FixedWidthQueriesPassTheirWidthAndReadThatMany) {
  resultToReturn = GenTL::GC_ERR_SUCCESS;
  valueToWrite = 0x1122334455667788ULL;
  void* handle = &widthSeen;
  EXPECT_EQ(detail::QueryInfoNumber<std::uint32_t>(kFakeNumberInfo, "c", 1, handle), 0x55667788u);
  EXPECT_EQ(widthSeen, 4u);
  EXPECT_EQ(detail::QueryInfoNumber<std::uint64_t>(kFakeNumberInfo, "c", 1, handle),
            0x1122334455667788ULL);
  EXPECT_EQ(widthSeen, 8u);
  EXPECT_TRUE(detail::QueryInfoFlag(kFakeNumberInfo, "c", 8, handle));
  EXPECT_EQ(widthSeen, 1u);
  EXPECT_EQ(detail::QueryInfoSize(kFakeNumberInfo, "c", 7, handle), 0x1122334455667788ULL);
  EXPECT_EQ(widthSeen, sizeof(std::size_t));
  valueToWrite = 0x100;  // low byte zero: the flag reads false
  EXPECT_FALSE(detail::QueryInfoFlag(kFakeNumberInfo, "c", 8, handle));
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(ProducerCalls, FixedWidthQueryFailureIsOneLineAndZero) {
  resultToReturn = GenTL::GC_ERR_INVALID_PARAMETER;
  void* handle = &widthSeen;
  const std::uint64_t value = detail::RunOperation("CDataStream GetPayloadSize", [&] {
    return detail::QueryInfoSize(kFakeNumberInfo, "CDataStream GetPayloadSize", 7, handle);
  });
  resultToReturn = GenTL::GC_ERR_SUCCESS;
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(Bodies(), std::vector<std::string>{"Error '-1009' after execution of procedure "
                                               "'DSGetInfo' in 'CDataStream GetPayloadSize'."});
}

TEST_F(ProducerCalls, ReportsProduceTheirExactLines) {
  struct ReportCase {
    const char* what;
    void (*report)();
    const char* expected;
  };
  const ReportCase cases[] = {
      {"missing entry point", [] { detail::ReportMissingEntryPoint("TLGetInterfaceInfo"); },
       "Could not find the procedure 'TLGetInterfaceInfo'."},
      {"GenTL error", [] { detail::ReportGenTLError(-1006, "IFClose", "CInterface Close"); },
       "Error '-1006' after execution of procedure 'IFClose' in 'CInterface Close'."},
      {"positive GenTL code", [] { detail::ReportGenTLError(7, "TLOpen", "CSystem Open"); },
       "Error '7' after execution of procedure 'TLOpen' in 'CSystem Open'."},
      {"caught failure",
       [] {
         try {
           throw std::runtime_error("x");
         } catch (...) {
           detail::ReportCaughtFailure("CSystem Open");
         }
       },
       "Exception in 'CSystem Open', error is 'x."},
      {"notice", [] { detail::LogMessage("strErrNoFeaturesDefined", {"Remote Device"}); },
       "No features could be found for the module 'Remote Device'."},
  };
  for (const ReportCase& c : cases) {
    log_->Clear();
    c.report();
    EXPECT_EQ(Bodies(), std::vector<std::string>{c.expected}) << c.what;
  }
}

TEST_F(ProducerCalls, RunOperationGivesNeutralResultsAfterOneLine) {
  EXPECT_EQ(detail::RunOperation("A", []() -> bool { throw std::runtime_error("a"); }), false);
  EXPECT_EQ(detail::RunOperation("B", []() -> std::uint64_t { throw 1; }), 0u);
  EXPECT_EQ(detail::RunOperation(
                "C", []() -> std::optional<std::string> { throw detail::ReportedFailure{}; }),
            std::nullopt);
  EXPECT_EQ(detail::RunOperation(
                "D", []() -> std::shared_ptr<int> { kdga_test::RaiseForeignException(); }),
            nullptr);
  detail::RunOperation("E", [] { throw std::logic_error("e"); });
  EXPECT_EQ(Bodies(), (std::vector<std::string>{
                          "Exception in 'A', error is 'a.",
                          "Exception in 'B', error is 'Unknown exception type.",
                          "Exception in 'D', error is 'foreign exception: raised by a non-C++ "
                          "component, no C++ exception object.",
                          "Exception in 'E', error is 'e.",
                      }));
}

TEST_F(ProducerCalls, RunOperationOnCaughtFailureRunsOnlyForCaughtFailures) {
  int runs = 0;
  detail::RunOperation(
      "A", [] { throw detail::ReportedFailure{}; }, [&] { ++runs; });
  EXPECT_EQ(runs, 0);
  detail::RunOperation(
      "A", [] { throw std::runtime_error("r"); }, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(detail::RunOperation(
                "A", [] { return 5; }, [&] { ++runs; }),
            5);
  EXPECT_EQ(runs, 1);
}

// A library that is certainly loadable and certainly no producer.
constexpr const char* kNotAProducer = "libz.so.1";

// Answers are remembered per name: by text, whatever buffer the name comes in, a missing name
// stays missing, and names beyond what is remembered still get the loader's answer.
TEST_F(ProducerCalls, EntryPointLookupAnswersByTheNamesText) {
  const auto library = detail::ProducerLibrary::Load(kNotAProducer);
  ASSERT_NE(library, nullptr);
  void* const loader = dlopen(kNotAProducer, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(loader, nullptr);
  void* const version = dlsym(loader, "zlibVersion");
  void* const deflateEnd = dlsym(loader, "deflateEnd");
  dlclose(loader);
  ASSERT_NE(version, nullptr);
  char name[32] = "zlibVersion";
  EXPECT_EQ(library->Symbol(name), version);
  std::strcpy(name, "GCInitLib");  // the same address, another text
  EXPECT_EQ(library->Symbol(name), nullptr);
  EXPECT_EQ(library->Symbol(name), nullptr);
  std::strcpy(name, "zlibVersion");
  EXPECT_EQ(library->Symbol(name), version);
  EXPECT_EQ(library->Symbol(std::string("zlibVersion").c_str()), version);
  for (int i = 0; i < 600; ++i) {
    EXPECT_EQ(library->Symbol(("Missing" + std::to_string(i)).c_str()), nullptr);
  }
  EXPECT_EQ(library->Symbol("zlibVersion"), version);
  EXPECT_EQ(library->Symbol("deflateEnd"), deflateEnd);
}

TEST_F(ProducerCalls, EntryPointLookupNeedsALoadedLibrary) {
  EXPECT_EQ(detail::ResolveEntryPoint<GenTL::PGCInitLib>(nullptr, "GCInitLib"), nullptr);
  const auto library = detail::ProducerLibrary::Load(kNotAProducer);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library->Symbol("zlibVersion"), nullptr);
  EXPECT_EQ(detail::ResolveEntryPoint<GenTL::PGCInitLib>(library, "GCInitLib"), nullptr);
  EXPECT_TRUE(log_->Lines().empty());

  for (const detail::LibraryShare& share : {detail::LibraryShare{}, library}) {
    log_->Clear();
    const bool result = detail::RunOperation("CSystem Open", [&] {
      detail::RequireEntryPoint<GenTL::PGCInitLib>(share, "GCInitLib");
      return true;
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(Bodies(), std::vector<std::string>{"Could not find the procedure 'GCInitLib'."});
  }
}

TEST(ProducerLibrary, LoadFailsForWhatIsNoLibrary) {
  const std::string textFile = ::testing::TempDir() + "/kdga_not_a_library.txt";
  std::ofstream(textFile) << "just text\n";
  for (const std::string& path :
       {std::string(), std::string("/nonexistent/KdSim.cti"), ::testing::TempDir(), textFile}) {
    EXPECT_EQ(detail::ProducerLibrary::Load(path), nullptr) << "'" << path << "'";
  }
  std::remove(textFile.c_str());
}

}  // namespace
