// kdga view: the camera in a browser.
#include "ViewCommand.h"

#include <arpa/inet.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include <KdGenericDeviceAccess/Camera.h>

#include "Access.h"
#include "ProducerDiscovery.h"
#include "ToolError.h"
#include "Viewer.h"
#include "WebServer.h"

namespace kda = KdGenericDeviceAccess;

namespace kdga {
namespace {

// A signal handler may do very little; storing to a lock-free atomic is allowed, so the handler
// does only that.
std::atomic<bool> stopRequested{false};

extern "C" void OnStopSignal(int) {
  stopRequested = true;
}

// Ctrl-C (and a plain kill) end the serving loop, which then closes everything in order.
class StopSignals {
 public:
  StopSignals() {
    // Reset before the handlers are installed, so that a signal arriving right after is not wiped
    // out.
    stopRequested = false;
    struct sigaction action {};
    // No SA_RESTART among the flags, so a signal can interrupt a blocking system call instead of
    // having it resumed.
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

// inet_pton resolves no names, so even "localhost" is refused.
void CheckBindAddress(const std::string& address) {
  unsigned char bytes[16];
  if (inet_pton(AF_INET, address.c_str(), bytes) != 1 &&
      inet_pton(AF_INET6, address.c_str(), bytes) != 1) {
    throw ToolError("--bind takes an IP address, not '" + address + "'", kExitUsage);
  }
}

}  // namespace

// The bind address is checked before the camera is touched. The order of the locals matters: the
// viewer is given the camera and the server, so it is declared after them and destroyed first. The
// camera goes last, after the earlier signal handlers are back.
int RunView(const CommonOptions& common, const ViewOptions& options) {
  CheckBindAddress(options.bind);
  kda::CameraOptions cameraOptions;
  cameraOptions.producer = ChooseProducer(common.producer, SearchProducers()).path;
  cameraOptions.device = common.device;
  std::unique_ptr<kda::CCamera> camera = kda::CCamera::Open(cameraOptions);
  if (!camera) {
    throw ToolError("cannot open the camera on '" + *cameraOptions.producer + "'" + kLogHint);
  }
  // Installed only once the camera is open; until then Ctrl-C acts as it did before.
  StopSignals signals;
  view::WebServer server(options.bind, options.port, view::NewToken());
  view::Viewer viewer(*camera, server, {options.readOnly, options.buffers, common.log});
  // The closing endl flushes, so the address is visible before Run starts serving.
  std::cout << "kdga view: " << camera->Description().id << " on " << *cameraOptions.producer
            << (options.readOnly ? " (read-only)" : "") << "\n"
            << "open " << server.Url() << "\n"
            << "Ctrl-C stops." << std::endl;
  viewer.Run(stopRequested);
  std::cout << "kdga view: stopped" << std::endl;
  return kExitOk;
}

}  // namespace kdga
