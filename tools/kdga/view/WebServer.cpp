/*
 * Links browser pages with the camera's thread through civetweb, with one WebSocket per page.
 * Messages arrive on civetweb's threads in OnWebSocketData; Receive settles acknowledgements and
 * display settings itself and queues the rest for NextMessage. The other way, Send and OfferFrame
 * leave their data in a page's Client, whose own thread writes it out, so a slow page does not
 * block the camera. mutex_ guards the page list and the inbox, and a Client's mutex guards its
 * queues; where both are held, mutex_ is taken first.
 */
#include "WebServer.h"

#include <civetweb.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "Access.h"
#include "PageFiles.h"
#include "ToolError.h"

namespace kdga::view {

// One open page: what waits to be sent to it, and the thread that sends it.
struct WebServer::Client {
  std::uint64_t id = 0;
  mg_connection* connection = nullptr;

  // Guards the fields from `closed` to `display`. The id and the connection are set before the
  // sender starts and do not change.
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
  std::deque<std::shared_ptr<const std::string>> texts;
  // Bytes in `texts`. Back to 0 as soon as the sender takes them, even before they are written.
  std::size_t textBytes = 0;
  std::vector<std::shared_ptr<const std::string>> frame;  // the newest, not yet sent
  // Picture batches taken by the sender and not yet acknowledged by the page.
  int inFlight = 0;
  DisplaySettings display;
  std::thread sender;

  // The connection's lock keeps this message apart from anything another thread writes to it. A
  // result of 0 or less means that the connection is closed or the write failed.
  bool Write(int opcode, const std::string& message) {
    mg_lock_connection(connection);
    const int written = mg_websocket_write(connection, opcode, message.data(), message.size());
    mg_unlock_connection(connection);
    return written > 0;
  }

  // The queues are swapped out under the lock and written without it, so Send and OfferFrame do
  // not wait for a slow network. Texts go before pictures, and after a failed write the rest is
  // skipped.
  void SendLoop() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
      changed.wait(lock, [&] { return closed || !texts.empty() || !frame.empty(); });
      if (closed) return;
      std::deque<std::shared_ptr<const std::string>> sending;
      sending.swap(texts);
      textBytes = 0;
      std::vector<std::shared_ptr<const std::string>> parts;
      parts.swap(frame);
      // Counted before the writing, so that a quick acknowledgement finds it. A batch of three
      // parts adds 1, and one "ack" takes it off again.
      if (!parts.empty()) ++inFlight;
      lock.unlock();
      bool ok = true;
      for (const auto& text : sending) ok = ok && Write(MG_WEBSOCKET_OPCODE_TEXT, *text);
      for (const auto& part : parts) ok = ok && Write(MG_WEBSOCKET_OPCODE_BINARY, *part);
      lock.lock();
      // A page that is gone costs nothing more: nothing is queued for it from now on.
      if (!ok) closed = true;
    }
  }

  void Close() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      closed = true;
    }
    changed.notify_all();
    // Joining with the mutex held would deadlock, since the sender needs it to see `closed`.
    if (sender.joinable()) sender.join();
  }
};

