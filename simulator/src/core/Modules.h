// The module objects the host opens: each has a producer handle, a port register map and its
// event registrations. Parents own their children, so closing a module closes its subtree;
// constructing registers the handle and destruction unregisters it (and ends its events).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <GenTL/GenTL.h>
#include "KdSimRegisters.h"
#include "core/World.h"
#include "ports/RegisterMap.h"

namespace kdsim {

enum class Kind : std::int32_t {
  System = KDSIM_MODULE_SYSTEM,
  Interface = KDSIM_MODULE_INTERFACE,
  Device = KDSIM_MODULE_DEVICE,
  RemotePort = KDSIM_MODULE_REMOTE_DEVICE,
  Stream = KDSIM_MODULE_STREAM,
  Buffer = KDSIM_MODULE_BUFFER,
};

struct EventRegistration;

struct Module {
  explicit Module(Kind k);
  virtual ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const Kind kind;
  void* const handle;
  RegisterMap registers;
  std::vector<std::shared_ptr<EventRegistration>> events;
};

struct Interface;
struct Device;
struct RemotePort;
struct Stream;
struct Buffer;

struct System : Module {
  static constexpr Kind kKind = Kind::System;
  System();
  ~System() override;
  std::vector<std::string> snapshot;  // interface IDs of the last update
  std::vector<std::unique_ptr<Interface>> interfaces;
};

struct Interface : Module {
  static constexpr Kind kKind = Kind::Interface;
  Interface(System* parent, std::shared_ptr<InterfaceModel> model);
  ~Interface() override;
  System* const parent;
  const std::shared_ptr<InterfaceModel> model;
  std::vector<std::string> snapshot;  // device IDs of the last update
  std::vector<std::unique_ptr<Device>> devices;
};

struct Device : Module {
  static constexpr Kind kKind = Kind::Device;
  Device(Interface* parent, std::shared_ptr<DeviceModel> model, std::int32_t access);
  ~Device() override;
  Interface* const parent;
  const std::shared_ptr<DeviceModel> model;
  const std::int32_t access;  // DEVICE_ACCESS_READONLY / _CONTROL / _EXCLUSIVE
  std::unique_ptr<RemotePort> port;
  std::vector<std::unique_ptr<Stream>> streams;
};

struct RemotePort : Module {
  static constexpr Kind kKind = Kind::RemotePort;
  explicit RemotePort(Device* device);
  Device* const device;
};

// Where a buffer is; exactly one place at a time.
enum class Place { Announced, Input, Filling, Output };

struct FrameInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t pixelFormat = 0;
  std::size_t sizeFilled = 0;
  std::uint64_t frameId = 0;
  std::uint64_t timestamp = 0;
  bool incomplete = false;
  bool newData = false;
  std::uint32_t offsetX = 0;  // region of interest the frame was taken with
  std::uint32_t offsetY = 0;
  FrameParts parts{};  // what the frame was taken with; count 0 for a single-part image
  // The chunks written after the image (none: layout ID 0).
  std::uint64_t chunkLayoutId = 0;
  std::array<GenTL::SINGLE_CHUNK_DATA, KDSIM_CHUNK_COUNT + 1> chunks{};
  std::size_t numChunks = 0;
};

struct Buffer : Module {
  static constexpr Kind kKind = Kind::Buffer;
  Buffer(Stream* stream, std::unique_ptr<std::uint8_t[]> memory, std::size_t size,
         void* userPointer);
  Stream* const stream;
  const std::unique_ptr<std::uint8_t[]> memory;
  const std::size_t size;
  void* const userPointer;
  Place place = Place::Announced;
  FrameInfo frame;
};

struct EngineToken;

struct Stream : Module {
  static constexpr Kind kKind = Kind::Stream;
  Stream(Device* device, std::string id);
  ~Stream() override;
  Device* const device;
  const std::string id;

  std::vector<std::unique_ptr<Buffer>> announced;
  std::deque<Buffer*> input;
  std::deque<Buffer*> output;
  Buffer* filling = nullptr;

  bool grabbing = false;
  std::int32_t startFlags = 0;
  std::int32_t stopFlags = 0;
  std::uint64_t numToAcquire = 0;
  std::uint64_t acquired = 0;  // delivered since the last start
  std::uint64_t delivered = 0;
  std::uint64_t underrun = 0;
  std::uint64_t started = 0;
  std::uint64_t nextFrameId = 1;

  std::shared_ptr<EngineToken> engine;
  std::thread engineThread;
};

}  // namespace kdsim
