// Every entry point answers GC_ERR_NOT_INITIALIZED outside GCInitLib..GCCloseLib and
// GC_ERR_INVALID_HANDLE for handles it did not hand out, closed ones and ones of another kind.
#include <functional>
#include <vector>

#include "ProducerApi.h"

using namespace GenTL;
using kdga_test::kForeignHandle;

namespace {

// Drives a table of API calls with unusable handles and checks the error each one returns. Calls()
// wraps the entry points in lambdas that take one handle, so the same loops can run them before
// initialisation, after closing, and with foreign, null or wrong-kind handles. The lambdas write
// into scratch members of the fixture, which they share. The last two tests open a real chain
// instead and check that closing its root, or the whole library, kills the handles below.
struct HandleCall {
  const char* name;
  bool takesHandle;
  bool acceptsTL;  // a TL handle is a valid argument (ports, event sources)
  std::function<GC_ERROR(void*)> call;
};

class HandleTest : public kdga_test::ProducerTest {
 protected:
  // The remaining arguments are plausible, so that the handle or the library state is what gets
  // refused. `&(size = 4)` sets the size anew on each call, because earlier calls share the member
  // and may have changed it. The lambdas capture `this`, so the list must not outlive the fixture.
  // A new entry point needs a row here, or the count check in the first test fails.
  std::vector<HandleCall> Calls() {
    return {
        {"GCCloseLib", false, false, [this](void*) { return api.GCCloseLib(); }},
        {"GCGetInfo", false, false,
         [this](void*) { return api.GCGetInfo(TL_INFO_ID, &type, nullptr, &size); }},
        {"TLOpen", false, false, [this](void*) { return api.TLOpen(&out); }},
        {"GCReadPort", true, true,
         [this](void* h) { return api.GCReadPort(h, 0, bytes, &(size = 4)); }},
        {"GCWritePort", true, true,
         [this](void* h) { return api.GCWritePort(h, 0, bytes, &(size = 4)); }},
        {"GCGetPortURL", true, true,
         [this](void* h) { return api.GCGetPortURL(h, nullptr, &size); }},
        {"GCGetPortURLInfo", true, true,
         [this](void* h) { return api.GCGetPortURLInfo(h, 0, 0, &type, nullptr, &size); }},
        {"GCRegisterEvent", true, true,
         [this](void* h) { return api.GCRegisterEvent(h, EVENT_ERROR, &out); }},
        {"GCUnregisterEvent", true, true,
         [this](void* h) { return api.GCUnregisterEvent(h, EVENT_MODULE); }},
        {"EventGetData", true, false,
         [this](void* h) { return api.EventGetData(h, bytes, &(size = 8), 0); }},
        {"EventGetDataInfo", true, false,
         [this](void* h) { return api.EventGetDataInfo(h, bytes, 8, 0, &type, nullptr, &size); }},
        {"EventGetInfo", true, false,
         [this](void* h) { return api.EventGetInfo(h, 1, &type, nullptr, &size); }},
        {"TLClose", true, true, [this](void* h) { return api.TLClose(h); }},
        {"TLGetNumInterfaces", true, true,
         [this](void* h) { return api.TLGetNumInterfaces(h, &count); }},
        {"TLGetInterfaceID", true, true,
         [this](void* h) { return api.TLGetInterfaceID(h, 0, nullptr, &size); }},
        {"TLGetInterfaceInfo", true, true,
         [this](void* h) { return api.TLGetInterfaceInfo(h, "SimIF0", 1, &type, nullptr, &size); }},
        {"TLOpenInterface", true, true,
         [this](void* h) { return api.TLOpenInterface(h, "SimIF0", &out); }},
        {"TLUpdateInterfaceList", true, true,
         [this](void* h) { return api.TLUpdateInterfaceList(h, &changed, 0); }},
        {"IFClose", true, false, [this](void* h) { return api.IFClose(h); }},
        {"IFGetNumDevices", true, false,
         [this](void* h) { return api.IFGetNumDevices(h, &count); }},
        {"IFGetDeviceID", true, false,
         [this](void* h) { return api.IFGetDeviceID(h, 0, nullptr, &size); }},
        {"IFUpdateDeviceList", true, false,
         [this](void* h) { return api.IFUpdateDeviceList(h, &changed, 0); }},
        {"IFGetDeviceInfo", true, false,
         [this](void* h) { return api.IFGetDeviceInfo(h, "SimDev0", 1, &type, nullptr, &size); }},
        {"IFOpenDevice", true, false,
         [this](void* h) { return api.IFOpenDevice(h, "SimDev0", DEVICE_ACCESS_CONTROL, &out); }},
        {"DevGetPort", true, false, [this](void* h) { return api.DevGetPort(h, &out); }},
        {"DevGetNumDataStreams", true, false,
         [this](void* h) { return api.DevGetNumDataStreams(h, &count); }},
        {"DevGetDataStreamID", true, false,
         [this](void* h) { return api.DevGetDataStreamID(h, 0, nullptr, &size); }},
        {"DevOpenDataStream", true, false,
         [this](void* h) { return api.DevOpenDataStream(h, "SimStream0", &out); }},
        {"DevClose", true, false, [this](void* h) { return api.DevClose(h); }},
        {"DSAllocAndAnnounceBuffer", true, false,
         [this](void* h) { return api.DSAllocAndAnnounceBuffer(h, 16, nullptr, &out); }},
        {"DSFlushQueue", true, false, [this](void* h) { return api.DSFlushQueue(h, 0); }},
        {"DSStartAcquisition", true, false,
         [this](void* h) { return api.DSStartAcquisition(h, 0, GENTL_INFINITE); }},
        {"DSStopAcquisition", true, false, [this](void* h) { return api.DSStopAcquisition(h, 0); }},
        {"DSGetInfo", true, false,
         [this](void* h) { return api.DSGetInfo(h, 1, &type, nullptr, &size); }},
        {"DSClose", true, false, [this](void* h) { return api.DSClose(h); }},
        {"DSRevokeBuffer", true, false,
         [this](void* h) { return api.DSRevokeBuffer(h, h, nullptr, nullptr); }},
        {"DSQueueBuffer", true, false, [this](void* h) { return api.DSQueueBuffer(h, h); }},
        {"DSGetBufferInfo", true, false,
         [this](void* h) { return api.DSGetBufferInfo(h, h, 0, &type, nullptr, &size); }},
    };
  }

