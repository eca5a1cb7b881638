// Several host threads on one node map: reads, writes, callbacks and invalidation at once.
// Meant to run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/Load.h"

using namespace GenApi;

namespace {

TEST(Concurrency, ThreadsShareOneMap) {
  genapi_test::LoadedMap map(genapi_test::ReadFile(genapi_test::FixturePath("floats.xml")));
  std::atomic<int> callbacks{0};
  std::atomic<int> failures{0};
  Register(map.Node("Knife"), [&](INode*) { ++callbacks; });
  Register(
      map.Node("Gain"), [&](INode*) { ++callbacks; }, cbPostOutsideLock);

  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      try {
        CFloatPtr gain = map.Node("Gain");
        CIntegerPtr offset = map.Node("Offset");
        CFloatPtr knife = map.Node("Knife");
        CIntegerPtr raw = map.Node("RawGain");
        for (int i = 0; i < kRounds; ++i) {
          switch ((t + i) % 5) {
            case 0:
              gain->SetValue(static_cast<double>(i % 100));
              break;
            case 1:
              offset->GetValue();
              break;
            case 2:
              knife->GetValue();
              break;
            case 3:
              raw->GetValue(false, true);
              break;
            default:
              map.Node("RawGain")->InvalidateNode();
              map.Node("Knife")->GetAccessMode();
              break;
          }
          // Every write is whole: the raw register always holds 4 x some gain below 100.
          std::int64_t value = raw->GetValue();
          if (value % 4 != 0 || value >= 400) ++failures;
        }
      } catch (const std::exception&) {
        ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_GT(callbacks, 0);
}

TEST(Concurrency, SeparateMapsOfOneDescription) {
  const std::string xml = genapi_test::ReadFile(genapi_test::FixturePath("integers.xml"));
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      genapi_test::LoadedMap map(xml);
      CIntegerPtr value = map.Node("ViaPValue");
      for (int i = 0; i < 500; ++i) {
        value->SetValue(t * 1000 + i);
        if (value->GetValue() != t * 1000 + i) ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}

// Formulas compile on first use: threads reading a fresh map at once all race to be that
// first use, of nodes that share one formula text and of a node's own expressions.
TEST(Concurrency, FirstReadsOfFormulasAtOnce) {
  std::string body = "<Integer Name=\"Base\"><Value>5</Value></Integer>\n";
  constexpr int kKnives = 8;
  for (int k = 0; k < kKnives; ++k)
    body += "<IntSwissKnife Name=\"Knife" + std::to_string(k) +
            "\"><pVariable Name=\"B\">Base</pVariable><Expression Name=\"D\">B * 2</Expression>"
            "<Formula>D + B</Formula></IntSwissKnife>\n"
            "<Converter Name=\"Conv" +
            std::to_string(k) +
            "\"><FormulaTo>FROM</FormulaTo><FormulaFrom>TO / 2</FormulaFrom>"
            "<pValue>Base</pValue></Converter>\n";
  for (int round = 0; round < 20; ++round) {
    genapi_test::LoadedMap map(genapi_test::Describe(body));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        try {
          for (int k = 0; k < kKnives; ++k) {
            std::string name = std::to_string((k + t) % kKnives);
            if (CIntegerPtr(map.map._GetNode(("Knife" + name).c_str()))->GetValue() != 15)
              ++failures;
            if (CFloatPtr(map.map._GetNode(("Conv" + name).c_str()))->GetValue() != 2.5) ++failures;
          }
        } catch (const std::exception&) {
          ++failures;
        }
      });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0) << "round " << round;
  }
}

}  // namespace
