// What one run of the device serves and which faults it plays, fixed at Start.
#pragma once

#include <cstdint>
#include <string>

namespace kdgige::device {

// Fractions are per packet (stream) in [0, 1]; decisions come from one generator seeded by
// `seed`, so a run is repeatable.
struct FaultOptions {
  double drop = 0;              // a packet never sent
  double duplicate = 0;         // a packet sent twice in a row
  double reorder = 0;           // a packet swapped with the one after it
  double truncate = 0;          // a data packet cut to half its data
  double oversize = 0;          // a data packet 64 bytes longer than the packet size
  double wrongBlockId = 0;      // a packet carrying another frame's block ID
  double lieLeader = 0;         // a leader announcing twice the width and height
  unsigned controlDelayMs = 0;  // every acknowledgement sent this late
  bool silentControl = false;   // no answer to anything but discovery
  std::uint32_t seed = 1;
};

struct DeviceOptions {
  std::string address = "127.0.0.1";  // IPv4 the control channel binds to
  std::uint16_t port = 3956;
  // The subnet broadcast listened to for discovery beside 255.255.255.255; empty:
  // 127.255.255.255 for a loopback address, none otherwise; "none": no broadcast at all.
  std::string broadcast;
  std::uint64_t mac = 0x024B44000001;  // locally administered
  std::string manufacturer = "KdGev";
  std::string model = "KdGevDevice";
  std::string version = "1.0";
  std::string serial = "KDGEV0001";
  std::string userName;
  std::uint32_t width = 640;
  std::uint32_t height = 480;
  std::uint32_t pixelFormat = 0x01080001;  // Mono8
  std::uint32_t maxWidth = 4096;
  std::uint32_t maxHeight = 4096;
  double frameRate = 30;            // free-running frames per second; 0: back to back
  std::uint32_t packetSize = 1500;  // SCPS at start: IP and UDP headers included
  bool extendedIds = false;         // GVCP configuration's extended-ID bit at start
  std::uint64_t firstBlockId = 1;   // the first frame's block ID (then +1; 16-bit skips 0)
  std::uint32_t heartbeatTimeoutMs = 3000;
  bool zippedDescription = false;  // the first URL names the zipped description
  unsigned slowWriteMs = 0;        // every write of a feature register takes this long
  FaultOptions faults;
};

}  // namespace kdgige::device
