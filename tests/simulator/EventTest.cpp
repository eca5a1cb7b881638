// Event registration on every module, new-buffer events tied to the output queue, pushed events
// with typed ID and value, EventGetData timeouts and aborted waits.
#include <chrono>
#include <cstring>
#include <future>
#include <vector>

#include "Polling.h"
#include "ProducerApi.h"

using namespace GenTL;
using namespace std::chrono_literals;
using kdga_test::Eventually;

namespace {

// Checks how events are registered, queued, fetched and torn down. The tests work from two sides:
// `api` holds the GenTL calls under test, while `sim` pushes events, changes settings and resets
// the simulator. SetUp opens a chain of handles into `c`, and a test registers on one of them
// before it causes an event, since a push counts the registrations that exist at that moment.
// EventGetData then takes the event off its queue, and DataInfo reads ID and value out of the
// fetched bytes. sim.Reset ends the library session, so OpenChain has to run again before `c` is
// used.
class EventTest : public kdga_test::ProducerTest {
 protected:
  void SetUp() override { c = OpenChain(); }

  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. A
  // failed registration is therefore reported with its type and the test carries on with the
  // handle as it stands.
  EVENT_HANDLE Register(void* source, std::int32_t type) {
    EVENT_HANDLE e = nullptr;
    EXPECT_EQ(api.GCRegisterEvent(source, type, &e), GC_ERR_SUCCESS) << type;
    return e;
  }
  // Fits only commands answered as a size_t, since type and size are checked too. EVENT_NUM_FIRED
  // is read into 64 bits and EVENT_EVENT_TYPE into 32 bits, so those tests call EventGetInfo
  // directly.
  std::size_t EventInfoSize(EVENT_HANDLE e, std::int32_t cmd) {
    std::size_t value = 0;
    std::size_t size = sizeof value;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(api.EventGetInfo(e, cmd, &type, &value, &size), GC_ERR_SUCCESS) << cmd;
    EXPECT_EQ(type, INFO_DATATYPE_SIZET) << cmd;
    EXPECT_EQ(size, sizeof(std::size_t)) << cmd;
    return value;
  }
  // One data info item: the bytes and the type, through a size query and a fetch.
  std::pair<std::vector<unsigned char>, INFO_DATATYPE> DataInfo(
      EVENT_HANDLE e, const std::vector<unsigned char>& data, std::int32_t cmd) {
    // The null output pointer makes the first call a size query. Its result sizes the vector for
    // the second call, which passes the same `size` back in as the capacity.
    std::size_t size = 0;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(api.EventGetDataInfo(e, data.data(), data.size(), cmd, &type, nullptr, &size),
              GC_ERR_SUCCESS);
    std::vector<unsigned char> out(size);
    EXPECT_EQ(api.EventGetDataInfo(e, data.data(), data.size(), cmd, &type, out.data(), &size),
              GC_ERR_SUCCESS);
    // The fetch may report fewer bytes than the query did, so the vector is cut to what was really
    // written before callers compare it.
    out.resize(size);
    return {out, type};
  }

