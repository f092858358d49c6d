#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of the game's web requests: each path
// answers with a canned status and body, optionally after a delay. Hostile answers too:
// raw bytes instead of a formed reply, one byte at a time, or a reset connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class HttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string extraHeaders;
    int delayMs = 0;
    // When set, sent as it is in place of the formed status line, headers and body.
    std::optional<std::string> raw{};
    int dripMs = 0;      // > 0: one byte of the answer, then this pause, until all is sent
    bool reset = false;  // ends the connection with a TCP reset instead of the answer
  };

  explicit HttpServer(std::map<std::string, Reply> routes) : routes_(std::move(routes)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HttpServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    for (auto& t : handlers_) t.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int hits() const { return hits_; }

 private:
  void Serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      handlers_.emplace_back([this, c] { Handle(c); });
    }
  }
  void Handle(int c) {
    char buf[4096];
    ssize_t n = ::recv(c, buf, sizeof buf - 1, 0);
    std::string req(buf, n > 0 ? n : 0);
    ++hits_;
    std::string path = "/";
    if (auto sp = req.find(' '); sp != std::string::npos) path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
    Reply r{404, "not found", "", 0};
    if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
    // A slow reply, cut short when the server closes.
    for (int waited = 0; waited < r.delayMs && !stop_; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (r.reset) {
      linger hard{1, 0};
      ::setsockopt(c, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      ::close(c);
      return;
    }
    std::string out = r.raw ? *r.raw
                            : "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " +
                                  std::to_string(r.body.size()) + "\r\nConnection: close\r\n" + r.extraHeaders +
                                  "\r\n" + r.body;
    if (r.dripMs > 0) {
      for (size_t i = 0; i < out.size() && !stop_; ++i) {
        if (::send(c, out.data() + i, 1, MSG_NOSIGNAL) != 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(r.dripMs));
      }
    } else {
      ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
    }
    ::close(c);
  }

  std::map<std::string, Reply> routes_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> hits_{0};
  std::thread thread_;
  std::vector<std::thread> handlers_;  // touched by the accept thread only
};

}  // namespace testing_support
