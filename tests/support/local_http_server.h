#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for the tests of the web fetches: it answers GET requests
// from a table of documents (404 for others), one connection at a time, on its own thread, until
// it is destroyed. A document marked `stall` is never answered (the connection stays open), for
// the time-out cases.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace strovia::test {

class LocalHttpServer {
 public:
  struct Document {
    std::string body;
    int status = 200;
    bool stall = false;
  };

  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  void serve(const std::string& path, Document document);
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path) const;
  // The paths requested so far, in order.
  std::vector<std::string> requests() const;

 private:
  void run();
  void answer(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Document> documents_;
  std::vector<std::string> requests_;
  std::vector<int> stalled_;
  std::thread thread_;
};

}  // namespace strovia::test