  Chain c;
};

TEST_F(EventTest, NewBufferEventsFollowTheOutputQueue) {
  const EVENT_HANDLE e = Register(c.ds, EVENT_NEW_BUFFER);
  EXPECT_EQ(EventInfoSize(e, EVENT_SIZE_MAX), sizeof(EVENT_NEW_BUFFER_DATA));
  EXPECT_EQ(EventInfoSize(e, EVENT_INFO_DATA_SIZE_MAX), sizeof(void*));
  // The addresses of these elements serve as user pointers. They differ per buffer, so each event
  // can be matched to the buffer that was announced with it.
  int tags[3] = {};
  std::vector<BUFFER_HANDLE> buffers(3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(api.DSAllocAndAnnounceBuffer(c.ds, 640 * 480, &tags[i], &buffers[i]), 0);
    ASSERT_EQ(api.DSQueueBuffer(c.ds, buffers[i]), 0);
  }
  ASSERT_EQ(api.DSStartAcquisition(c.ds, 0, GENTL_INFINITE), 0);
  // Frames arrive asynchronously, hence the polling. The count settles at 3 because only three
  // buffers are queued and none is given back until the loop below has fetched them all.
  ASSERT_TRUE(Eventually([&] { return EventInfoSize(e, EVENT_NUM_IN_QUEUE) == 3; }));

  for (int i = 0; i < 3; ++i) {
    EVENT_NEW_BUFFER_DATA data{};
    std::size_t size = sizeof data;
    ASSERT_EQ(api.EventGetData(e, &data, &size, 1000), GC_ERR_SUCCESS);
    EXPECT_EQ(size, sizeof data);
    EXPECT_EQ(data.BufferHandle, buffers[i]);
    EXPECT_EQ(data.pUserPointer, &tags[i]);
    // One output buffer leaves with each fetched event: the expected depth is 2, 1, 0 for i = 0,
    // 1, 2. The event queue and the output queue have to shrink together.
    EXPECT_EQ(sim.StreamState().outputQueue, 2u - i) << "fetching takes it off the queue";
    EXPECT_FALSE(BufferInfo<bool8_t>(c.ds, buffers[i], BUFFER_INFO_IS_QUEUED));
    // DataInfo takes a byte vector, so the fetched struct is copied into one of exactly its size.
    std::vector<unsigned char> raw(sizeof data);
    std::memcpy(raw.data(), &data, sizeof data);
    const auto [id, type] = DataInfo(e, raw, EVENT_DATA_ID);
    EXPECT_EQ(type, INFO_DATATYPE_PTR);
    ASSERT_EQ(id.size(), sizeof(void*));
  }
  // Acquisition is still running, so handing back one buffer is enough to get another frame and a
  // fourth event.
  ASSERT_EQ(api.DSQueueBuffer(c.ds, buffers[0]), GC_ERR_SUCCESS) << "a fetched buffer re-queues";
  EVENT_NEW_BUFFER_DATA data{};
  std::size_t size = sizeof data;
  ASSERT_EQ(api.EventGetData(e, &data, &size, 5000), GC_ERR_SUCCESS);
  EXPECT_EQ(data.BufferHandle, buffers[0]);
  std::uint64_t fired = 0;
  size = sizeof fired;
  ASSERT_EQ(api.EventGetInfo(e, EVENT_NUM_FIRED, nullptr, &fired, &size), GC_ERR_SUCCESS);
  // Three events from the first round plus one for the re-queued buffer. Fetching does not lower
  // this count, unlike EVENT_NUM_IN_QUEUE.
  EXPECT_EQ(fired, 4u);
}

TEST_F(EventTest, TooSmallBufferKeepsTheEvent) {
  const EVENT_HANDLE e = Register(c.ds, EVENT_NEW_BUFFER);
  const auto b = Announce(c.ds, 1, 16)[0];
  ASSERT_EQ(api.DSQueueBuffer(c.ds, b), 0);
  // Moving the buffer straight to the output queue raises a new-buffer event without starting an
  // acquisition, so exactly one event is pending.
  ASSERT_EQ(api.DSFlushQueue(c.ds, ACQ_QUEUE_INPUT_TO_OUTPUT), 0);
  unsigned char small[4] = {};
  std::size_t size = sizeof small;
  // Four bytes cannot hold the event. The call writes the needed size back through `size`, and the
  // event stays queued so that a caller can retry with a larger buffer.
  EXPECT_EQ(api.EventGetData(e, small, &size, 0), GC_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, sizeof(EVENT_NEW_BUFFER_DATA));
  EXPECT_EQ(EventInfoSize(e, EVENT_NUM_IN_QUEUE), 1u);
  // For EventGetData a null buffer is an error, not a size query as it is for the info calls.
  EXPECT_EQ(api.EventGetData(e, nullptr, &size, 0), GC_ERR_INVALID_PARAMETER);
}

TEST_F(EventTest, GetDataWaitsUpToItsTimeout) {
  const EVENT_HANDLE e = Register(c.dev, EVENT_ERROR);
  unsigned char data[1024];
  std::size_t size = sizeof data;
  // Nothing has been pushed, so a timeout of 0 returns at once instead of blocking.
  EXPECT_EQ(api.EventGetData(e, data, &size, 0), GC_ERR_TIMEOUT);
  const auto start = std::chrono::steady_clock::now();
  size = sizeof data;
  EXPECT_EQ(api.EventGetData(e, data, &size, 100), GC_ERR_TIMEOUT);
  // The bound is 5 ms below the requested 100 ms, which leaves room for timer granularity.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 95ms);

  auto waiter = std::async(std::launch::async, [&] {
    unsigned char buf[1024];
    std::size_t n = sizeof buf;
    return api.EventGetData(e, buf, &n, GENTL_INFINITE);
  });
  // Gives the waiter time to block, so that the push has to wake it. If the thread starts late, it
  // finds the event already queued and the call still succeeds.
  std::this_thread::sleep_for(30ms);
  // The result 1 is the number of registrations reached. The ID is four raw bytes matching INT32,
  // and the value size 2 counts the terminating zero of "x".
  EXPECT_EQ(sim.PushEvent(KDSIM_MODULE_DEVICE, "SimDev0", EVENT_ERROR, INFO_DATATYPE_INT32,
                          "\1\0\0\0", 4, INFO_DATATYPE_STRING, "x", 2),
            1);
  ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(waiter.get(), GC_ERR_SUCCESS);
}

TEST_F(EventTest, EndingTheRegistrationAbortsAWait) {
  struct Ender {
    const char* name;
    std::function<void()> end;
    // What the old event handle answers once the wait has ended. A reset also ends the library
    // session, so that case expects GC_ERR_NOT_INITIALIZED instead of an invalid handle.
    GC_ERROR handleAfterwards;
  };
  // The lambdas capture `c` by reference, so each one acts on the stream handle opened in its own
  // loop pass, not on the one from SetUp.
  const Ender enders[] = {
      {"GCUnregisterEvent", [&] { EXPECT_EQ(api.GCUnregisterEvent(c.ds, EVENT_ERROR), 0); },
       GC_ERR_INVALID_HANDLE},
      {"DSClose", [&] { EXPECT_EQ(api.DSClose(c.ds), 0); }, GC_ERR_INVALID_HANDLE},
      {"KdSimReset", [&] { sim.Reset(); }, GC_ERR_NOT_INITIALIZED},
  };
  for (const auto& [name, end, handleAfterwards] : enders) {
    // The previous pass has closed or reset part of the chain, so each pass starts from a fresh
    // session.
    sim.Reset();
    c = OpenChain();
    const EVENT_HANDLE e = Register(c.ds, EVENT_ERROR);
    auto waiter = std::async(std::launch::async, [&] {
      unsigned char buf[1024];
      std::size_t n = sizeof buf;
      return api.EventGetData(e, buf, &n, GENTL_INFINITE);
    });
    // The waiter must already be inside EventGetData when the registration ends. A call made
    // afterwards would meet a dead handle and could not report GC_ERR_ABORT.
    std::this_thread::sleep_for(20ms);
    end();
    ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready) << name;
    EXPECT_EQ(waiter.get(), GC_ERR_ABORT) << name;
    std::size_t size = 0;
    EXPECT_EQ(api.EventGetInfo(e, EVENT_NUM_IN_QUEUE, nullptr, nullptr, &size), handleAfterwards)
        << name;
  }
}

