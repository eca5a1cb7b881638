/*
 * Holds an error's text and an optional message in strings of its own; what() falls back to the
 * standard library's wording when the message is empty.
 */
#include "KdGenericDeviceAccess/TransportException.h"

namespace KdGenericDeviceAccess {

CTransportException::CTransportException(std::string text) : text_(std::move(text)) {}

CTransportException::CTransportException(std::string text, std::string message)
    : text_(std::move(text)), message_(std::move(message)) {}

const std::string& CTransportException::Text() const noexcept {
  return text_;
}

const char* CTransportException::what() const noexcept {
  return message_.empty() ? std::exception::what() : message_.c_str();
}

}  // namespace KdGenericDeviceAccess
