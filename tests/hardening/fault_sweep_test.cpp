// The fault sweep, generated from the operation list: for every operation and every producer
// call it makes, the entry point missing and the call answering a few non-zero codes. Each case
// checks the exact lines, the neutral result, that the calls after a failure are not made, and
// the state the failure must keep. A success-path test per operation checks the list itself
// against the calls the producer really saw.
#include <map>

#include "FaultSweep.h"

namespace kdga_test::sweep {
namespace {

std::string VariantPath(const std::string& entryPoint) {
  return std::string(KDSIM_PRODUCER_DIR) + "/KdSimProducer_Without" + entryPoint + ".cti";
}

class FaultSweepTest : public HardeningTest, public ::testing::WithParamInterface<Case> {};

TEST_P(FaultSweepTest, OneReportNeutralResultStateKept) {
  const Case& c = GetParam();
  const Operation& op = *c.operation;
  const Step& step = op.steps[c.step];
  const std::string path = c.missing ? VariantPath(step.entryPoint) : KDSIM_PRODUCER_PATH;
  ASSERT_TRUE(OpenTree(op.level, path));
  const kdsim::Control& producer = c.missing ? *variant_ : sim_;
  op.prepare(tree_, producer);
  if (HasFatalFailure()) return;
  log_->Clear();
  producer.ClearCallLog();
  if (!c.missing) {
    ASSERT_EQ(producer.InjectResult(step.entryPoint, c.code, c.skip, 1), 0);
  }

  const std::string result = op.invoke(tree_);
  const Expected expected = ExpectedOutcome(c, path);
  EXPECT_EQ(Bodies(), expected.lines);
  if (expected.ended) {
    EXPECT_EQ(result, op.neutral);
  } else if (!op.success.empty()) {
    EXPECT_EQ(result, op.success);
  }
  if (c.missing || !expected.ended) return;

  // The failing call was made; entry points the operation would only call later were not.
  EXPECT_EQ(producer.CallCount(step.entryPoint), c.skip + 1);
  for (std::size_t i = c.step + 1; i < op.steps.size(); ++i) {
    const std::string later = op.steps[i].entryPoint;
    bool calledBefore = false;
    for (std::size_t j = 0; j <= c.step; ++j) calledBefore |= later == op.steps[j].entryPoint;
    if (!calledBefore) {
      EXPECT_EQ(producer.CallCount(later.c_str()), 0u) << later;
    }
  }
  ASSERT_EQ(producer.InjectResult(step.entryPoint, 0, 0, 0), 0);
  log_->Clear();
  op.kept(tree_, step);
}

INSTANTIATE_TEST_SUITE_P(Sweep, FaultSweepTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

class FaultSweepListTest : public HardeningTest,
                           public ::testing::WithParamInterface<const Operation*> {};

// Without a fault every listed call is made exactly as often as listed, and nothing is logged.
TEST_P(FaultSweepListTest, ListedCallsAreTheCallsMade) {
  const Operation& op = *GetParam();
  ASSERT_TRUE(OpenTree(op.level));
  op.prepare(tree_, sim_);
  if (HasFatalFailure()) return;
  log_->Clear();
  sim_.ClearCallLog();
  const std::string result = op.invoke(tree_);
  if (!op.success.empty()) {
    EXPECT_EQ(result, op.success);
  }
  EXPECT_EQ(Bodies(), Lines{});
  std::map<std::string, std::uint64_t> listed;
  for (const Step& step : op.steps) {
    if (step.use != Use::kResolveOnly) ++listed[step.entryPoint];
  }
  for (const auto& [entryPoint, calls] : listed) {
    EXPECT_EQ(sim_.CallCount(entryPoint.c_str()), calls) << entryPoint;
  }
}

std::vector<const Operation*> OperationPointers() {
  std::vector<const Operation*> pointers;
  for (const Operation& op : Operations()) pointers.push_back(&op);
  return pointers;
}

INSTANTIATE_TEST_SUITE_P(Sweep, FaultSweepListTest, ::testing::ValuesIn(OperationPointers()),
                         [](const auto& info) {
                           std::string name = info.param->name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kdga_test::sweep