  // Output space for the calls in the table. The values left here are never checked, only the
  // returned codes.
  std::size_t size = 0;
  INFO_DATATYPE type = 0;
  std::uint32_t count = 0;
  bool8_t changed = 0;
  void* out = nullptr;
  unsigned char bytes[64] = {};
};

TEST_F(HandleTest, EveryEntryPointNeedsInitialisation) {
  const auto calls = Calls();
  // GCInitLib is left out of the table because it is the one call that must work in this state.
  // The count makes sure that no other entry point is forgotten.
  EXPECT_EQ(calls.size() + 1, kdga_test::kStandardEntryPointCount) << "all but GCInitLib";
  for (const auto& c : calls) EXPECT_EQ(c.call(kForeignHandle), GC_ERR_NOT_INITIALIZED) << c.name;
  ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
  // A second GCInitLib is refused and not counted, so the single GCCloseLib below is enough to end
  // the session.
  EXPECT_EQ(api.GCInitLib(), GC_ERR_RESOURCE_IN_USE);
  ASSERT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
  // The same calls run again, since a closed library has to answer like one that was never
  // initialised.
  for (const auto& c : calls) EXPECT_EQ(c.call(kForeignHandle), GC_ERR_NOT_INITIALIZED) << c.name;
}

TEST_F(HandleTest, ForeignNullAndWrongKindHandlesAreRejected) {
  GenTL::TL_HANDLE tl = OpenTL();
  for (const auto& c : Calls()) {
    // The calls without a handle would really run here. GCCloseLib comes first in the table and
    // would end the session, so that the later calls answered GC_ERR_NOT_INITIALIZED.
    if (!c.takesHandle) continue;
    EXPECT_EQ(c.call(kForeignHandle), GC_ERR_INVALID_HANDLE) << c.name;
    EXPECT_EQ(c.call(nullptr), GC_ERR_INVALID_HANDLE) << c.name;
    // `tl` is a live handle, so this tests the kind and not mere existence. Calls that accept it
    // are skipped: TLClose, for one, would succeed and leave nothing open for the rest of the
    // loop.
    if (!c.acceptsTL) {
      EXPECT_EQ(c.call(tl), GC_ERR_INVALID_HANDLE) << c.name << " with TL";
    }
  }
}

TEST_F(HandleTest, ClosingAParentInvalidatesEveryHandleBelowIt) {
  const Chain c = OpenChain();
  BUFFER_HANDLE buffer = nullptr;
  ASSERT_EQ(api.DSAllocAndAnnounceBuffer(c.ds, 64, nullptr, &buffer), GC_ERR_SUCCESS);
  EVENT_HANDLE event = nullptr;
  ASSERT_EQ(api.GCRegisterEvent(c.ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
  // Only the root is closed. The interface, device, stream, buffer and event registration are
  // deliberately left open, so their handles can die only through their parent.
  ASSERT_EQ(api.TLClose(c.tl), GC_ERR_SUCCESS);

  // Each handle goes through a port call and an event call. For `event` the second is the telling
  // one, because a live event handle would pass it as a size query.
  for (void* h : {c.iface, c.dev, c.port, c.ds, buffer, event}) {
    std::size_t size = 0;
    EXPECT_EQ(api.GCGetPortURL(h, nullptr, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(api.EventGetInfo(h, 1, nullptr, nullptr, &size), GC_ERR_INVALID_HANDLE);
  }
  std::uint32_t count = 0;
  EXPECT_EQ(api.IFGetNumDevices(c.iface, &count), GC_ERR_INVALID_HANDLE);
  // The children are already closed along with the transport layer, so closing them again is an
  // error and not a harmless repeat.
  EXPECT_EQ(api.DevClose(c.dev), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(api.DSClose(c.ds), GC_ERR_INVALID_HANDLE);
}

TEST_F(HandleTest, CloseLibClosesTheTransportLayer) {
  const Chain c = OpenChain();
  ASSERT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
  // Without initialising again, the calls below would return GC_ERR_NOT_INITIALIZED and say
  // nothing about the handles. In the new session the old ones must be unknown.
  ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
  std::uint32_t count = 0;
  EXPECT_EQ(api.TLGetNumInterfaces(c.tl, &count), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(api.DSClose(c.ds), GC_ERR_INVALID_HANDLE);
  TL_HANDLE tl = nullptr;
  // Opening a transport layer works again although the old one was never closed explicitly, so
  // GCCloseLib has left nothing behind that blocks it.
  EXPECT_EQ(api.TLOpen(&tl), GC_ERR_SUCCESS);
}

}  // namespace
