#include "net/HostInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace kdgige {
namespace {

std::map<std::string, std::uint64_t> MacAddresses(const ifaddrs* list) {
  std::map<std::string, std::uint64_t> macs;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    std::uint64_t mac = 0;
    for (int i = 0; i < link->sll_halen && i < 6; ++i) mac = (mac << 8) | link->sll_addr[i];
    macs[a->ifa_name] = mac;
  }
  return macs;
}

// Default gateways per interface from the kernel's routing table (hexadecimal, network order).
std::map<std::string, std::uint32_t> Gateways() {
  std::map<std::string, std::uint32_t> gateways;
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // column names
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway;
    if (!(fields >> name >> destination >> gateway)) continue;
    if (destination != "00000000") continue;
    const auto value = static_cast<std::uint32_t>(std::stoul(gateway, nullptr, 16));
    gateways[name] = ntohl(value);
  }
  return gateways;
}

}  // namespace

std::string HostInterface::Id() const {
  return name;
}

std::vector<HostInterface> ListHostInterfaces() {
  std::vector<HostInterface> interfaces;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return interfaces;
  const auto macs = MacAddresses(list);
  const auto gateways = Gateways();
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_UP) == 0 || a->ifa_netmask == nullptr) continue;
    HostInterface i;
    i.name = a->ifa_name;
    i.index = if_nametoindex(a->ifa_name);
    i.address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    i.mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
    i.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    if (const auto m = macs.find(i.name); m != macs.end()) i.mac = m->second;
    if (const auto g = gateways.find(i.name); g != gateways.end()) i.gateway = g->second;
    const bool known = std::any_of(interfaces.begin(), interfaces.end(),
                                   [&](const HostInterface& h) { return h.name == i.name; });
    if (!known) interfaces.push_back(i);
  }
  freeifaddrs(list);
  return interfaces;
}

}  // namespace kdgige