TEST_F(EventTest, PushedEventsKeepTheirInfoTypes) {
  struct Case {
    const char* name;
    INFO_DATATYPE type;
    std::vector<unsigned char> bytes;
  };
  // 2^32 + 5 does not fit in 32 bits: cut to 32 bits it would come back as 5 and fail the byte
  // comparison.
  const std::int64_t big = (std::int64_t{1} << 32) + 5;
  const std::int16_t s16 = -2;
  const double f64 = 2.5;
  // Copies the object's memory as it is, so expected and pushed bytes share the host's byte order.
  auto bytesOf = [](const auto& v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    return std::vector<unsigned char>(p, p + sizeof v);
  };
  const Case cases[] = {
      {"string", INFO_DATATYPE_STRING, {'A', 'B', 0}},
      {"int16", INFO_DATATYPE_INT16, bytesOf(s16)},
      {"int32", INFO_DATATYPE_INT32, bytesOf(std::int32_t{-7})},
      {"int64", INFO_DATATYPE_INT64, bytesOf(big)},
      {"uint32", INFO_DATATYPE_UINT32, bytesOf(std::uint32_t{9})},
      {"float64", INFO_DATATYPE_FLOAT64, bytesOf(f64)},
      {"none", INFO_DATATYPE_UNKNOWN, {}},
  };
  const EVENT_HANDLE e = Register(c.port, EVENT_FEATURE_CHANGE);
  const std::size_t sizeMax = EventInfoSize(e, EVENT_SIZE_MAX);
  EXPECT_EQ(EventInfoSize(e, EVENT_INFO_DATA_SIZE_MAX), std::size_t{KDSIM_EVENT_INFO_MAX});
  for (const Case& id : cases) {
    // Pairs each ID with the next entry as value, so that the two types always differ and a mix-up
    // shows. Index 0 sends a string ID with an int16 value; index 6 wraps to (6 + 1) % 7 = 0, an
    // empty ID with a string value. `id` must stay a reference, because its address gives the
    // index.
    const Case& value = cases[(&id - cases + 1) % std::size(cases)];
    ASSERT_EQ(sim.PushEvent(KDSIM_MODULE_REMOTE_DEVICE, "SimDev0", EVENT_FEATURE_CHANGE, id.type,
                            id.bytes.data(), id.bytes.size(), value.type, value.bytes.data(),
                            value.bytes.size()),
              1)
        << id.name;
    EXPECT_EQ(EventInfoSize(e, EVENT_NUM_IN_QUEUE), 1u);
    // Fetched like the library does: a buffer of the maximum size, passed on at full length.
    std::vector<unsigned char> data(sizeMax);
    std::size_t size = data.size();
    ASSERT_EQ(api.EventGetData(e, data.data(), &size, 0), GC_ERR_SUCCESS) << id.name;
    EXPECT_EQ(EventInfoSize(e, EVENT_NUM_IN_QUEUE), 0u);
    const auto [idBytes, idType] = DataInfo(e, data, EVENT_DATA_ID);
    const auto [valueBytes, valueType] = DataInfo(e, data, EVENT_DATA_VALUE);
    EXPECT_EQ(idBytes, id.bytes) << id.name;
    EXPECT_EQ(idType, id.type) << id.name;
    EXPECT_EQ(valueBytes, value.bytes) << value.name;
    EXPECT_EQ(valueType, value.type) << value.name;
  }
  // Thirty-two zero bytes are not an event that EventGetData delivered, and the call has to refuse
  // them rather than return an empty ID.
  const unsigned char garbage[32] = {};
  std::size_t size = 0;
  EXPECT_EQ(
      api.EventGetDataInfo(e, garbage, sizeof garbage, EVENT_DATA_ID, nullptr, nullptr, &size),
      GC_ERR_INVALID_PARAMETER);
  // New-buffer events cannot be pushed by hand; they arise from buffers reaching the output queue.
  EXPECT_EQ(
      sim.PushEvent(KDSIM_MODULE_STREAM, nullptr, EVENT_NEW_BUFFER, 0, nullptr, 0, 0, nullptr, 0),
      GC_ERR_INVALID_PARAMETER);
  // One byte over the limit, which is the same value the module reports as
  // EVENT_INFO_DATA_SIZE_MAX.
  std::vector<unsigned char> tooLong(KDSIM_EVENT_INFO_MAX + 1);
  EXPECT_EQ(sim.PushEvent(KDSIM_MODULE_REMOTE_DEVICE, "SimDev0", EVENT_FEATURE_CHANGE, 1,
                          tooLong.data(), tooLong.size(), 0, nullptr, 0),
            GC_ERR_INVALID_PARAMETER);
}

