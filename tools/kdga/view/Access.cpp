/*
 * Judges a request by its token, Host and Origin in separate checks that share no state. The Host
 * check splits the header into a name and a port, then tests each part in a helper. The Origin
 * check takes Host as given, so its answer carries weight only once Host itself has passed.
 */
#include "Access.h"

#include <arpa/inet.h>
#include <sys/random.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Text.h"
#include "ToolError.h"

namespace kdga::view {
namespace {

bool IsAddressLiteral(const std::string& name, bool bracketed) {
  unsigned char address[16];
  if (bracketed) return inet_pton(AF_INET6, name.c_str(), address) == 1;
  return inet_pton(AF_INET, name.c_str(), address) == 1;
}

bool PortMatches(const std::string& text, int port) {
  // A Host without a port stands for HTTP's default, 80.
  if (text.empty()) return port == 80;
  // With five digits at most, stoi stays within int and cannot throw.
  if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoi(text) == port;
}

}  // namespace

std::string NewToken() {
  std::uint8_t bytes[24];
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked for, so the loop fetches the rest. The 24 bytes
  // become 48 hex digits.
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got <= 0) throw ToolError("cannot create the access token: no random numbers");
    filled += static_cast<std::size_t>(got);
  }
  std::string token;
  char hex[3];
  for (std::uint8_t byte : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", byte);
    token += hex;
  }
  return token;
}

bool TokenMatches(const std::string& token, const std::string& given) {
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  for (std::size_t k = 0; k < token.size(); ++k) {
    // Gathering the differences lets the loop run to the end wherever the first mismatch lies.
    difference |= static_cast<unsigned char>(token[k] ^ given[k]);
  }
  return difference == 0;
}

bool HostAllowed(const char* host, int port) {
  if (!host || std::strlen(host) > 300) return false;
  const std::string text = host;
  std::string name;
  std::string portText;
  // "[::1]:8080" gives the name "::1" and the port "8080"; a bare "::1" is cut at its first colon
  // and fails on the port.
  bool bracketed = !text.empty() && text.front() == '[';
  if (bracketed) {
    const std::size_t close = text.find(']');
    if (close == std::string::npos) return false;
    name = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    portText = rest.empty() ? "" : rest.substr(1);
  } else {
    const std::size_t colon = text.find(':');
    name = text.substr(0, colon);
    portText = colon == std::string::npos ? "" : text.substr(colon + 1);
    if (colon != std::string::npos && portText.empty()) return false;
  }
  if (!PortMatches(portText, port)) return false;
  return (!bracketed && ToLower(name) == "localhost") || IsAddressLiteral(name, bracketed);
}

bool OriginAllowed(const char* origin, const char* host, bool required) {
  if (!origin) return !required;
  if (!host) return false;
  return ToLower(origin) == "http://" + ToLower(host);
}

}  // namespace kdga::view
