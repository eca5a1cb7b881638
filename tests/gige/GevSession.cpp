/*
 * Drives the producer from the host's side: opens the system, finds one interface by ID, opens a
 * device by serial and grabs frames through its first stream. A step that fails leaves a null
 * member, so a test checks loopback and device before it goes on. Grab needs an open device and
 * builds and tears down its stream and buffers within the one call.
 */
#include "GevSession.h"

#include <algorithm>

#include "FakeCameras.h"

namespace kdgige::test {

GevSession::GevSession(const std::string& interfaceId) {
  if (!system.Open()) return;
  system.UpdateInterfaces(1000);
  for (const auto& i : *system.Interfaces()) {
    if (i->GetID() == interfaceId) loopback = i;
  }
  if (loopback) loopback->Open();
}

GevSession::~GevSession() {
  // Closed in the reverse order of opening, the device before the interface it was found on.
  if (device) device->Close();
  if (loopback) loopback->Close();
}

const kdga::DeviceList& GevSession::Devices() {
  // The function returns a reference, so the empty list has to outlive the call.
  static const kdga::DeviceList none;
  if (!loopback) return none;
  loopback->UpdateDevices(500);
  return loopback->Devices();
}

std::shared_ptr<kdga::CDevice> GevSession::Open(const std::string& serial, std::int32_t access,
                                                std::int32_t& error) {
  for (const auto& d : Devices()) {
    if (d->GetSerialNumber() != serial) continue;
    if (!d->Open(access, {}, {}, error)) return nullptr;
    device = d;
    return d;
  }
  // A null result with error 0 means that no device has this serial; after a failed open, error is
  // what the device's Open left.
  error = 0;
  return nullptr;
}

std::shared_ptr<kdga::CFeature> GevSession::Remote(const std::string& name) {
  const auto map = device ? device->RemoteFeatureMap() : nullptr;
  return map ? map->Find(name) : nullptr;
}

std::int64_t StreamCounter(kdga::CDataStream& stream, const std::string& name) {
  const auto map = stream.FeatureMap();
  const auto feature = map ? map->Find(name) : nullptr;
  // -1 tells a missing counter from one that stands at 0.
  return feature ? feature->GetIntegerValue() : -1;
}

FrameTally Grab(GevSession& session, std::uint64_t count, const FrameCheck& check,
                std::uint32_t timeoutMs, const GrabHooks& hooks) {
  FrameTally tally;
  auto stream = session.device->Datastreams().at(0);
  stream->Open();
  kdga::BufferList buffers;
  for (int i = 0; i < 8; ++i) {
    buffers.push_back(stream->CreateBuffer(static_cast<std::uint32_t>(stream->GetPayloadSize())));
  }
  auto event = kdga::CEventManager::RegisterEvent(stream, kdga::EventType::kNewBuffer);
  // Queued before the stream starts, and the stream before the camera, so the first frame already
  // finds a buffer.
  for (const auto& b : buffers) b->Queue();
  stream->StartAcquisition();
  session.Remote("AcquisitionStart")->ExecuteCommand();
  while (tally.frames < count) {
    if (hooks.beforeFrame) hooks.beforeFrame(tally.frames);
    auto buffer = stream->GetFilledBuffer(buffers, event, timeoutMs);
    // A timeout ends the grab early; the caller sees it as tally.frames below count.
    if (!buffer) break;
    ++tally.frames;
    tally.lastFrameId = buffer->GetFrameID();
    if (buffer->IsIncomplete()) {
      ++tally.incomplete;
    } else {
      tally.wrongPixels += check(*buffer);
    }
    // Only after the check, since a queued buffer may be filled again.
    buffer->Queue();
  }
  session.Remote("AcquisitionStop")->ExecuteCommand();
  // Runs after the camera was told to stop but before the stream is, so the hook still sees a
  // running stream.
  if (hooks.atEnd) hooks.atEnd(*stream);
  stream->StopAcquisition();
  stream->DiscardAllBuffers();
  for (const auto& b : buffers) stream->RevokeBuffer(b);
  kdga::CEventManager::UnregisterEvent(event);
  stream->Close();
  return tally;
}

std::uint64_t RampErrors(kdga::CBuffer& buffer, std::uint64_t width, std::uint64_t height) {
  const auto* pixels = static_cast<const std::uint8_t*>(buffer.GetMemoryPointer());
  if (buffer.GetWidth() != width || buffer.GetHeight() != height ||
      buffer.GetSizeFilled() != width * height || width * height == 0) {
    // At least 1, so that an expected size of zero cannot pass as a frame without errors.
    return std::max<std::uint64_t>(width * height, 1);
  }
  // The frame ID asked once, not per pixel: each ask is a call into the producer.
  const std::uint64_t frameId = buffer.GetFrameID();
  std::uint64_t wrong = 0;
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + y * width;
    // Along a row the ramp counts up by one and wraps at 255: no division per pixel.
    std::uint8_t expected = FakePixel(0, y, frameId);
    for (std::uint64_t x = 0; x < width; ++x) {
      wrong += row[x] != expected;
      // FakePixel is taken modulo 255, so 254 is followed by 0 and 255 is never expected.
      expected = expected == 254 ? 0 : expected + 1;
    }
  }
  return wrong;
}

}  // namespace kdgige::test
