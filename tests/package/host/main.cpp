// Loads the producer named on the command line, prints its ID and interfaces, and every
// line the library logged. Fails when the ID cannot be read.
#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>

#include <iostream>
#include <memory>
#include <string>

namespace kdga = KdGenericDeviceAccess;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: package_host <producer.cti>\n";
    return 2;
  }
  const auto log = std::make_shared<kdga::CLogQueue>();
  kdga::CGlobals::RegisterLogger(log);

  int status = 1;
  {
    kdga::CSystem system(argv[1]);
    if (system.Open()) {
      const std::optional<std::string> id = system.GetID();
      std::cout << "producer ID: " << id.value_or("(none)") << "\n";
      std::cout << "GenTL " << system.GetMajorTLVersion() << "." << system.GetMinorTLVersion()
                << "\n";
      system.UpdateInterfaces(0);
      for (const auto& interface : *system.Interfaces()) {
        std::cout << "interface: " << interface->GetID() << "\n";
      }
      if (id) status = 0;
    }
  }

  std::string line;
  while (log->TryTake(line)) std::cout << "log: " << line << "\n";
  kdga::CGlobals::RegisterLogger(nullptr);
  return status;
}
