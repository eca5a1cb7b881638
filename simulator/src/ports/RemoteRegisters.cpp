#include "ports/RemoteRegisters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "KdSimRegisters.h"
#include "engine/CameraControl.h"
#include "ports/ComponentRegisters.h"
#include "ports/Descriptions.h"
#include "ports/ModuleFields.h"

namespace kdsim {
namespace {

using Block = std::array<std::uint8_t, KDSIM_REG_BLOCK_SIZE>;
constexpr std::size_t kTextSize = 32;

enum class Access { ReadOnly, ReadWrite, Command };

struct Register {
  std::uint32_t address;
  std::uint32_t size;
  Access access;
};

// Every register of the block; bytes between them read 0 and ignore writes.
constexpr Register kRegisters[] = {
    {KDSIM_REG_DEVICE_VENDOR, kTextSize, Access::ReadOnly},
    {KDSIM_REG_DEVICE_MODEL, kTextSize, Access::ReadOnly},
    {KDSIM_REG_DEVICE_SERIAL, kTextSize, Access::ReadOnly},
    {KDSIM_REG_DEVICE_VERSION, kTextSize, Access::ReadOnly},
    {KDSIM_REG_DEVICE_USER_NAME, kTextSize, Access::ReadWrite},
    {KDSIM_REG_WIDTH, 4, Access::ReadWrite},
    {KDSIM_REG_HEIGHT, 4, Access::ReadWrite},
    {KDSIM_REG_PIXEL_FORMAT, 4, Access::ReadWrite},
    {KDSIM_REG_PAYLOAD_SIZE, 4, Access::ReadOnly},
    {KDSIM_REG_ACQUISITION_START, 4, Access::Command},
    {KDSIM_REG_ACQUISITION_STOP, 4, Access::Command},
    {KDSIM_REG_TRIGGER_MODE, 4, Access::ReadWrite},
    {KDSIM_REG_TRIGGER_SOFTWARE, 4, Access::Command},
    {KDSIM_REG_FRAME_RATE, 8, Access::ReadWrite},
    {KDSIM_REG_ACQUISITION_ARMED, 4, Access::ReadOnly},
    {KDSIM_REG_WIDTH_MAX, 4, Access::ReadOnly},
    {KDSIM_REG_HEIGHT_MAX, 4, Access::ReadOnly},
    {KDSIM_REG_OFFSET_X, 4, Access::ReadWrite},
    {KDSIM_REG_OFFSET_Y, 4, Access::ReadWrite},
    {KDSIM_REG_ACQUISITION_MODE, 4, Access::ReadWrite},
    {KDSIM_REG_EXPOSURE_TIME, 8, Access::ReadWrite},
    {KDSIM_REG_GAIN, 8, Access::ReadWrite},
    {KDSIM_REG_TRIGGER_SELECTOR, 4, Access::ReadWrite},
    {KDSIM_REG_TRIGGER_SOURCE, 4, Access::ReadWrite},
    {KDSIM_REG_TEST_PATTERN, 4, Access::ReadWrite},
    {KDSIM_REG_TEMPERATURE_SELECTOR, 4, Access::ReadWrite},
    {KDSIM_REG_DEVICE_TEMPERATURE, 8, Access::ReadOnly},
    {KDSIM_REG_EVENT_SELECTOR, 4, Access::ReadWrite},
    {KDSIM_REG_ACQUIRING, 4, Access::ReadOnly},
    {KDSIM_REG_EVENT_NOTIFICATION, 4, Access::ReadWrite},
    {KDSIM_REG_ACQUISITION_FRAME_COUNT, 4, Access::ReadWrite},
    {KDSIM_REG_CHUNK_MODE_ACTIVE, 4, Access::ReadWrite},
    {KDSIM_REG_CHUNK_SELECTOR, 4, Access::ReadWrite},
    {KDSIM_REG_CHUNK_ENABLE, 4, Access::ReadWrite},
};

// The values a written register may take (checked on the block as it would be after the write).
struct Limit {
  std::uint32_t address;
  bool isFloat;
  double min;
  double max;
};
constexpr Limit kLimits[] = {
    {KDSIM_REG_TRIGGER_MODE, false, 0, 1},
    {KDSIM_REG_FRAME_RATE, true, 0, 1e6},
    {KDSIM_REG_ACQUISITION_MODE, false, 0, 2},
    {KDSIM_REG_ACQUISITION_FRAME_COUNT, false, 1, 65535},
    {KDSIM_REG_EXPOSURE_TIME, true, 10, 1e6},
    {KDSIM_REG_GAIN, true, 0, 24},
    {KDSIM_REG_TRIGGER_SELECTOR, false, 0, 0},
    {KDSIM_REG_TRIGGER_SOURCE, false, 0, 0},
    {KDSIM_REG_TEST_PATTERN, false, 1, 1},
    {KDSIM_REG_TEMPERATURE_SELECTOR, false, 0, 1},
    {KDSIM_REG_EVENT_SELECTOR, false, 0, KDSIM_EVENT_COUNT - 1},
    {KDSIM_REG_EVENT_NOTIFICATION, false, 0, 1},
    {KDSIM_REG_CHUNK_MODE_ACTIVE, false, 0, 1},
    {KDSIM_REG_CHUNK_SELECTOR, false, 0, KDSIM_CHUNK_COUNT - 1},
    {KDSIM_REG_CHUNK_ENABLE, false, 0, 1},
};

template <typename T>
void Put(Block& b, std::uint32_t address, T value) {
  std::memcpy(b.data() + address, &value, sizeof(T));
}

template <typename T>
T Get(const Block& b, std::uint32_t address) {
  T value;
  std::memcpy(&value, b.data() + address, sizeof(T));
  return value;
}

void PutText(Block& b, std::uint32_t address, const std::string& text) {
  std::memcpy(b.data() + address, text.data(), std::min(text.size(), kTextSize - 1));
}

std::string GetText(const Block& b, std::uint32_t address) {
  const char* p = reinterpret_cast<const char*>(b.data() + address);
  return std::string(p, strnlen(p, kTextSize));
}

double Temperature(const DeviceModel& d) {
  const bool acquiring = d.AnyStreamGrabbing();
  if (d.features.temperatureSelector == 0)
    return acquiring ? KDSIM_TEMPERATURE_SENSOR_ACQUIRING : KDSIM_TEMPERATURE_SENSOR_IDLE;
  return acquiring ? KDSIM_TEMPERATURE_MAINBOARD_ACQUIRING : KDSIM_TEMPERATURE_MAINBOARD_IDLE;
}

Block Serialize(const DeviceModel& d) {
  Block b{};
  const Camera& cam = d.camera;
  const CameraFeatures& f = d.features;
  PutText(b, KDSIM_REG_DEVICE_VENDOR, DeviceText(d, GenTL::DEVICE_INFO_VENDOR));
  PutText(b, KDSIM_REG_DEVICE_MODEL, DeviceText(d, GenTL::DEVICE_INFO_MODEL));
  PutText(b, KDSIM_REG_DEVICE_SERIAL, DeviceText(d, GenTL::DEVICE_INFO_SERIAL_NUMBER));
  PutText(b, KDSIM_REG_DEVICE_VERSION, DeviceText(d, GenTL::DEVICE_INFO_VERSION));
  PutText(b, KDSIM_REG_DEVICE_USER_NAME, DeviceText(d, GenTL::DEVICE_INFO_USER_DEFINED_NAME));
  Put<std::uint32_t>(b, KDSIM_REG_WIDTH, cam.width);
  Put<std::uint32_t>(b, KDSIM_REG_HEIGHT, cam.height);
  Put<std::uint32_t>(b, KDSIM_REG_PIXEL_FORMAT, cam.pixelFormat);
  Put<std::uint32_t>(b, KDSIM_REG_PAYLOAD_SIZE, static_cast<std::uint32_t>(cam.PayloadSize()));
  Put<std::uint32_t>(b, KDSIM_REG_TRIGGER_MODE, cam.triggerMode ? 1 : 0);
  Put<double>(b, KDSIM_REG_FRAME_RATE, cam.frameRate);
  Put<std::uint32_t>(b, KDSIM_REG_ACQUISITION_ARMED, cam.armed ? 1 : 0);
  Put<std::uint32_t>(b, KDSIM_REG_WIDTH_MAX, KDSIM_MAX_WIDTH);
  Put<std::uint32_t>(b, KDSIM_REG_HEIGHT_MAX, KDSIM_MAX_HEIGHT);
  Put<std::uint32_t>(b, KDSIM_REG_OFFSET_X, cam.offsetX);
  Put<std::uint32_t>(b, KDSIM_REG_OFFSET_Y, cam.offsetY);
  Put<std::uint32_t>(b, KDSIM_REG_ACQUISITION_MODE, f.acquisitionMode);
  Put<std::uint32_t>(b, KDSIM_REG_ACQUISITION_FRAME_COUNT, f.acquisitionFrameCount);
  Put<double>(b, KDSIM_REG_EXPOSURE_TIME, f.exposureTime);
  Put<double>(b, KDSIM_REG_GAIN, f.gain);
  Put<std::uint32_t>(b, KDSIM_REG_TRIGGER_SELECTOR, f.triggerSelector);
  Put<std::uint32_t>(b, KDSIM_REG_TRIGGER_SOURCE, f.triggerSource);
  Put<std::uint32_t>(b, KDSIM_REG_TEST_PATTERN, f.testPattern);
  Put<std::uint32_t>(b, KDSIM_REG_TEMPERATURE_SELECTOR, f.temperatureSelector);
  Put<double>(b, KDSIM_REG_DEVICE_TEMPERATURE, Temperature(d));
  Put<std::uint32_t>(b, KDSIM_REG_EVENT_SELECTOR, f.eventSelector);
  Put<std::uint32_t>(b, KDSIM_REG_ACQUIRING, d.AnyStreamGrabbing() ? 1 : 0);
  Put<std::uint32_t>(b, KDSIM_REG_EVENT_NOTIFICATION, f.eventNotification[f.eventSelector]);
  Put<std::uint32_t>(b, KDSIM_REG_CHUNK_MODE_ACTIVE, cam.chunks.active ? 1 : 0);
  Put<std::uint32_t>(b, KDSIM_REG_CHUNK_SELECTOR, f.chunkSelector);
  Put<std::uint32_t>(b, KDSIM_REG_CHUNK_ENABLE, cam.chunks.enable[f.chunkSelector] ? 1 : 0);
  return b;
}

bool Overlaps(std::uint32_t address, std::uint32_t size, std::uint64_t offset, std::size_t n) {
  return offset < address + size && address < offset + n;
}

bool WithinLimit(const Block& b, const Limit& limit) {
  const double value = limit.isFloat ? Get<double>(b, limit.address)
                                     : static_cast<double>(Get<std::uint32_t>(b, limit.address));
  return std::isfinite(value) && value >= limit.min && value <= limit.max;
}

// Applies the written bytes: every touched register is checked first, then all take effect.
GenTL::GC_ERROR WriteBlock(DeviceModel& d, std::uint64_t offset, const std::uint8_t* in,
                           std::size_t size) {
  Block after = Serialize(d);
  std::memcpy(after.data() + offset, in, size);

  for (const Register& r : kRegisters)
    if (Overlaps(r.address, r.size, offset, size) && r.access == Access::ReadOnly)
      return GenTL::GC_ERR_ACCESS_DENIED;
  for (const Limit& limit : kLimits)
    if (!WithinLimit(after, limit)) return GenTL::GC_ERR_INVALID_VALUE;

  CameraRegion region;
  region.width = Get<std::uint32_t>(after, KDSIM_REG_WIDTH);
  region.height = Get<std::uint32_t>(after, KDSIM_REG_HEIGHT);
  region.offsetX = Get<std::uint32_t>(after, KDSIM_REG_OFFSET_X);
  region.offsetY = Get<std::uint32_t>(after, KDSIM_REG_OFFSET_Y);
  region.pixelFormat = Get<std::uint32_t>(after, KDSIM_REG_PIXEL_FORMAT);
  if (GenTL::GC_ERROR rc = SetCameraRegion(d, region); rc != GenTL::GC_ERR_SUCCESS) return rc;

  d.texts[GenTL::DEVICE_INFO_USER_DEFINED_NAME] = GetText(after, KDSIM_REG_DEVICE_USER_NAME);
  SetCameraFrameRate(d, Get<double>(after, KDSIM_REG_FRAME_RATE));
  const bool trigger = Get<std::uint32_t>(after, KDSIM_REG_TRIGGER_MODE) != 0;
  if (trigger != d.camera.triggerMode) SetCameraTriggerMode(d, trigger);

  CameraFeatures& f = d.features;
  SetAcquisitionMode(d, Get<std::uint32_t>(after, KDSIM_REG_ACQUISITION_MODE));
  f.acquisitionFrameCount = Get<std::uint32_t>(after, KDSIM_REG_ACQUISITION_FRAME_COUNT);
  f.exposureTime = Get<double>(after, KDSIM_REG_EXPOSURE_TIME);
  f.gain = Get<double>(after, KDSIM_REG_GAIN);
  f.triggerSelector = Get<std::uint32_t>(after, KDSIM_REG_TRIGGER_SELECTOR);
  f.triggerSource = Get<std::uint32_t>(after, KDSIM_REG_TRIGGER_SOURCE);
  f.testPattern = Get<std::uint32_t>(after, KDSIM_REG_TEST_PATTERN);
  f.temperatureSelector = Get<std::uint32_t>(after, KDSIM_REG_TEMPERATURE_SELECTOR);
  f.eventSelector = Get<std::uint32_t>(after, KDSIM_REG_EVENT_SELECTOR);
  // One address serves every event: only a write to it changes the (newly) selected one.
  if (Overlaps(KDSIM_REG_EVENT_NOTIFICATION, 4, offset, size))
    f.eventNotification[f.eventSelector] = Get<std::uint32_t>(after, KDSIM_REG_EVENT_NOTIFICATION);

  // Chunk settings take effect with the next frame that starts, also while grabbing.
  d.camera.chunks.active = Get<std::uint32_t>(after, KDSIM_REG_CHUNK_MODE_ACTIVE) != 0;
  f.chunkSelector = Get<std::uint32_t>(after, KDSIM_REG_CHUNK_SELECTOR);
  if (Overlaps(KDSIM_REG_CHUNK_ENABLE, 4, offset, size))
    d.camera.chunks.enable[f.chunkSelector] =
        Get<std::uint32_t>(after, KDSIM_REG_CHUNK_ENABLE) != 0;

  if (Get<std::uint32_t>(after, KDSIM_REG_ACQUISITION_STOP) != 0) ArmCamera(d, false);
  if (Get<std::uint32_t>(after, KDSIM_REG_ACQUISITION_START) != 0) ArmCamera(d, true);
  if (Get<std::uint32_t>(after, KDSIM_REG_TRIGGER_SOFTWARE) != 0) TriggerCamera(d);
  return GenTL::GC_ERR_SUCCESS;
}

}  // namespace

void InstallRemoteRegisters(RegisterMap& map, DeviceModel& device) {
  DeviceModel* d = &device;  // the remote port's device keeps the model alive
  map.AddBlock(
      0, KDSIM_REG_BLOCK_SIZE,
      [d](std::uint64_t offset, std::uint8_t* out, std::size_t size) {
        const Block b = Serialize(*d);
        std::memcpy(out, b.data() + offset, size);
        return GenTL::GC_ERR_SUCCESS;
      },
      [d](std::uint64_t offset, const std::uint8_t* in, std::size_t size) {
        return WriteBlock(*d, offset, in, size);
      });
  InstallComponentRegisters(map, device);
  map.AddExternalMemory(KDSIM_REMOTE_SCRATCH_BASE, &device.remoteScratch);
  InstallDescription(map, Kind::RemotePort);
}

}  // namespace kdsim
