// A host that knows the library only through its installed package.
//   package_host <producer.cti>   prints the producer's ID and interfaces, grabs one frame from
//                                 its first camera and prints every line the library logged;
//                                 fails when the ID cannot be read or no frame comes
//   package_host --producers      prints the producers the library finds on its own
#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>

#include <iostream>
#include <memory>
#include <string>

namespace kdga = KdGenericDeviceAccess;

namespace {

bool PrintProducer(const std::string& path) {
  kdga::CSystem system(path);
  if (!system.Open()) return false;
  const std::optional<std::string> id = system.GetID();
  std::cout << "producer ID: " << id.value_or("(none)") << "\n";
  std::cout << "GenTL " << system.GetMajorTLVersion() << "." << system.GetMinorTLVersion() << "\n";
  system.UpdateInterfaces(0);
  for (const auto& interface : *system.Interfaces()) {
    std::cout << "interface: " << interface->GetID() << "\n";
  }
  return id.has_value();
}

bool GrabOneFrame(const std::string& path) {
  kdga::CameraOptions options;
  options.producer = path;
  auto camera = kdga::CCamera::Open(options);
  if (!camera || !camera->StartAcquisition(2)) return false;
  kdga::CFrame frame = camera->GetFrame(2000);
  if (!frame) return false;
  std::cout << "frame: " << frame->GetWidth() << " x " << frame->GetHeight() << ", "
            << frame->GetSizeFilled() << " bytes\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: package_host <producer.cti> | --producers\n";
    return 2;
  }
  const std::string argument = argv[1];
  if (argument == "--producers") {
    for (const auto& producer : kdga::CProducerDiscovery::Producers()) {
      std::cout << "producer: " << producer << "\n";
    }
    return 0;
  }

  const auto log = std::make_shared<kdga::CLogQueue>();
  kdga::CGlobals::RegisterLogger(log);
  const bool ok = PrintProducer(argument) && GrabOneFrame(argument);
  std::string line;
  while (log->TryTake(line)) std::cout << "log: " << line << "\n";
  kdga::CGlobals::RegisterLogger(nullptr);
  return ok ? 0 : 1;
}
