/*
 * Runs the test HTTP server. The constructor binds a listening socket to a loopback port the
 * kernel chooses and starts a thread that accepts and answers connections one at a time. The
 * document table and the request log are shared with the test thread under mutex_. stalled_ is
 * used only by the server thread until the destructor has joined it. Destruction sets stop_, which
 * the thread sees within one 50 ms poll.
 */
#include "support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace strovia::test {

LocalHttpServer::LocalHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) throw std::runtime_error("no socket for the test server");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  address.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0) {
    ::close(listener_);
    throw std::runtime_error("the test server cannot listen on 127.0.0.1");
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer() {
  stop_ = true;
  // The join comes before closing the stalled connections and the listener, so the thread never
  // uses a closed descriptor.
  thread_.join();
  for (int connection : stalled_) ::close(connection);
  ::close(listener_);
}

void LocalHttpServer::serve(const std::string& path, Document document) {
  std::lock_guard lock(mutex_);
  documents_[path] = std::move(document);
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalHttpServer::run() {
  while (!stop_) {
    pollfd wait{listener_, POLLIN, 0};
    if (::poll(&wait, 1, 50) <= 0) continue;
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection >= 0) answer(connection);
  }
}

void LocalHttpServer::answer(int connection) {
  // The request line and headers: read until the blank line, at most 16 KiB, within two seconds.
  std::string request;
  char buffer[1024];
  // A round whose poll finds no data still counts, so a silent client is given up after 40 empty
  // polls; a read of 0 (peer closed) ends the loop early.
  for (int rounds = 0; rounds < 40 && request.find("\r\n\r\n") == std::string::npos && request.size() < 16384; ++rounds) {
    pollfd wait{connection, POLLIN, 0};
    if (::poll(&wait, 1, 50) <= 0) continue;
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
  }
  const auto first = request.find(' ');
  const auto second = first == std::string::npos ? std::string::npos : request.find(' ', first + 1);
  // The path is the text between the first two spaces: "GET /a.txt HTTP/1.0" gives "/a.txt". A
  // request without two spaces gives an empty path, which is logged and looked up like any other.
  const std::string path = second == std::string::npos ? "" : request.substr(first + 1, second - first - 1);
  Document document{"not found", 404, false};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(path);
    // The document is copied out under the lock, so the reply is written without holding it.
    if (auto it = documents_.find(path); it != documents_.end()) document = it->second;
  }
  if (document.stall) {
    // The connection is kept open and unanswered until destruction, so the client only runs into
    // its time-out.
    stalled_.push_back(connection);
    return;
  }
  // Content-Length together with closing the connection marks where the body ends.
  const std::string response = "HTTP/1.0 " + std::to_string(document.status) + " X\r\nContent-Length: " +
                               std::to_string(document.body.size()) + "\r\nConnection: close\r\n\r\n" + document.body;
  size_t sent = 0;
  while (sent < response.size()) {
    // MSG_NOSIGNAL stops a client that already hung up from raising SIGPIPE in the test process;
    // the failed send just ends the loop.
    const ssize_t wrote = ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += static_cast<size_t>(wrote);
  }
  ::close(connection);
}

}  // namespace strovia::test