namespace {

// Text waiting for one page, at most; a page that reads nothing for that long is dropped.
constexpr std::size_t kMaxPendingTextBytes = 16u * 1024 * 1024;
// Requests waiting for the camera's thread, at most.
constexpr std::size_t kMaxInboxBytes = 8u * 1024 * 1024;

std::string ListeningAddress(const std::string& bind, int port) {
  const std::string host = bind.find(':') != std::string::npos ? "[" + bind + "]" : bind;
  return host + ":" + std::to_string(port);
}

int Refuse(mg_connection* connection, int status, const char* reason) {
  mg_send_http_error(connection, status, "%s\n", reason);
  return status;
}

std::string QueryToken(const mg_request_info& request) {
  if (!request.query_string) return {};
  char token[128];
  // A token that is absent, or too long for the array with its terminator, gives a negative length
  // and counts as no token.
  const int length = mg_get_var(request.query_string, std::strlen(request.query_string), "token",
                                token, sizeof token);
  return length > 0 ? std::string(token, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

WebServer::WebServer(const std::string& bind, int port, std::string token)
    : bind_(bind), token_(std::move(token)) {
  mg_init_library(MG_FEATURES_WEBSOCKET);
  const std::string listening = ListeningAddress(bind, port);
  // No document root: nothing on disk is ever served, whatever the page asks for.
  const char* options[] = {"listening_ports",
                           listening.c_str(),
                           "num_threads",
                           "16",
                           "request_timeout_ms",
                           "10000",
                           "websocket_timeout_ms",
                           "3600000",
                           "enable_keep_alive",
                           "yes",
                           nullptr};
  mg_callbacks callbacks{};
  // civetweb's own complaints (a port in use) reach the user through the error below.
  callbacks.log_message = [](const mg_connection*, const char*) { return 1; };
  context_ = mg_start(&callbacks, this, options);
  if (!context_) {
    // The destructor does not run when a constructor throws, so the library is released here.
    mg_exit_library();
    throw ToolError("cannot listen on " + listening + " (is the port in use?)");
  }
  mg_server_port ports[4];
  const int count = mg_get_server_ports(context_, 4, ports);
  // With port 0 the system chooses, so the real port is read back; Url and Admitted depend on it.
  port_ = count > 0 ? ports[0].port : port;
  mg_set_request_handler(context_, "/", &WebServer::OnRequest, this);
  mg_set_websocket_handler(context_, "/ws", &WebServer::OnWebSocketConnect,
                           &WebServer::OnWebSocketReady, &WebServer::OnWebSocketData,
                           &WebServer::OnWebSocketClose, this);
}

WebServer::~WebServer() {
  // Closes every connection; each close joins its page's sender.
  mg_stop(context_);
  mg_exit_library();
}

// A wildcard address is good for listening but not for opening, so the loopback address of the
// same family replaces it: bound to "::" on port 7880, the page is at [::1]:7880.
std::string WebServer::Url() const {
  std::string host = bind_;
  if (host == "0.0.0.0") host = "127.0.0.1";
  if (host == "::") host = "::1";
  return "http://" + ListeningAddress(host, port_) + "/?token=" + token_;
}

bool WebServer::Admitted(const mg_connection* connection, bool webSocket) const {
  const mg_request_info* request = mg_get_request_info(connection);
  if (!request) return false;
  const char* host = mg_get_header(connection, "Host");
  return TokenMatches(token_, QueryToken(*request)) && HostAllowed(host, port_) &&
         OriginAllowed(mg_get_header(connection, "Origin"), host, webSocket);
}

int WebServer::OnRequest(mg_connection* connection, void* self) {
  auto& server = *static_cast<WebServer*>(self);
  const mg_request_info* request = mg_get_request_info(connection);
  // Comes before the tests of method and path, so a request that is not admitted does not learn
  // which files exist.
  if (!server.Admitted(connection, false)) return Refuse(connection, 403, "Forbidden");
  const bool head = std::strcmp(request->request_method, "HEAD") == 0;
  if (!head && std::strcmp(request->request_method, "GET") != 0) {
    return Refuse(connection, 405, "Method Not Allowed");
  }
  const PageFile* file = FindPageFile(request->local_uri ? request->local_uri : "");
  if (!file) return Refuse(connection, 404, "Not Found");
  // The page's own requests carry the token it was opened with.
  std::string body(reinterpret_cast<const char*>(file->data), file->size);
  // Done before the headers are written, because Content-Length must count the final text: a token
  // of 32 characters adds 25 bytes for each placeholder.
  for (std::size_t at = body.find("%TOKEN%"); at != std::string::npos; at = body.find("%TOKEN%"))
    body.replace(at, 7, server.token_);
  mg_printf(connection,
            "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %zu\r\n"
            "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
            "X-Frame-Options: DENY\r\nReferrer-Policy: no-referrer\r\n"
            "Content-Security-Policy: default-src 'self'; img-src 'self' blob: data:; "
            "connect-src 'self'; frame-ancestors 'none'\r\n\r\n",
            file->type, body.size());
  if (!head) mg_write(connection, body.data(), body.size());
  return 200;
}

int WebServer::OnWebSocketConnect(const mg_connection* connection, void* self) {
  auto& server = *static_cast<WebServer*>(self);
  // civetweb goes on with the handshake on 0 and refuses it on any other value.
  if (!server.Admitted(connection, true)) return 1;
  std::lock_guard<std::mutex> lock(server.mutex_);
  return server.clients_.size() < kMaxPages ? 0 : 1;
}

void WebServer::OnWebSocketReady(mg_connection* connection, void* self) {
  auto& server = *static_cast<WebServer*>(self);
  auto client = std::make_shared<Client>();
  client->connection = connection;
  {
    std::lock_guard<std::mutex> lock(server.mutex_);
    client->id = server.nextClient_++;
    server.clients_[client->id] = client;
  }
  // civetweb keeps just the raw pointer; clients_ and the copy held by the sender's lambda keep
  // the Client alive.
  mg_set_user_connection_data(connection, client.get());
  client->sender = std::thread([client] { client->SendLoop(); });
}

int WebServer::OnWebSocketData(mg_connection* connection, int bits, char* data, std::size_t size,
                               void* self) {
  auto& server = *static_cast<WebServer*>(self);
  auto* client = static_cast<Client*>(mg_get_user_connection_data(connection));
  // The low four bits are the opcode and the top bit marks the last fragment: 0x81 is a complete
  // text message.
  const int opcode = bits & 0x0F;
  const bool final = (bits & 0x80) != 0;
  if (opcode == MG_WEBSOCKET_OPCODE_PING || opcode == MG_WEBSOCKET_OPCODE_PONG) return 1;
  // Only whole text messages of a bounded size: anything else ends the connection.
  if (!client || opcode != MG_WEBSOCKET_OPCODE_TEXT || !final || size > kMaxMessageBytes) return 0;
  {
    // A page that stopped reading what it is sent is let go.
    std::lock_guard<std::mutex> lock(client->mutex);
    if (client->closed) return 0;
  }
  server.Receive(*client, std::string(data, size));
  return 1;
}

void WebServer::Receive(Client& client, std::string text) {
  // What only concerns the link is handled here, at once.
  if (text == "ack") {
    std::lock_guard<std::mutex> lock(client.mutex);
    // Stops at 0, so surplus acknowledgements do not earn a page extra frames.
    client.inFlight = std::max(0, client.inFlight - 1);
    return;
  }
  if (text.rfind("view\t", 0) == 0) {
    std::string error;
    // Taken here, the settings hold from the next call of ReadyPages without waiting in the inbox.
    // Text that does not parse falls through to the inbox, and Viewer::Handle sends the page the
    // error.
    if (auto command = ParsePageCommand(text, error)) {
      std::lock_guard<std::mutex> lock(client.mutex);
      client.display = command->display;
      return;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Over the limit the message is dropped and the page stays connected.
  if (inboxBytes_ + text.size() > kMaxInboxBytes) return;
  inboxBytes_ += text.size();
  inbox_.push_back({client.id, std::move(text)});
  arrived_.notify_one();
}

void WebServer::OnWebSocketClose(const mg_connection* connection, void* self) {
  auto& server = *static_cast<WebServer*>(self);
  auto* client = static_cast<Client*>(mg_get_user_connection_data(connection));
  if (!client) return;
  std::shared_ptr<Client> owned;
  {
    std::lock_guard<std::mutex> lock(server.mutex_);
    auto found = server.clients_.find(client->id);
    if (found == server.clients_.end()) return;
    // Keeps the Client alive past the erase. Close runs after mutex_ is released, because it waits
    // for the sender and other threads need the lock meanwhile.
    owned = found->second;
    server.clients_.erase(found);
  }
  owned->Close();
}

bool WebServer::NextMessage(PageMessage& message, std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A wait of 0 only looks. On false, `message` is left as it was.
  if (!arrived_.wait_for(lock, wait, [&] { return !inbox_.empty(); })) return false;
  message = std::move(inbox_.front());
  inbox_.pop_front();
  inboxBytes_ -= message.text.size();
  return true;
}

void WebServer::Send(std::uint64_t client, std::shared_ptr<const std::string> text) {
  // Holds the Client alive if its page closes between the two locks.
  std::shared_ptr<Client> target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = clients_.find(client);
    if (found == clients_.end()) return;
    target = found->second;
  }
  {
    std::lock_guard<std::mutex> lock(target->mutex);
    if (target->closed) return;
    target->textBytes += text->size();
    if (target->textBytes > kMaxPendingTextBytes) {
      // A page that takes nothing is not sent more; its connection ends with the next write.
      target->texts.clear();
      target->closed = true;
    } else {
      target->texts.push_back(std::move(text));
    }
  }
  target->changed.notify_all();
}

void WebServer::SendToAll(const std::shared_ptr<const std::string>& text) {
  std::vector<std::uint64_t> ids;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The ids are copied because Send locks mutex_ itself, and a std::mutex cannot be locked twice
    // by one thread. Send skips a page that closed meanwhile.
    for (const auto& [id, client] : clients_) ids.push_back(id);
  }
  for (std::uint64_t id : ids) Send(id, text);
}

bool WebServer::AnyPage() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !clients_.empty();
}

std::vector<ReadyPage> WebServer::ReadyPages() {
  std::vector<ReadyPage> ready;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [id, client] : clients_) {
    std::lock_guard<std::mutex> clientLock(client->mutex);
    // A batch offered but not yet taken counts like one in flight: one unacknowledged and one
    // waiting make 2, and the page is ready only while the sum is below kFramesInFlight.
    const int waiting = client->frame.empty() ? 0 : 1;
    if (!client->closed && client->inFlight + waiting < kFramesInFlight) {
      ready.push_back({id, client->display});
    }
  }
  return ready;
}

void WebServer::OfferFrame(std::uint64_t client,
                           std::vector<std::shared_ptr<const std::string>> parts) {
  std::shared_ptr<Client> target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = clients_.find(client);
    if (found == clients_.end()) return;
    target = found->second;
  }
  {
    std::lock_guard<std::mutex> lock(target->mutex);
    if (target->closed) return;
    // Replaces a batch that the sender has not taken yet, so the page gets the newest and old
    // pictures do not pile up.
    target->frame = std::move(parts);
  }
  target->changed.notify_all();
}

}  // namespace kdga::view
