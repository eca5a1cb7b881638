// One change callback per feature: registered, kept, replaced only after
// unregistering.
#include <gtest/gtest.h>

#include <atomic>

#include "AllKindsMap.h"

namespace {

using kdga_test::AllKindsTest;

class FeatureCallbackTest : public AllKindsTest {
 protected:
  std::function<void()> Counter(int& count) {
    return [&count] { ++count; };
  }
};

TEST_F(FeatureCallbackTest, RunsWhenTheNodeChanges) {
  int calls = 0;
  Feature("Width").RegisterCallback(Counter(calls));
  ASSERT_TRUE(Feature("Width").SetIntegerValue(1024));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureCallbackTest, RunsWhenANodeItDependsOnChanges) {
  int calls = 0;
  Feature("Width").RegisterCallback(Counter(calls));
  ASSERT_TRUE(Feature("WidthReg").SetIntegerValue(2048));
  EXPECT_GE(calls, 1);
}

TEST_F(FeatureCallbackTest, SecondRegistrationKeepsTheFirst) {
  int first = 0;
  int second = 0;
  auto& width = Feature("Width");
  width.RegisterCallback(Counter(first));
  width.RegisterCallback(Counter(second));
  width.SetIntegerValue(1024);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureCallbackTest, UnregisterStopsItAndAllowsANewOne) {
  int first = 0;
  int second = 0;
  auto& width = Feature("Width");
  width.RegisterCallback(Counter(first));
  width.UnregisterCallback();
  width.SetIntegerValue(1024);
  EXPECT_EQ(first, 0);
  width.RegisterCallback(Counter(second));
  width.SetIntegerValue(2048);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureCallbackTest, UnregisterWithoutCallbackDoesNothing) {
  Feature("Width").UnregisterCallback();
  Feature("Width").UnregisterCallback();
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureCallbackTest, UnregisterReleasesTheHostsCallback) {
  auto token = std::make_shared<int>(0);
  Feature("Width").RegisterCallback([token] {});
  EXPECT_EQ(token.use_count(), 2);
  Feature("Width").UnregisterCallback();
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(FeatureCallbackTest, TwoFeaturesOfOneNodeRegisterIndependently) {
  // GetParents of WidthReg gives a second feature over the Width node.
  auto parents = Feature("WidthReg").GetParents();
  ASSERT_TRUE(parents && parents->size() == 1);
  auto& otherWidth = *(*parents)[0];
  int mine = 0;
  int other = 0;
  Feature("Width").RegisterCallback(Counter(mine));
  otherWidth.RegisterCallback(Counter(other));
  Feature("Width").SetIntegerValue(1024);
  EXPECT_EQ(mine, 1);
  EXPECT_EQ(other, 1);
  otherWidth.UnregisterCallback();
  Feature("Width").SetIntegerValue(2048);
  EXPECT_EQ(mine, 2);
  EXPECT_EQ(other, 1);
}

TEST_F(FeatureCallbackTest, DestroyedFeatureNoLongerCalls) {
  int calls = 0;
  {
    auto parents = Feature("WidthReg").GetParents();
    ASSERT_TRUE(parents && parents->size() == 1);
    (*parents)[0]->RegisterCallback(Counter(calls));
  }
  Feature("Width").SetIntegerValue(1024);
  EXPECT_EQ(calls, 0);
}

TEST_F(FeatureCallbackTest, AFailingHostCallbackIsReportedByTheOperation) {
  Feature("Width").RegisterCallback([] { throw std::runtime_error("host callback failed"); });
  Feature("Width").SetIntegerValue(1024);
  // Whatever the outcome of the write, the failure is not lost and nothing
  // escapes.
  const auto lines = Bodies();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "Exception in 'CFeature SetIntegerValue', error is 'host "
            "callback failed.");
}

}  // namespace
