#include "core/Modules.h"

#include <algorithm>

#include "core/State.h"
#include "engine/Engine.h"
#include "ports/ModuleRegisters.h"
#include "ports/RemoteRegisters.h"

namespace kdsim {
namespace {
template <typename T>
void Erase(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

Module::Module(Kind k) : kind(k), handle(NewHandle(Sim())) {
  Sim().modules[handle] = this;
}

Module::~Module() {
  State& s = Sim();
  for (const auto& reg : events) {
    reg->ended = true;
    reg->source = nullptr;
    s.events.erase(reg->handle);
  }
  if (!events.empty()) EventWake().notify_all();
  s.modules.erase(handle);
}

System::System() : Module(Kind::System) {
  registers.AddMemory(0, KDSIM_MODULE_SCRATCH_SIZE);
  InstallSystemRegisters(*this);
}

System::~System() {
  interfaces.clear();
}

Interface::Interface(System* p, std::shared_ptr<InterfaceModel> m)
    : Module(Kind::Interface), parent(p), model(std::move(m)) {
  registers.AddMemory(0, KDSIM_MODULE_SCRATCH_SIZE);
  InstallInterfaceRegisters(*this);
}

Interface::~Interface() {
  devices.clear();
}

Device::Device(Interface* p, std::shared_ptr<DeviceModel> m, std::int32_t a)
    : Module(Kind::Device), parent(p), model(std::move(m)), access(a) {
  registers.AddMemory(0, KDSIM_MODULE_SCRATCH_SIZE);
  InstallDeviceRegisters(*this);
  model->openHandles.push_back(this);
  port = std::make_unique<RemotePort>(this);
}

Device::~Device() {
  streams.clear();
  port.reset();
  Erase(model->openHandles, this);
}

RemotePort::RemotePort(Device* d) : Module(Kind::RemotePort), device(d) {
  InstallRemoteRegisters(registers, *d->model);
}

Buffer::Buffer(Stream* s, std::unique_ptr<std::uint8_t[]> mem, std::size_t n, void* user)
    : Module(Kind::Buffer), stream(s), memory(std::move(mem)), size(n), userPointer(user) {}

Stream::Stream(Device* d, std::string i) : Module(Kind::Stream), device(d), id(std::move(i)) {
  registers.AddMemory(0, KDSIM_MODULE_SCRATCH_SIZE);
  InstallStreamRegisters(*this);
  device->model->openStreams.push_back(this);
}

Stream::~Stream() {
  StopEngine(*this);
  input.clear();
  output.clear();
  filling = nullptr;
  announced.clear();
  Erase(device->model->openStreams, this);
}

}  // namespace kdsim
