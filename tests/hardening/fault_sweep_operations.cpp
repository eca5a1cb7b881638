// The one list of the fault sweep: every library operation that calls the producer, with the
// calls it makes in order, their context texts, its neutral result and what a failure keeps.
#include "FaultSweep.h"

namespace kdga_test::sweep {
namespace {

constexpr const char* kRetrieval = "CFeatureMap ReadXMLDescription";

Step Call(const char* entryPoint, std::string context, Then then = Then::kEnds,
          std::string group = "", Lines after = {}) {
  return Step{entryPoint,       std::move(context), Use::kCall,  then,
              std::move(group), std::move(after),   std::nullopt};
}

Step Resolve(const char* entryPoint, Then then, std::string group = "", Lines after = {}) {
  return Step{entryPoint,       "",          Use::kResolveOnly, then, std::move(group),
              std::move(after), std::nullopt};
}

// The failed port access as the feature operation's line shows it, for any injected code.
std::string PortFailure(const char* operation, std::uint64_t address, std::int64_t length) {
  return TransportFailureBecause(
      operation, address, length,
      std::string("GC") + operation + "Port answered GenTL error {code}");
}

Step Cached(const char* entryPoint, std::string context, Then then = Then::kEnds,
            Lines after = {}) {
  return Step{entryPoint, std::move(context), Use::kCached, then,
              "",         std::move(after),   std::nullopt};
}

// A cached entry point whose absence was reported at setup: silent here.
Step CachedSilent(const char* entryPoint, std::string context) {
  return Step{entryPoint, std::move(context), Use::kCachedSilent, Then::kEnds, "",
              {},         std::nullopt};
}

// The same call twice: the size query and the fetch of a text.
std::vector<Step> Twice(const Step& step) {
  return {step, step};
}

// A module Open's feature map: the description's retrieval and the port adapter.
std::vector<Step> MapSteps(const std::string& group, const std::string& module) {
  const Lines notice{NoFeaturesLine(module)};
  return {
      Resolve("GCGetPortURL", Then::kEndsGroup, group, notice),
      Resolve("GCGetPortURLInfo", Then::kContinues, group),  // a notice; GCGetPortURL stands in
      Resolve("GCReadPort", Then::kEndsGroup, group, notice),
      Call("GCGetPortURLInfo", kRetrieval, Then::kContinues, group),  // size query: falls back
      Call("GCGetPortURLInfo", kRetrieval, Then::kEndsGroup, group, notice),
      Call("GCReadPort", kRetrieval, Then::kEndsGroup, group, notice),
      // The map has its features; the adapter only reports a missing write entry point.
      Resolve("GCWritePort", Then::kContinues, group + " adapter"),
  };
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void Nothing(Tree&, const kdsim::Control&) {}
void NothingKept(Tree&, const Step&) {}

// Text getters and the like: one operation per row, sharing everything but the call.
Operation Getter(std::string name, Level level, std::function<std::string(Tree&)> invoke,
                 std::vector<Step> steps, std::string neutral) {
  return Operation{std::move(name),    level, Nothing,    {}, std::move(invoke), std::move(steps),
                   std::move(neutral), "",    NothingKept};
}

Operation SystemText(const std::string& op, std::optional<std::string> (kdga::CSystem::*get)()) {
  const std::string context = "CSystem " + op;
  return Getter(
      context, Level::kSystem, [get](Tree& t) { return Describe(((*t.system).*get)()); },
      Twice(Call("GCGetInfo", context)), "no text");
}

Operation InterfaceText(const std::string& op,
                        std::optional<std::string> (kdga::CInterface::*get)()) {
  const std::string context = "CInterface " + op;
  return Getter(
      context, Level::kInterfaceListed,
      [get](Tree& t) { return Describe(((*t.interface).*get)()); },
      Twice(Call("TLGetInterfaceInfo", context)), "no text");
}

Operation DeviceText(const std::string& op, std::optional<std::string> (kdga::CDevice::*get)(),
                     bool versionGate = false) {
  const std::string context = "CDevice " + op;
  std::vector<Step> steps;
  if (versionGate) {
    // The producer's version decides first; without it the operation fails as a whole.
    Step version = Call("GCGetInfo", "CSystem GetVersion", Then::kEnds, "",
                        {CaughtFailureLine(context, "the producer reports no version text")});
    steps = Twice(version);
  }
  for (const Step& step : Twice(Call("IFGetDeviceInfo", context))) steps.push_back(step);
  return Getter(
      context, Level::kDeviceListed, [get](Tree& t) { return Describe(((*t.device).*get)()); },
      steps, "no text");
}

template <typename Result>
Operation StreamInfo(const std::string& op, Result (kdga::CDataStream::*get)(), int calls = 1,
                     const std::string& neutral = "0") {
  const std::string context = "CDataStream " + op;
  std::vector<Step> steps(calls, Call("DSGetInfo", context));
  return Getter(
      context, Level::kStream, [get](Tree& t) { return Describe(((*t.stream).*get)()); }, steps,
      neutral);
}

template <typename Result>
Operation BufferInfo(const std::string& op, Result (kdga::CBuffer::*get)(),
                     const std::string& callContext, const std::string& neutral) {
  return Getter(
      "CBuffer " + op, Level::kBuffer, [get](Tree& t) { return Describe(((*t.buffer).*get)()); },
      {CachedSilent("DSGetBufferInfo", callContext)}, neutral);
}

Operation StreamFlush(const std::string& op, bool (kdga::CDataStream::*flush)()) {
  const std::string context = "CDataStream " + op;
  return Getter(
      context, Level::kBuffer, [flush](Tree& t) { return Describe(((*t.stream).*flush)()); },
      {Call("DSFlushQueue", context)}, "false");
}

const std::vector<std::string> kEventNeeds = {"EventGetData", "EventGetDataInfo", "EventGetInfo",
                                              "GCRegisterEvent"};
const std::vector<std::string> kAcquisitionNeeds = {"EventGetData",  "EventGetDataInfo",
                                                    "EventGetInfo",  "GCRegisterEvent",
                                                    "DSQueueBuffer", "DSStartAcquisition"};

// An error event registered on the device with one event queued.
void QueuedDeviceEvent(Tree& t, const kdsim::Control& producer) {
  t.event = kdga::CEventManager::RegisterEvent(t.device, GenTL::EVENT_ERROR);
  ASSERT_NE(t.event, nullptr);
  const std::int32_t value = 7;
  ASSERT_EQ(producer.PushEvent(KDSIM_MODULE_DEVICE, "SimDev0", GenTL::EVENT_ERROR,
                               GenTL::INFO_DATATYPE_STRING, "AB", 3, GenTL::INFO_DATATYPE_INT32,
                               &value, sizeof value),
            1);
}

// A remote device event registered on the device with one exposure-end event queued.
void QueuedRemoteEvent(Tree& t, const kdsim::Control& producer) {
  t.event = kdga::CEventManager::RegisterEvent(t.device, GenTL::EVENT_REMOTE_DEVICE);
  ASSERT_NE(t.event, nullptr);
  const std::uint8_t record[KDSIM_EVENT_RECORD_SIZE] = {0, 0, 0x90, 0x01};
  ASSERT_EQ(producer.PushEvent(KDSIM_MODULE_REMOTE_DEVICE, "SimDev0", GenTL::EVENT_REMOTE_DEVICE,
                               GenTL::INFO_DATATYPE_STRING, "9001", 5, GenTL::INFO_DATATYPE_BUFFER,
                               record, sizeof record),
            1);
}

// A new-buffer event on the stream with the buffer filled and waiting.
void FilledBuffer(Tree& t, const kdsim::Control&) {
  t.event = kdga::CEventManager::RegisterEvent(t.stream, GenTL::EVENT_NEW_BUFFER);
  ASSERT_NE(t.event, nullptr);
  ASSERT_TRUE(t.buffer->Queue());
  ASSERT_TRUE(t.stream->StartAcquisition());
  ASSERT_TRUE(kdga_test::Eventually([&] { return t.event->IsNewEventAvailable(); }));
}

// FilledBuffer with a frame small enough for the buffer and chunk mode on.
void FilledBufferWithChunks(Tree& t, const kdsim::Control& producer) {
  ASSERT_EQ(producer.SetCameraGeometry(16, 8, KDSIM_PIXEL_MONO8), 0);
  auto mode = t.device->RemoteFeatureMap()->Find("ChunkModeActive");
  ASSERT_NE(mode, nullptr);
  ASSERT_TRUE(mode->SetBooleanValue(true));
  FilledBuffer(t, producer);
}

// The event is still queued: a failed fetch took nothing.
void EventStillQueued(Tree& t, const Step&) {
  EXPECT_TRUE(t.event->IsNewEventAvailable());
}

std::shared_ptr<kdga::CFeature> RemoteFeature(Tree& t, const std::string& name) {
  auto feature = t.device->RemoteFeatureMap()->Find(name);
  if (!feature) ADD_FAILURE() << "no feature " << name;
  return feature;
}

std::vector<Operation> BuildOperations() {
  using S = kdga::CSystem;
  using I = kdga::CInterface;
  using D = kdga::CDevice;
  using DS = kdga::CDataStream;
  using B = kdga::CBuffer;
  std::vector<Operation> ops;

  // System.
  ops.push_back(
      {"CSystem Open",
       Level::kCreated,
       Nothing,
       {},
       [](Tree& t) { return Describe(t.system->Open()); },
       Join({{Call("GCInitLib", "CSystem ctor for file {path}"), Call("TLOpen", "CSystem Open")},
             MapSteps("system", "System")}),
       "false",
       "true",
       [](Tree& t, const Step& step) {
         EXPECT_EQ(t.system->FeatureMap(), nullptr);
         // The list is made after GCInitLib succeeded.
         if (std::string(step.entryPoint) == "GCInitLib") {
           EXPECT_EQ(t.system->Interfaces(), nullptr);
         } else {
           ASSERT_NE(t.system->Interfaces(), nullptr);
           EXPECT_TRUE(t.system->Interfaces()->empty());
         }
       }});
  ops.push_back({"CSystem Close",
                 Level::kSystem,
                 Nothing,
                 {},
                 [](Tree& t) { return Describe(t.system->Close()); },
                 {Call("TLClose", "CSystem close"), Call("GCCloseLib", "CSystem close")},
                 "false",
                 "",
                 [](Tree& t, const Step& step) {
                   // A refused TLClose leaves the transport layer open and its handle kept.
                   if (std::string(step.entryPoint) == "TLClose") {
                     EXPECT_TRUE(t.system->UpdateInterfaces(0));
                   }
                 }});
  // Destroying an open system closes it; its failures are Close's, and the library is freed.
  ops.push_back({"CSystem dtor",
                 Level::kSystem,
                 Nothing,
                 {},
                 [](Tree& t) {
                   t.system.reset();
                   return std::string("done");
                 },
                 {Call("TLClose", "CSystem close"), Call("GCCloseLib", "CSystem close")},
                 "done",
                 "",
                 NothingKept});
  ops.push_back({"CSystem UpdateInterfaces",
                 Level::kSystem,
                 Nothing,
                 {},
                 [](Tree& t) { return Describe(t.system->UpdateInterfaces(0)); },
                 Join({{Call("TLUpdateInterfaceList", "CSystem UpdateInterfaces"),
                        Call("TLGetNumInterfaces", "CSystem UpdateInterfaces")},
                       Twice(Call("TLGetInterfaceID", "CSystem UpdateInterfaces"))}),
                 "false",
                 "",
                 [](Tree& t, const Step&) { EXPECT_TRUE(t.system->Interfaces()->empty()); }});
  ops.push_back(SystemText("GetID", &S::GetID));
  ops.push_back(SystemText("GetVendor", &S::GetVendor));
  ops.push_back(SystemText("GetModel", &S::GetModel));
  ops.push_back(SystemText("GetVersion", &S::GetVersion));
  ops.push_back(SystemText("GetTLType", &S::GetTLType));
  ops.push_back(SystemText("GetPath", &S::GetPath));
  ops.push_back(SystemText("GetDisplayName", &S::GetDisplayName));
  for (const auto& [op, get] : {std::pair{"GetMajorTLVersion", &S::GetMajorTLVersion},
                                std::pair{"GetMinorTLVersion", &S::GetMinorTLVersion}}) {
    const std::string context = std::string("CSystem ") + op;
    ops.push_back(Getter(
        context, Level::kSystem,
        [get = get](Tree& t) { return Describe(static_cast<std::uint64_t>(((*t.system).*get)())); },
        {Call("GCGetInfo", context)}, "0"));
  }

  // Interface.
  ops.push_back(InterfaceText("GetDisplayName", &I::GetDisplayName));
  ops.push_back(InterfaceText("GetTLType", &I::GetTLType));
  ops.push_back(
      {"CInterface Open",
       Level::kInterfaceListed,
       Nothing,
       {},
       [](Tree& t) { return Describe(t.interface->Open()); },
       Join({{Call("TLOpenInterface", "CInterface Open")}, MapSteps("interface", "Interface")}),
       "false",
       "true",
       [](Tree& t, const Step&) { EXPECT_EQ(t.interface->FeatureMap(), nullptr); }});
  ops.push_back({"CInterface Close",
                 Level::kInterface,
                 Nothing,
                 {},
                 [](Tree& t) { return Describe(t.interface->Close()); },
                 {Call("IFClose", "CInterface Close")},
                 "false",
                 "",
                 [](Tree& t, const Step&) { EXPECT_TRUE(t.interface->Close()); }});
  ops.push_back({"CInterface UpdateDevices",
                 Level::kInterface,
                 Nothing,
                 {},
                 [](Tree& t) { return Describe(t.interface->UpdateDevices(0)); },
                 Join({{Call("IFUpdateDeviceList", "CInterface UpdateDevices"),
                        Call("IFGetNumDevices", "CInterface UpdateDevices")},
                       Twice(Call("IFGetDeviceID", "CInterface UpdateDevices")),
                       Twice(Call("IFGetDeviceID", "CInterface UpdateDevices"))}),
                 "false",
                 "",
                 [](Tree& t, const Step&) { EXPECT_TRUE(t.interface->Devices().empty()); }});

  // Device.
  ops.push_back(
      {"CDevice Open",
       Level::kDeviceListed,
       Nothing,
       {},
       [](Tree& t) {
         std::int32_t error = 1;
         const bool opened = t.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error);
         return Describe(opened);
       },
       Join({{Call("IFOpenDevice", "CDevice Open"),
              Call("DevGetNumDataStreams", "CDevice GetDatastreams", Then::kEndsGroup, "streams")},
             Twice(
                 Call("DevGetDataStreamID", "CDevice GetDatastreams", Then::kEndsGroup, "streams")),
             MapSteps("device", "Device"),
             {Call("DevGetPort", "CDevice Open")},
             MapSteps("remote", "Remote Device")}),
       "false",
       "true",
       [](Tree& t, const Step& step) {
         EXPECT_EQ(t.device->RemoteFeatureMap(), nullptr);
         if (std::string(step.entryPoint) == "IFOpenDevice") {
           EXPECT_TRUE(t.device->Datastreams().empty());
           EXPECT_EQ(t.device->FeatureMap(), nullptr);
         } else {  // DevGetPort: the device is open with its streams and map
           EXPECT_EQ(t.device->Datastreams().size(), 1u);
           EXPECT_NE(t.device->FeatureMap(), nullptr);
           EXPECT_TRUE(t.device->Close());
         }
       }});
  ops.push_back({"CDevice Close",
                 Level::kDevice,
                 Nothing,
                 {},
                 [](Tree& t) { return Describe(t.device->Close()); },
                 {Call("DevClose", "CDevice Close")},
                 "false",
                 "",
                 [](Tree& t, const Step&) { EXPECT_TRUE(t.device->Close()); }});
  ops.push_back(Getter(
      "CDevice GetAccessStatus", Level::kDeviceListed,
      [](Tree& t) { return Describe(t.device->GetAccessStatus()); },
      {Call("IFGetDeviceInfo", "CDevice GetAccessStatus")}, "0"));
  ops.push_back(DeviceText("GetVendor", &D::GetVendor));
  ops.push_back(DeviceText("GetModel", &D::GetModel));
  ops.push_back(DeviceText("GetTLType", &D::GetTLType));
  ops.push_back(DeviceText("GetDisplayName", &D::GetDisplayName));
  ops.push_back(DeviceText("GetUserDefinedName", &D::GetUserDefinedName, true));
  ops.push_back(DeviceText("GetSerialNumber", &D::GetSerialNumber));
  ops.push_back(DeviceText("GetVersion", &D::GetVersion, true));

  // Data stream.
  ops.push_back(
      {"CDataStream Open",
       Level::kDevice,
       Nothing,
       {},
       [](Tree& t) { return Describe(t.stream->Open()); },
       Join({{Call("DevOpenDataStream", "CDataStream Open")}, MapSteps("stream", "DataStream")}),
       "false",
       "true",
       [](Tree& t, const Step&) { EXPECT_EQ(t.stream->FeatureMap(), nullptr); }});
  ops.push_back({"CDataStream Close",
                 Level::kStream,
                 Nothing,
                 {},
                 [](Tree& t) { return Describe(t.stream->Close()); },
                 {Call("DSClose", "CDataStream Close")},
                 "false",
                 "",
                 [](Tree& t, const Step&) { EXPECT_TRUE(t.stream->Close()); }});
  ops.push_back({"CDataStream CreateBuffer",
                 Level::kStream,
                 Nothing,
                 {},
                 [](Tree& t) { return Describe(t.stream->CreateBuffer(4096)); },
                 // The buffer reports a missing DSGetBufferInfo and is made all the same.
                 {Call("DSAllocAndAnnounceBuffer", "CDataStream CreateBuffer"),
                  Resolve("DSGetBufferInfo", Then::kContinues)},
                 "no object",
                 "object",
                 [](Tree& t, const Step&) { EXPECT_EQ(t.stream->GetAnnouncedBuffers(), 0u); }});
  ops.push_back({"CDataStream RevokeBuffer",
                 Level::kBuffer,
                 Nothing,
                 {},
                 [](Tree& t) { return Describe(t.stream->RevokeBuffer(t.buffer)); },
                 {Call("DSRevokeBuffer", "CDataStream RevokeBuffer")},
                 "false",
                 "",
                 [](Tree& t, const Step&) { EXPECT_EQ(t.stream->GetAnnouncedBuffers(), 1u); }});
  ops.push_back(StreamFlush("FlushInputToOutputQueue", &DS::FlushInputToOutputQueue));
  ops.push_back(StreamFlush("DiscardOutputBuffers", &DS::DiscardOutputBuffers));
  ops.push_back(StreamFlush("FlushAllToInputQueue", &DS::FlushAllToInputQueue));
  ops.push_back(StreamFlush("FlushUnqueuedToInputQueue", &DS::FlushUnqueuedToInputQueue));
  ops.push_back(StreamFlush("DiscardAllBuffers", &DS::DiscardAllBuffers));
  ops.push_back({"CDataStream StartAcquisition",
                 Level::kBuffer,
                 Nothing,
                 {},
                 [](Tree& t) { return Describe(t.stream->StartAcquisition()); },
                 {Call("DSStartAcquisition", "CDataStream StartAcquisition")},
                 "false",
                 "",
                 [](Tree& t, const Step&) { EXPECT_FALSE(t.stream->GetIsGrabbing()); }});
  ops.push_back({"CDataStream StopAcquisition",
                 Level::kBuffer,
                 [](Tree& t, const kdsim::Control&) { ASSERT_TRUE(t.stream->StartAcquisition()); },
                 {"DSStartAcquisition"},
                 [](Tree& t) { return Describe(t.stream->StopAcquisition()); },
                 {Call("DSStopAcquisition", "CDataStream StopAcquisition")},
                 "false",
                 "",
                 [](Tree& t, const Step&) { EXPECT_TRUE(t.stream->GetIsGrabbing()); }});
  ops.push_back(StreamInfo("GetDeliveredBuffers", &DS::GetDeliveredBuffers));
  ops.push_back(StreamInfo("GetLostFrames", &DS::GetLostFrames));
  ops.push_back(StreamInfo("GetAnnouncedBuffers", &DS::GetAnnouncedBuffers));
  ops.push_back(StreamInfo("GetQueuedBuffers", &DS::GetQueuedBuffers));
  ops.push_back(StreamInfo("GetAwaitingDeliveryBuffers", &DS::GetAwaitingDeliveryBuffers));
  ops.push_back(StreamInfo("GetStartedFrames", &DS::GetStartedFrames));
  ops.push_back(StreamInfo("GetPayloadSize", &DS::GetPayloadSize));
  ops.push_back(StreamInfo("GetMinimumBufferCount", &DS::GetMinimumBufferCount));
  ops.push_back(StreamInfo("GetIsGrabbing", &DS::GetIsGrabbing, 1, "false"));
  ops.push_back(StreamInfo("GetDefinesPayloadSize", &DS::GetDefinesPayloadSize, 1, "false"));
  ops.push_back(StreamInfo("GetTLType", &DS::GetTLType, 2, "no text"));

  // Buffer: the getters call through the entry point kept at construction.
  ops.push_back(
      BufferInfo("GetMemoryPointer", &B::GetMemoryPointer, "CBuffer DSGetBufferInfo", "null"));
  ops.push_back(BufferInfo("GetTimeStamp", &B::GetTimeStamp, "CBuffer DSGetBufferInfo", "0"));
  for (const auto& [op, get] :
       {std::pair{"GetSize", &B::GetSize}, std::pair{"GetSizeFilled", &B::GetSizeFilled},
        std::pair{"GetWidth", &B::GetWidth}, std::pair{"GetHeight", &B::GetHeight},
        std::pair{"GetXOffset", &B::GetXOffset}, std::pair{"GetYOffset", &B::GetYOffset},
        std::pair{"GetFrameID", &B::GetFrameID}}) {
    ops.push_back(BufferInfo(op, get, std::string("CBuffer ") + op, "0"));
  }
  for (const auto& [op, get] :
       {std::pair{"IsQueued", &B::IsQueued}, std::pair{"IsAcquiring", &B::IsAcquiring},
        std::pair{"IsIncomplete", &B::IsIncomplete}}) {
    ops.push_back(BufferInfo(op, get, std::string("CBuffer ") + op, "false"));
  }
  ops.push_back(Getter(
      "CBuffer GetCustomInfoSize", Level::kBuffer,
      [](Tree& t) { return Describe(t.buffer->GetCustomInfoSize(GenTL::BUFFER_INFO_CUSTOM_ID)); },
      {CachedSilent("DSGetBufferInfo", "CBuffer GetCustomInfoSize")}, "0"));
  ops.push_back(Getter(
      "CBuffer GetCustomInfoData", Level::kBuffer,
      [](Tree& t) {
        return Describe(t.buffer->GetCustomInfoData(GenTL::BUFFER_INFO_CUSTOM_ID, 16));
      },
      {CachedSilent("DSGetBufferInfo", "CBuffer GetCustomInfoData")}, "no array"));
  ops.push_back({"CBuffer Queue",
                 Level::kBuffer,
                 Nothing,
                 {},
                 [](Tree& t) { return Describe(t.buffer->Queue()); },
                 {Call("DSQueueBuffer", "CBuffer Queue")},
                 "false",
                 "",
                 [](Tree& t, const Step&) { EXPECT_FALSE(t.buffer->IsQueued()); }});

  // Events.
  const std::vector<Step> eventResolution = {Resolve("EventGetData", Then::kEnds),
                                             Resolve("EventGetDataInfo", Then::kEnds),
                                             Resolve("EventGetInfo", Then::kEnds)};
  ops.push_back({"CEventManager RegisterEvent NewBuffer",
                 Level::kStream,
                 Nothing,
                 {},
                 [](Tree& t) {
                   t.event = kdga::CEventManager::RegisterEvent(t.stream, GenTL::EVENT_NEW_BUFFER);
                   return Describe(t.event);
                 },
                 Join({eventResolution,
                       {Call("GCRegisterEvent", "CEvent InitializeEvent for event type 1")}}),
                 "no object",
                 "",
                 [](Tree& t, const Step&) {
                   // The producer registered nothing: a second registration is the first.
                   EXPECT_NE(kdga::CEventManager::RegisterEvent(t.stream, GenTL::EVENT_NEW_BUFFER),
                             nullptr);
                 }});
  // Any other type on any module: the maximum sizes are asked for after the registration,
  // which they never undo.
  const auto registration = [&](std::string name, Level level, std::int32_t type,
                                std::function<std::shared_ptr<kdga::CEvent>(Tree&)> reg) {
    ops.push_back({"CEventManager RegisterEvent " + name,
                   level,
                   Nothing,
                   {},
                   [reg](Tree& t) {
                     t.event = reg(t);
                     return Describe(t.event);
                   },
                   Join({eventResolution,
                         {Call("GCRegisterEvent",
                               "CEvent InitializeEvent for event type " + std::to_string(type)),
                          Call("EventGetInfo", "CEvent GetInfo", Then::kContinues),
                          Call("EventGetInfo", "CEvent GetInfo", Then::kContinues)}}),
                   "no object",
                   "object",
                   NothingKept});
  };
  using EM = kdga::CEventManager;
  registration("System", Level::kSystem, GenTL::EVENT_ERROR,
               [](Tree& t) { return EM::RegisterEvent(t.system, GenTL::EVENT_ERROR); });
  registration("Interface", Level::kInterface, GenTL::EVENT_ERROR,
               [](Tree& t) { return EM::RegisterEvent(t.interface, GenTL::EVENT_ERROR); });
  registration("Device", Level::kDevice, GenTL::EVENT_ERROR,
               [](Tree& t) { return EM::RegisterEvent(t.device, GenTL::EVENT_ERROR); });
  registration("RemoteDevice", Level::kDevice, GenTL::EVENT_FEATURE_INVALIDATE, [](Tree& t) {
    return EM::RegisterEvent(t.device, GenTL::EVENT_FEATURE_INVALIDATE);
  });
  registration("Buffer", Level::kBuffer, GenTL::EVENT_ERROR,
               [](Tree& t) { return EM::RegisterEvent(t.buffer, GenTL::EVENT_ERROR); });
  ops.push_back({"CEventManager UnregisterEvent",
                 Level::kStream,
                 [](Tree& t, const kdsim::Control&) {
                   t.event = kdga::CEventManager::RegisterEvent(t.stream, GenTL::EVENT_NEW_BUFFER);
                   ASSERT_NE(t.event, nullptr);
                 },
                 kEventNeeds,
                 [](Tree& t) {
                   kdga::CEventManager::UnregisterEvent(t.event);
                   return std::string("done");
                 },
                 {Call("GCUnregisterEvent", "CEventManager UnregisterEvent")},
                 "done",
                 "",
                 [](Tree& t, const Step&) {
                   kdga::CEventManager::UnregisterEvent(t.event);  // still registered: works
                 }});
  ops.push_back({"CEvent IsNewEventAvailable",
                 Level::kDevice,
                 QueuedDeviceEvent,
                 kEventNeeds,
                 [](Tree& t) { return Describe(t.event->IsNewEventAvailable()); },
                 {Cached("EventGetInfo", "CEvent GetInfo")},
                 "false",
                 "",
                 EventStillQueued});
  ops.push_back(
      {"CEvent GetEventData", Level::kDevice, QueuedDeviceEvent, kEventNeeds,
       [](Tree& t) { return Describe(t.event->GetEventData(0)); },
       Join({{Cached("EventGetInfo", "CEvent GetInfo"), Cached("EventGetData", "CEvent GetData")},
             // A failed item query leaves that field none.
             std::vector<Step>(
                 4, Cached("EventGetDataInfo", "CEvent GetDataInfo", Then::kContinues))}),
       "no object", "object", EventStillQueued});
  ops.push_back(
      {"CDevice DeliverRemoteEvent", Level::kDevice, QueuedRemoteEvent, kEventNeeds,
       [](Tree& t) { return Describe(t.device->DeliverRemoteEvent(t.event)); },
       Join({{Cached("EventGetInfo", "CEvent GetInfo"), Cached("EventGetData", "CEvent GetData")},
             // The ID and the value, each a size query and a fetch.
             std::vector<Step>(4, Cached("EventGetDataInfo", "CEvent GetDataInfo"))}),
       "false", "true",
       [](Tree& t, const Step& step) {
         // Only a fault before the fetch leaves the event queued.
         if (std::string(step.entryPoint) != "EventGetDataInfo") EventStillQueued(t, step);
       }});
  ops.push_back({"CEvent GetNewBufferData",
                 Level::kBuffer,
                 FilledBuffer,
                 kAcquisitionNeeds,
                 [](Tree& t) { return Describe(t.event->GetNewBufferData()); },
                 {Cached("EventGetData", "CEvent GetNewBufferData")},
                 "null",
                 "",
                 EventStillQueued});
  ops.push_back(
      {"CDataStream GetFilledBuffer",
       Level::kBuffer,
       FilledBuffer,
       kAcquisitionNeeds,
       [](Tree& t) { return Describe(t.stream->GetFilledBuffer(t.buffers, t.event)); },
       {Cached("EventGetInfo", "CEvent GetInfo"),
        // A failed fetch gives handle 0, which no buffer of the list has.
        Cached("EventGetData", "CEvent GetNewBufferData", Then::kEnds, {NoBufferLine(0)})},
       "no object",
       "",
       EventStillQueued});

  // Chunk data: a failure leaves no chunk feature readable.
  {
    const std::string context = "CFeatureMap AttachChunkData";
    std::vector<std::string> needs = kAcquisitionNeeds;
    needs.insert(needs.end(), {"GCGetPortURL", "GCReadPort", "GCWritePort"});
    ops.push_back(
        {context,
         Level::kBuffer,
         FilledBufferWithChunks,
         needs,
         [](Tree& t) { return Describe(t.device->RemoteFeatureMap()->AttachChunkData(t.buffer)); },
         {Call("DSGetBufferInfo", context),  // contains chunk data
          Call("DSGetBufferInfo", context),  // layout ID
          Call("DSGetBufferInfo", context),  // base
          Call("DSGetBufferInfo", context),  // size
          Call("DSGetBufferChunkData", context), Call("DSGetBufferChunkData", context)},
         "false",
         "true",
         [](Tree& t, const Step&) {
           EXPECT_FALSE(RemoteFeature(t, "ChunkFrameID")->IsAvailable());
         }});
  }

  // Features: register accesses through the port adapter.
  const std::vector<std::string> mapNeeds = {"GCGetPortURL", "GCReadPort"};
  ops.push_back(
      {"CFeature GetFloatValue",
       Level::kDevice,
       Nothing,
       mapNeeds,
       [](Tree& t) {
         // The temperature is never 0 on the camera: 0 is the neutral result.
         return RemoteFeature(t, "DeviceTemperature")->GetFloatValue() != 0.0
                    ? std::string("read")
                    : std::string("failed");
       },
       // A failed read reaches GenApi raised: the read is never a value.
       {Cached("GCReadPort", "CTransportLayer Read", Then::kEnds,
               {CaughtFailureLine("CFeature GetFloatValue",
                                  PortFailure("Read", KDSIM_REG_DEVICE_TEMPERATURE, 8))})},
       "failed",
       "read",
       NothingKept});
  ops.push_back({"CFeature GetStringValue",
                 Level::kDevice,
                 Nothing,
                 mapNeeds,
                 [](Tree& t) {
                   return RemoteFeature(t, "DeviceVendorName")->GetStringValue()
                              ? std::string("read")
                              : std::string("failed");
                 },
                 {Cached("GCReadPort", "CTransportLayer Read", Then::kEnds,
                         {CaughtFailureLine("CFeature GetStringValue",
                                            PortFailure("Read", KDSIM_REG_DEVICE_VENDOR, 32))})},
                 "failed",
                 "read",
                 NothingKept});
  // A failed write reaches GenApi raised, and the feature operation reports it in turn.
  const auto write = [](const char* op, std::uint64_t address, std::int64_t length) {
    const std::string context = std::string("CFeature ") + op;
    const Lines refused{CaughtFailureLine(context, PortFailure("Write", address, length))};
    const Lines missing{CaughtFailureLine(
        context,
        TransportFailureBecause("Write", address, length, "the producer has no GCWritePort"))};
    return Step{
        "GCWritePort", "CTransportLayer Write", Use::kCachedSilent, Then::kEnds, "", refused,
        missing};
  };
  ops.push_back({"CFeature SetFloatValue",
                 Level::kDevice,
                 Nothing,
                 mapNeeds,
                 [](Tree& t) { return Describe(RemoteFeature(t, "Gain")->SetFloatValue(3.0)); },
                 {write("SetFloatValue", KDSIM_REG_GAIN, 8)},
                 "false",
                 "",
                 NothingKept});
  ops.push_back(
      {"CFeature ExecuteCommand",
       Level::kDevice,
       Nothing,
       mapNeeds,
       [](Tree& t) { return Describe(RemoteFeature(t, "AcquisitionStart")->ExecuteCommand()); },
       {write("ExecuteCommand", KDSIM_REG_ACQUISITION_START, 4)},
       "false",
       "",
       NothingKept});
  return ops;
}

}  // namespace

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = BuildOperations();
  return operations;
}

}  // namespace kdga_test::sweep
