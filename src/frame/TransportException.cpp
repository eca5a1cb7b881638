#include "KdGenericDeviceAccess/TransportException.h"

namespace KdGenericDeviceAccess {

CTransportException::CTransportException(std::string text) : text_(std::move(text)) {}

const std::string& CTransportException::Text() const noexcept {
  return text_;
}

}  // namespace KdGenericDeviceAccess
