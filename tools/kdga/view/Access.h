// Who may reach the viewer: the holder of the token printed at start, through a Host that no
// DNS name can rebind, from the viewer's own page.
#pragma once

#include <string>

namespace kdga::view {

// A fresh random token (hex) from the kernel's generator; throws ToolError when there is none.
std::string NewToken();
// Whether `given` is the token, compared in constant time.
bool TokenMatches(const std::string& token, const std::string& given);
// Whether the Host header names the loopback name "localhost" or an IP address literal, at
// `port`. Any other name could be made to point here by DNS, so it is refused.
bool HostAllowed(const char* host, int port);
// Whether the Origin header is this server as the Host header names it; an absent Origin
// passes only where `required` is false (a browser always sends one on a WebSocket).
bool OriginAllowed(const char* origin, const char* host, bool required);

}  // namespace kdga::view