TEST_F(EventTest, EveryModuleTakesRegistrations) {
  const auto b = Announce(c.ds, 1, 16)[0];
  struct Case {
    const char* name;
    void* source;
    std::int32_t kind;
    // Names the module for PushEvent. Both a bare ID and a parent/child path appear here, the
    // system needs none, and a buffer is addressed through the ID of its stream.
    const char* id;
    std::vector<std::int32_t> supported;
  };
  const std::vector<std::int32_t> deviceTypes = {EVENT_ERROR, EVENT_FEATURE_INVALIDATE,
                                                 EVENT_FEATURE_CHANGE, EVENT_REMOTE_DEVICE};
  const Case cases[] = {
      {"system", c.tl, KDSIM_MODULE_SYSTEM, nullptr, {EVENT_ERROR}},
      {"interface", c.iface, KDSIM_MODULE_INTERFACE, "SimIF0", {EVENT_ERROR}},
      {"device", c.dev, KDSIM_MODULE_DEVICE, "SimDev0", deviceTypes},
      {"remote device", c.port, KDSIM_MODULE_REMOTE_DEVICE, "SimIF0/SimDev0", deviceTypes},
      {"stream", c.ds, KDSIM_MODULE_STREAM, "SimDev0/SimStream0", {EVENT_ERROR, EVENT_NEW_BUFFER}},
      {"buffer", b, KDSIM_MODULE_BUFFER, "SimStream0", {EVENT_ERROR}},
  };
  for (const Case& k : cases) {
    for (std::int32_t type = EVENT_ERROR; type <= EVENT_MODULE; ++type) {
      const bool supported =
          std::find(k.supported.begin(), k.supported.end(), type) != k.supported.end();
      EVENT_HANDLE e = nullptr;
      EXPECT_EQ(api.GCRegisterEvent(k.source, type, &e),
                supported ? GC_ERR_SUCCESS : GC_ERR_NOT_IMPLEMENTED)
          << k.name << " type " << type;
      if (!supported) {
        // An unsupported type is refused in the same way when unregistering, which sets it apart
        // from a supported type that is merely not registered (GC_ERR_NOT_AVAILABLE below).
        EXPECT_EQ(api.GCUnregisterEvent(k.source, type), GC_ERR_NOT_IMPLEMENTED) << k.name;
        continue;
      }
      EVENT_HANDLE second = nullptr;
      // A module holds one registration per event type. The push below then returns 1, so the
      // refused attempt has not added a second receiver.
      EXPECT_EQ(api.GCRegisterEvent(k.source, type, &second), GC_ERR_RESOURCE_IN_USE) << k.name;
      // PushEvent rejects this type, so the delivery check is skipped for it.
      if (type != EVENT_NEW_BUFFER) {
        EXPECT_EQ(sim.PushEvent(k.kind, k.id, type, 0, nullptr, 0, 0, nullptr, 0), 1)
            << k.name << " type " << type;
      }
      EXPECT_EQ(api.GCUnregisterEvent(k.source, type), GC_ERR_SUCCESS) << k.name;
      EXPECT_EQ(api.GCUnregisterEvent(k.source, type), GC_ERR_NOT_AVAILABLE) << k.name;
    }
  }
  // The loop has unregistered everything again. A push without a receiver is no error; it returns
  // a count of 0.
  EXPECT_EQ(
      sim.PushEvent(KDSIM_MODULE_DEVICE, "SimDev0", EVENT_ERROR, 0, nullptr, 0, 0, nullptr, 0), 0)
      << "nobody registered";
  EVENT_HANDLE e = nullptr;
  EXPECT_EQ(api.GCRegisterEvent(c.dev, EVENT_ERROR, nullptr), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(api.GCRegisterEvent(kdga_test::kForeignHandle, EVENT_ERROR, &e), GC_ERR_INVALID_HANDLE);
}

TEST_F(EventTest, EventSupportIsConfigurable) {
  // Each setting departs from the defaults: streams normally take new-buffer events, devices
  // refuse EVENT_MODULE, and 1000 lies outside the range of types the previous test walks through.
  ASSERT_EQ(sim.SetEventSupport(KDSIM_MODULE_STREAM, EVENT_NEW_BUFFER, false), 0);
  ASSERT_EQ(sim.SetEventSupport(KDSIM_MODULE_DEVICE, EVENT_MODULE, true), 0);
  ASSERT_EQ(sim.SetEventSupport(KDSIM_MODULE_DEVICE, 1000, true), 0);
  EVENT_HANDLE e = nullptr;
  EXPECT_EQ(api.GCRegisterEvent(c.ds, EVENT_NEW_BUFFER, &e), GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(api.GCRegisterEvent(c.dev, EVENT_MODULE, &e), GC_ERR_SUCCESS);
  EXPECT_EQ(api.GCRegisterEvent(c.dev, 1000, &e), GC_ERR_SUCCESS);
  EXPECT_EQ(sim.SetEventSupport(9, EVENT_ERROR, true), GC_ERR_INVALID_PARAMETER);
  // The reset restores default event support, so the registration refused above succeeds on the
  // new chain.
  sim.Reset();
  c = OpenChain();
  EXPECT_EQ(api.GCRegisterEvent(c.ds, EVENT_NEW_BUFFER, &e), GC_ERR_SUCCESS);
}

TEST_F(EventTest, EventInfoRejectsUnknownCommands) {
  const EVENT_HANDLE e = Register(c.tl, EVENT_ERROR);
  // Starts at a value that differs from the expected type, so a call that succeeds without writing
  // is noticed.
  std::int32_t type = -1;
  std::size_t size = sizeof type;
  ASSERT_EQ(api.EventGetInfo(e, EVENT_EVENT_TYPE, nullptr, &type, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(type, EVENT_ERROR);
  size = 0;
  EXPECT_EQ(api.EventGetInfo(e, 77, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
}

}  // namespace
