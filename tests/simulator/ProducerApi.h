// The standard entry points of one loaded producer, resolved by name (null when missing), and a
// fixture that resets the shared producer instance before each test.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <GenTL/GenTL.h>
#include "KdSimLoader.h"
#include "KdSimPattern.h"
#include "KdSimRegisters.h"

namespace kdga_test {

// Binds the entry points of a loaded producer library to typed function pointers, and builds on
// them the fixture that the simulator tests derive from. ProducerTest loads the producer through
// sim, passes its library handle to api, and resets the simulated world before and after each
// test. OpenTL and OpenChain then open modules from the top down, as each call needs a handle from
// an earlier one. Tests call the producer through api and steer or inspect the simulator through
// sim. The query helpers take care of the size argument.
struct ProducerApi {
  explicit ProducerApi(void* lib) {
// Pastes the name onto P for the pointer type and turns it into a string for the lookup: TLOpen
// becomes GenTL::PTLOpen and dlsym(lib, "TLOpen").
#define KDSIM_TEST_RESOLVE(name) name = reinterpret_cast<GenTL::P##name>(dlsym(lib, #name));
    KDSIM_TEST_RESOLVE(GCInitLib)
    KDSIM_TEST_RESOLVE(GCCloseLib)
    KDSIM_TEST_RESOLVE(GCGetInfo)
    KDSIM_TEST_RESOLVE(GCReadPort)
    KDSIM_TEST_RESOLVE(GCWritePort)
    KDSIM_TEST_RESOLVE(GCGetPortURL)
    KDSIM_TEST_RESOLVE(GCGetPortURLInfo)
    KDSIM_TEST_RESOLVE(GCRegisterEvent)
    KDSIM_TEST_RESOLVE(GCUnregisterEvent)
    KDSIM_TEST_RESOLVE(EventGetData)
    KDSIM_TEST_RESOLVE(EventGetDataInfo)
    KDSIM_TEST_RESOLVE(EventGetInfo)
    KDSIM_TEST_RESOLVE(TLOpen)
    KDSIM_TEST_RESOLVE(TLClose)
    KDSIM_TEST_RESOLVE(TLGetNumInterfaces)
    KDSIM_TEST_RESOLVE(TLGetInterfaceID)
    KDSIM_TEST_RESOLVE(TLGetInterfaceInfo)
    KDSIM_TEST_RESOLVE(TLOpenInterface)
    KDSIM_TEST_RESOLVE(TLUpdateInterfaceList)
    KDSIM_TEST_RESOLVE(IFClose)
    KDSIM_TEST_RESOLVE(IFGetNumDevices)
    KDSIM_TEST_RESOLVE(IFGetDeviceID)
    KDSIM_TEST_RESOLVE(IFUpdateDeviceList)
    KDSIM_TEST_RESOLVE(IFGetDeviceInfo)
    KDSIM_TEST_RESOLVE(IFOpenDevice)
    KDSIM_TEST_RESOLVE(DevGetPort)
    KDSIM_TEST_RESOLVE(DevGetNumDataStreams)
    KDSIM_TEST_RESOLVE(DevGetDataStreamID)
    KDSIM_TEST_RESOLVE(DevOpenDataStream)
    KDSIM_TEST_RESOLVE(DevClose)
    KDSIM_TEST_RESOLVE(DSAllocAndAnnounceBuffer)
    KDSIM_TEST_RESOLVE(DSFlushQueue)
    KDSIM_TEST_RESOLVE(DSStartAcquisition)
    KDSIM_TEST_RESOLVE(DSStopAcquisition)
    KDSIM_TEST_RESOLVE(DSGetInfo)
    KDSIM_TEST_RESOLVE(DSClose)
    KDSIM_TEST_RESOLVE(DSRevokeBuffer)
    KDSIM_TEST_RESOLVE(DSQueueBuffer)
    KDSIM_TEST_RESOLVE(DSGetBufferInfo)
#undef KDSIM_TEST_RESOLVE
  }

// Each pointer bears the name of its entry point, so api.TLOpen(&tl) reads like a direct call. A
// name added here also needs a line in the constructor's list, or the pointer stays null.
#define KDSIM_TEST_MEMBER(name) GenTL::P##name name = nullptr;
  KDSIM_TEST_MEMBER(GCInitLib)
  KDSIM_TEST_MEMBER(GCCloseLib)
  KDSIM_TEST_MEMBER(GCGetInfo)
  KDSIM_TEST_MEMBER(GCReadPort)
  KDSIM_TEST_MEMBER(GCWritePort)
  KDSIM_TEST_MEMBER(GCGetPortURL)
  KDSIM_TEST_MEMBER(GCGetPortURLInfo)
  KDSIM_TEST_MEMBER(GCRegisterEvent)
  KDSIM_TEST_MEMBER(GCUnregisterEvent)
  KDSIM_TEST_MEMBER(EventGetData)
  KDSIM_TEST_MEMBER(EventGetDataInfo)
  KDSIM_TEST_MEMBER(EventGetInfo)
  KDSIM_TEST_MEMBER(TLOpen)
  KDSIM_TEST_MEMBER(TLClose)
  KDSIM_TEST_MEMBER(TLGetNumInterfaces)
  KDSIM_TEST_MEMBER(TLGetInterfaceID)
  KDSIM_TEST_MEMBER(TLGetInterfaceInfo)
  KDSIM_TEST_MEMBER(TLOpenInterface)
  KDSIM_TEST_MEMBER(TLUpdateInterfaceList)
  KDSIM_TEST_MEMBER(IFClose)
  KDSIM_TEST_MEMBER(IFGetNumDevices)
  KDSIM_TEST_MEMBER(IFGetDeviceID)
  KDSIM_TEST_MEMBER(IFUpdateDeviceList)
  KDSIM_TEST_MEMBER(IFGetDeviceInfo)
  KDSIM_TEST_MEMBER(IFOpenDevice)
  KDSIM_TEST_MEMBER(DevGetPort)
  KDSIM_TEST_MEMBER(DevGetNumDataStreams)
  KDSIM_TEST_MEMBER(DevGetDataStreamID)
  KDSIM_TEST_MEMBER(DevOpenDataStream)
  KDSIM_TEST_MEMBER(DevClose)
  KDSIM_TEST_MEMBER(DSAllocAndAnnounceBuffer)
  KDSIM_TEST_MEMBER(DSFlushQueue)
  KDSIM_TEST_MEMBER(DSStartAcquisition)
  KDSIM_TEST_MEMBER(DSStopAcquisition)
  KDSIM_TEST_MEMBER(DSGetInfo)
  KDSIM_TEST_MEMBER(DSClose)
  KDSIM_TEST_MEMBER(DSRevokeBuffer)
  KDSIM_TEST_MEMBER(DSQueueBuffer)
  KDSIM_TEST_MEMBER(DSGetBufferInfo)
#undef KDSIM_TEST_MEMBER
};

// A text info through the two-call form; "<error N>" when a call fails.
template <typename Query>
std::string QueryText(Query&& query) {
  std::size_t size = 0;
  GenTL::INFO_DATATYPE type = 0;
  if (GenTL::GC_ERROR rc = query(&type, nullptr, &size); rc != 0)
    return "<error " + std::to_string(rc) + ">";
  // The first call reported the size with the terminator: "KdSim" gives 6, so six bytes are filled
  // here and the last one is dropped below.
  std::string text(size, '\0');
  if (GenTL::GC_ERROR rc = query(&type, &text[0], &size); rc != 0)
    return "<error " + std::to_string(rc) + ">";
  // Just one trailing zero is removed, so a text that is padded with more of them fails the
  // caller's comparison.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// Every test starts from the default world of the one shared producer instance.
class ProducerTest : public ::testing::Test {
 protected:
  // The constructor runs before a derived fixture's SetUp, so a chain opened there already belongs
  // to the fresh world.
  ProducerTest() : sim(KDSIM_PRODUCER_PATH), api(sim.Library()) { sim.Reset(); }
  ~ProducerTest() override { sim.Reset(); }

  // GCInitLib and TLOpen; the TL handle.
  GenTL::TL_HANDLE OpenTL() {
    // The ASSERT macros need a function that returns void, so the helpers with a result use
    // EXPECT. After a failure the handle stays null and the test goes on.
    EXPECT_EQ(api.GCInitLib(), GenTL::GC_ERR_SUCCESS);
    GenTL::TL_HANDLE tl = nullptr;
    EXPECT_EQ(api.TLOpen(&tl), GenTL::GC_ERR_SUCCESS);
    return tl;
  }

  // The handles are plain pointers without ownership: copying or overwriting a Chain closes
  // nothing, and the clean-up between tests rests on sim.Reset().
  struct Chain {
    GenTL::TL_HANDLE tl = nullptr;
    GenTL::IF_HANDLE iface = nullptr;
    GenTL::DEV_HANDLE dev = nullptr;
    GenTL::PORT_HANDLE port = nullptr;
    GenTL::DS_HANDLE ds = nullptr;
  };

  // Opens TL, "SimIF0", the device and its remote port, and "SimStream0".
  Chain OpenChain(const char* device = "SimDev0",
                  std::int32_t access = GenTL::DEVICE_ACCESS_CONTROL) {
    Chain c;
    // After one failed step the later ones still run, with a null handle, so the first failure in
    // the output is the one to look at.
    c.tl = OpenTL();
    EXPECT_EQ(api.TLOpenInterface(c.tl, "SimIF0", &c.iface), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(api.IFOpenDevice(c.iface, device, access, &c.dev), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(api.DevGetPort(c.dev, &c.port), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(api.DevOpenDataStream(c.dev, "SimStream0", &c.ds), GenTL::GC_ERR_SUCCESS);
    return c;
  }

  // A fixed-width DSGetInfo / DSGetBufferInfo value.
  template <typename T>
  T StreamInfo(GenTL::DS_HANDLE ds, std::int32_t cmd) {
    // The returned size is not compared, so T must be chosen by the command's data type:
    // std::uint64_t for STREAM_INFO_NUM_DELIVERED, std::size_t for STREAM_INFO_NUM_ANNOUNCED.
    // Texts go through QueryText.
    T value{};
    std::size_t size = sizeof value;
    EXPECT_EQ(api.DSGetInfo(ds, cmd, nullptr, &value, &size), GenTL::GC_ERR_SUCCESS) << cmd;
    return value;
  }
  template <typename T>
  T BufferInfo(GenTL::DS_HANDLE ds, GenTL::BUFFER_HANDLE b, std::int32_t cmd) {
    T value{};
    std::size_t size = sizeof value;
    EXPECT_EQ(api.DSGetBufferInfo(ds, b, cmd, nullptr, &value, &size), GenTL::GC_ERR_SUCCESS)
        << cmd;
    return value;
  }

  // Asks the simulator instead of the GenTL interface, because the order of the handles matters to
  // the tests and DSGetInfo gives counts only.
  std::vector<void*> Queue(std::int32_t queue, const char* stream = nullptr) {
    std::vector<void*> handles;
    EXPECT_EQ(sim.StreamQueue(queue, handles, stream), 0);
    return handles;
  }

  // Returns the handles in announce order. The producer allocates the memory, and the user pointer
  // is null, so a test that needs one calls DSAllocAndAnnounceBuffer itself.
  std::vector<GenTL::BUFFER_HANDLE> Announce(GenTL::DS_HANDLE ds, std::size_t count,
                                             std::size_t size) {
    std::vector<GenTL::BUFFER_HANDLE> buffers(count, nullptr);
    for (auto& b : buffers)
      EXPECT_EQ(api.DSAllocAndAnnounceBuffer(ds, size, nullptr, &b), GenTL::GC_ERR_SUCCESS);
    return buffers;
  }

  // Must stay declared before api: members are initialised in this order, and api's initialiser
  // calls sim.Library().
  kdsim::Control sim;
  ProducerApi api;
};

// Entry points in GenTL.h's list.
inline constexpr std::size_t kStandardEntryPointCount = 39;

// A handle the producer never handed out.
inline void* const kForeignHandle = reinterpret_cast<void*>(0x1234);

}  // namespace kdga_test
