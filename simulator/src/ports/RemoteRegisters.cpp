#include "ports/RemoteRegisters.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "KdSimControl.h"
#include "engine/CameraControl.h"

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

std::string DeviceText(const DeviceModel& d, std::int32_t cmd) {
  const auto it = d.texts.find(cmd);
  return it != d.texts.end() ? it->second : std::string();
}

Block Serialize(const DeviceModel& d) {
  Block b{};
  const Camera& cam = d.camera;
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
  return b;
}

bool Overlaps(const Register& r, std::uint64_t offset, std::size_t size) {
  return offset < r.address + r.size && r.address < offset + size;
}

// Applies the written bytes: every touched register is checked first, then all take effect.
GenTL::GC_ERROR WriteBlock(DeviceModel& d, std::uint64_t offset, const std::uint8_t* in,
                           std::size_t size) {
  const Block before = Serialize(d);
  Block after = before;
  std::memcpy(after.data() + offset, in, size);

  for (const Register& r : kRegisters)
    if (Overlaps(r, offset, size) && r.access == Access::ReadOnly)
      return GenTL::GC_ERR_ACCESS_DENIED;
  const double fps = Get<double>(after, KDSIM_REG_FRAME_RATE);
  if (Overlaps({KDSIM_REG_FRAME_RATE, 8, Access::ReadWrite}, offset, size) &&
      !(fps >= 0 && fps <= 1e6))
    return GenTL::GC_ERR_INVALID_VALUE;
  const std::uint32_t trigger = Get<std::uint32_t>(after, KDSIM_REG_TRIGGER_MODE);
  if (trigger > 1) return GenTL::GC_ERR_INVALID_VALUE;

  if (GenTL::GC_ERROR rc = SetCameraGeometry(d, Get<std::uint32_t>(after, KDSIM_REG_WIDTH),
                                             Get<std::uint32_t>(after, KDSIM_REG_HEIGHT),
                                             Get<std::uint32_t>(after, KDSIM_REG_PIXEL_FORMAT));
      rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  d.texts[GenTL::DEVICE_INFO_USER_DEFINED_NAME] = GetText(after, KDSIM_REG_DEVICE_USER_NAME);
  SetCameraFrameRate(d, fps);
  if ((trigger != 0) != d.camera.triggerMode) SetCameraTriggerMode(d, trigger != 0);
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
  map.AddExternalMemory(KDSIM_REMOTE_SCRATCH_BASE, &device.remoteScratch);
}

}  // namespace kdsim
