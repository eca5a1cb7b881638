// The viewer's HTTP and WebSocket server: the page from the binary, and one WebSocket per open
// page. Only the holder of the token reaches either (Access.h). Each page has its own sender
// thread, so that a slow or vanished browser never holds up the camera: the camera's thread
// only leaves messages, and of the pictures only the newest waits to be sent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PageCommands.h"

struct mg_context;
struct mg_connection;

namespace kdga::view {

struct PageMessage {
  std::uint64_t client = 0;
  std::string text;
};

// A page ready for a picture, and how it wants it.
struct ReadyPage {
  std::uint64_t client = 0;
  DisplaySettings display;
};

class WebServer {
 public:
  // Listens on `bind`:`port` (0: a free port); throws ToolError when it cannot.
  WebServer(const std::string& bind, int port, std::string token);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  int Port() const noexcept { return port_; }
  // The address to open, with the token.
  std::string Url() const;

  // The next request of any page, waiting up to `wait`; false when none came.
  bool NextMessage(PageMessage& message, std::chrono::milliseconds wait);
  // A text message to one page, or to all.
  void Send(std::uint64_t client, std::shared_ptr<const std::string> text);
  void SendToAll(const std::shared_ptr<const std::string>& text);
  bool AnyPage();
  // Pages that have drawn what they were sent and want the next frame.
  std::vector<ReadyPage> ReadyPages();
  // The pictures of one frame for one page, replacing any it has not been sent yet.
  void OfferFrame(std::uint64_t client, std::vector<std::shared_ptr<const std::string>> parts);

  struct Client;

 private:
  static int OnRequest(mg_connection* connection, void* self);
  static int OnWebSocketConnect(const mg_connection* connection, void* self);
  static void OnWebSocketReady(mg_connection* connection, void* self);
  static int OnWebSocketData(mg_connection* connection, int bits, char* data, std::size_t size,
                             void* self);
  static void OnWebSocketClose(const mg_connection* connection, void* self);

  bool Admitted(const mg_connection* connection, bool webSocket) const;
  void Receive(Client& client, std::string text);

  std::string bind_;
  std::string token_;
  int port_ = 0;
  mg_context* context_ = nullptr;

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<PageMessage> inbox_;
  std::size_t inboxBytes_ = 0;
  std::map<std::uint64_t, std::shared_ptr<Client>> clients_;
  std::uint64_t nextClient_ = 1;
};

// Frames sent to a page and not yet drawn, at most: enough to keep the link busy, few enough
// that the newest frame is always close behind.
inline constexpr int kFramesInFlight = 2;
// Pages open at once, at most.
inline constexpr std::size_t kMaxPages = 8;

}  // namespace kdga::view
