// Each variant build lacks exactly its entry point and still exports the others.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KdSimLoader.h"

namespace {

// Each use expands to one brace pair plus its own trailing comma, which is why the table below
// lists entries without separators. For example, TLOpen becomes {"TLOpen",
// KDSIM_PRODUCER_WITHOUT_TLOpen_PATH}, so a row whose path macro is not defined fails to compile.
#define KDSIM_TEST_VARIANT(name) {#name, KDSIM_PRODUCER_WITHOUT_##name##_PATH},
// The table serves twice: as the list of libraries to load and as the list of names looked up in
// each of them. A name without a row is therefore neither hidden nor checked for.
const std::vector<std::pair<std::string, std::string>> kVariants = {
    KDSIM_TEST_VARIANT(GCInitLib) KDSIM_TEST_VARIANT(GCCloseLib) KDSIM_TEST_VARIANT(
        GCGetInfo) KDSIM_TEST_VARIANT(GCReadPort) KDSIM_TEST_VARIANT(GCWritePort)
        KDSIM_TEST_VARIANT(GCGetPortURL) KDSIM_TEST_VARIANT(GCGetPortURLInfo) KDSIM_TEST_VARIANT(
            GCRegisterEvent) KDSIM_TEST_VARIANT(GCUnregisterEvent) KDSIM_TEST_VARIANT(EventGetData)
            KDSIM_TEST_VARIANT(EventGetDataInfo) KDSIM_TEST_VARIANT(EventGetInfo)
                KDSIM_TEST_VARIANT(TLOpen) KDSIM_TEST_VARIANT(TLClose) KDSIM_TEST_VARIANT(
                    TLGetNumInterfaces) KDSIM_TEST_VARIANT(TLGetInterfaceID)
                    KDSIM_TEST_VARIANT(TLGetInterfaceInfo) KDSIM_TEST_VARIANT(TLOpenInterface)
                        KDSIM_TEST_VARIANT(TLUpdateInterfaceList) KDSIM_TEST_VARIANT(IFClose)
                            KDSIM_TEST_VARIANT(IFGetNumDevices) KDSIM_TEST_VARIANT(IFGetDeviceID)
                                KDSIM_TEST_VARIANT(IFUpdateDeviceList) KDSIM_TEST_VARIANT(
                                    IFGetDeviceInfo) KDSIM_TEST_VARIANT(IFOpenDevice)
                                    KDSIM_TEST_VARIANT(DevGetPort) KDSIM_TEST_VARIANT(
                                        DevGetNumDataStreams) KDSIM_TEST_VARIANT(DevGetDataStreamID)
                                        KDSIM_TEST_VARIANT(DevOpenDataStream) KDSIM_TEST_VARIANT(
                                            DevClose) KDSIM_TEST_VARIANT(DSAllocAndAnnounceBuffer)
                                            KDSIM_TEST_VARIANT(DSFlushQueue) KDSIM_TEST_VARIANT(
                                                DSStartAcquisition)
                                                KDSIM_TEST_VARIANT(
                                                    DSStopAcquisition) KDSIM_TEST_VARIANT(DSGetInfo)
                                                    KDSIM_TEST_VARIANT(DSClose)
                                                        KDSIM_TEST_VARIANT(DSRevokeBuffer)
                                                            KDSIM_TEST_VARIANT(DSQueueBuffer)
                                                                KDSIM_TEST_VARIANT(DSGetBufferInfo)
                                                                    KDSIM_TEST_VARIANT(
                                                                        DSGetBufferChunkData)};
#undef KDSIM_TEST_VARIANT

TEST(VariantTest, EachVariantLacksOnlyItsEntryPoint) {
  // RTLD_NOW resolves undefined functions during the load, so a broken build fails here and not at
  // a later call. RTLD_LOCAL keeps the exports out of the scope used to resolve libraries loaded
  // afterwards, which matters because the builds export the same names.
  void* full = dlopen(KDSIM_PRODUCER_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(full, nullptr) << dlerror();
  for (const auto& [hidden, path] : kVariants) {
    // The name must exist in the full build first, otherwise its absence from the variant would
    // prove nothing.
    ASSERT_NE(dlsym(full, hidden.c_str()), nullptr) << "full producer exports " << hidden;
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << path << ": " << dlerror();
    for (const auto& [other, unused] : kVariants) {
      const bool present = dlsym(lib, other.c_str()) != nullptr;
      // In the TLOpen variant the lookup of TLOpen must fail, and the lookup of each other name in
      // the table must succeed.
      EXPECT_EQ(present, other != hidden) << path << " / " << other;
    }
    // This control function is not in the table, so it needs its own check; a variant without it
    // could not be reset by tests.
    EXPECT_NE(dlsym(lib, "KdSimReset"), nullptr) << path;
    dlclose(lib);
  }
  dlclose(full);
}

TEST(VariantTest, VariantsAreSeparateInstances) {
  kdsim::Control full(KDSIM_PRODUCER_PATH);
  kdsim::Control variant(KDSIM_PRODUCER_WITHOUT_TLGetInterfaceInfo_PATH);
  full.Reset();
  variant.Reset();
  // The error is planted in the full build only. If the two libraries shared state, the variant's
  // GCInitLib below would return -1001 and not 0.
  ASSERT_EQ(full.InjectResult("GCInitLib", -1001), 0);
  auto init = reinterpret_cast<std::int32_t (*)()>(dlsym(variant.Library(), "GCInitLib"));
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init(), 0);
  // The planted result was never used up and the variant is still initialised, so both instances
  // are reset before the test ends.
  full.Reset();
  variant.Reset();
}

}  // namespace
