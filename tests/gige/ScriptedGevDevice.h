// A small GigE Vision device of the tests' own on one loopback address: it answers DISCOVERY,
// READREG and WRITEREG from a register map (every other register reads 0), READMEM with
// zeros and ACTION_CMD, keeping the last action, and sends events to whatever message channel
// the host set up. No stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "net/UdpSocket.h"
#include "protocol/GvcpMessages.h"

namespace kdgige::test {

class ScriptedGevDevice {
 public:
  ScriptedGevDevice(std::uint32_t address, std::string serial,
                    std::map<std::uint32_t, std::uint32_t> registers);
  ~ScriptedGevDevice();

  std::optional<protocol::ActionCommand> LastAction();
  std::uint32_t Register(std::uint32_t address);
  // EVENTDATA_CMD to the message channel the host configured; false when it has none.
  bool SendEvent(std::uint16_t eventId, const std::vector<std::uint8_t>& data);

 private:
  void Serve();

  std::uint32_t address_;
  std::string serial_;
  UdpSocket socket_;
  UdpSocket messages_;
  std::mutex mutex_;
  std::map<std::uint32_t, std::uint32_t> registers_;
  std::optional<protocol::ActionCommand> lastAction_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kdgige::test
