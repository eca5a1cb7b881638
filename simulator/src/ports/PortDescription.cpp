#include "ports/PortDescription.h"

namespace kdsim {

std::string DescriptionUrl(const Module&) {
  return "local:KdSimEmpty.xml;0;0";
}

}  // namespace kdsim
