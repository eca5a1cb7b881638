// The camera's side of the viewer, on the one thread that touches the camera: it answers the
// pages' requests, takes the frames and hands each ready page a picture of the newest, and
// passes on feature changes, device events and the library's log lines.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <KdGenericDeviceAccess/Types.h>

#include "FeaturePanel.h"
#include "FramePictures.h"
#include "PageCommands.h"
#include "WebServer.h"

namespace KdGenericDeviceAccess {
class CCamera;
class CFrame;
class CLogQueue;
}  // namespace KdGenericDeviceAccess

namespace kdga::view {

struct ViewerSettings {
  bool readOnly = false;      // refuse every write, command and settings file
  std::uint32_t buffers = 4;  // acquisition buffers
  bool printLog = false;      // also print the library's lines to standard error
};

class Viewer {
 public:
  Viewer(KdGenericDeviceAccess::CCamera& camera, WebServer& server, ViewerSettings settings);
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // Serves until `stop` is set; stops the acquisition before it returns.
  void Run(const std::atomic<bool>& stop);

 private:
  struct ShownFrame {
    std::uint64_t id = 0;
    bool used = false;
    std::vector<ConvertedPart> parts;
    std::vector<std::string> errors;
  };
  using Clock = std::chrono::steady_clock;

  void Handle(const PageMessage& message);
  void Hello(std::uint64_t client);
  void Start(std::uint64_t client);
  void Stop(std::uint64_t client);
  void Set(std::uint64_t client, const PageCommand& command);
  void Save(std::uint64_t client, const PageCommand& command);
  void Load(std::uint64_t client, const PageCommand& command);
  void Pixel(std::uint64_t client, const PageCommand& command);

  void OnFrame(KdGenericDeviceAccess::CFrame& frame);
  void ConvertParts(KdGenericDeviceAccess::CBuffer& buffer, ShownFrame& shown);
  std::string ChunkMembers(KdGenericDeviceAccess::CBuffer& buffer);
  std::vector<std::shared_ptr<const std::string>> Pictures(const ShownFrame& shown,
                                                           const std::string& frameMembers,
                                                           const DisplaySettings& settings);
  void SendStats();
  void PumpEvents();
  // The library's lines since the last call, passed on to the pages.
  std::vector<std::string> PumpLog();
  void SendChanges(FeaturePanel::Round round, const FeaturePanel* only = nullptr);
  FeaturePanel* Panel(const std::string& module);
  // The outcome of a write: the reason is the library's lines, or `fallback` without any.
  void Reply(std::uint64_t client, const std::string& what, const PageCommand& command, bool ok,
             const std::string& fallback);
  void Send(std::uint64_t client, std::string text);
  void SendToAll(std::string text);

  KdGenericDeviceAccess::CCamera& camera_;
  WebServer& server_;
  ViewerSettings settings_;
  std::shared_ptr<KdGenericDeviceAccess::CLogQueue> log_;
  std::vector<std::unique_ptr<FeaturePanel>> panels_;
  std::shared_ptr<KdGenericDeviceAccess::CEvent> deviceEvents_;
  PictureMaker pictures_;
  std::vector<ShownFrame> shown_;  // the last frames sent, for the values under the cursor
  std::size_t nextShown_ = 0;

  bool acquiring_ = false;
  std::uint64_t frames_ = 0;
  std::uint64_t incomplete_ = 0;
  std::uint64_t sent_ = 0;
  std::uint64_t lastFrameId_ = 0;
  std::uint64_t rateFrames_ = 0;
  Clock::time_point rateStart_ = Clock::now();
  double fps_ = 0;
};

}  // namespace kdga::view
