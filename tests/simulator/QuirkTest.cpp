// The quirk switch itself: unknown quirks are refused, and a reset switches every quirk off.
#include "ProducerApi.h"

using namespace GenTL;
using kdga_test::ProducerTest;

namespace {

class QuirkTest : public ProducerTest {
 protected:
  std::int32_t SetQuirk(std::int32_t quirk, std::uint8_t on) {
    auto* set = reinterpret_cast<decltype(&::KdSimSetQuirk)>(dlsym(sim.Library(), "KdSimSetQuirk"));
    return set != nullptr ? set(quirk, on) : GC_ERR_NOT_IMPLEMENTED;
  }
  // The changed flag of one update, 7 when it was left unwritten.
  std::uint32_t ChangedFlag(TL_HANDLE tl) {
    bool8_t changed = 7;
    EXPECT_EQ(api.TLUpdateInterfaceList(tl, &changed, 0), GC_ERR_SUCCESS);
    return changed;
  }
};

TEST_F(QuirkTest, UnknownQuirksAreRefused) {
  EXPECT_EQ(SetQuirk(-1, 1), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(SetQuirk(KDSIM_QUIRK_COUNT, 1), GC_ERR_INVALID_PARAMETER);
  for (std::int32_t quirk = 0; quirk < KDSIM_QUIRK_COUNT; ++quirk)
    EXPECT_EQ(SetQuirk(quirk, 0), GC_ERR_SUCCESS) << quirk;
}

TEST_F(QuirkTest, ResetSwitchesQuirksOff) {
  ASSERT_EQ(SetQuirk(KDSIM_QUIRK_CHANGED_UNWRITTEN, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(ChangedFlag(OpenTL()), 7u);
  sim.Reset();
  EXPECT_EQ(ChangedFlag(OpenTL()), 1u);
}

}  // namespace
