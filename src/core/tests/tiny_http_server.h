// A one-thread HTTP server on 127.0.0.1 for tests: fixed replies by path,
// one request per connection.
#ifndef CORE_TESTS_TINY_HTTP_SERVER_H
#define CORE_TESTS_TINY_HTTP_SERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class TinyHttpServer {
 public:
  // With an empty location no Location header is sent; every status goes out with the same reason
  // phrase X.
  struct Reply {
    int status = 200;
    std::string body;
    std::string location;  // a redirect's target
  };

  TinyHttpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 in address lets bind pick a free port, which getsockname reads back; if any step
    // fails, port_ stays 0 and no serving thread is started.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~TinyHttpServer() {
    // The flag must be set before shutdown: shutdown makes the blocked accept4 fail, and Serve
    // then sees stopping_ and leaves its loop instead of retrying.
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }

  void Set(const std::string& path, const Reply& reply) {
    // Replies may change while the server thread answers, so replies_ is only touched under lock_.
    std::lock_guard<std::mutex> hold(lock_);
    replies_[path] = reply;
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Counts every accepted connection, even one whose request was empty or cut short.
  int requests() const { return requests_; }

  // Nothing may go through a proxy: the only peer is the local server.
  static void BypassProxies() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      unsetenv(name);
    // With no_proxy set to *, libraries that honour it reach every host directly.
    setenv("no_proxy", "*", 1);
  }

  // A port on 127.0.0.1 where nothing listens.
  static int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Binding to port 0 takes a free port; closing the socket right after leaves nothing listening
    // there.
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
  }

 private:
  void Serve() {
    while (!stopping_) {
      int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (stopping_) break;
        continue;
      }
      std::string request;
      char buffer[4096];
      // Reads until the blank line ending the headers, the peer closing, or 64 KiB; a request body
      // is not read.
      while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
        if (request[0] == '\x16') break;  // a TLS hello: answer in plain text at once
      }
      ++requests_;
      std::string path;
      size_t start = request.find(' ');
      // The path is the text between the first two spaces: "GET /a HTTP/1.1" has start 3 and a
      // second space at 6, giving length 2 and "/a"; with no second space, find returns npos and
      // substr takes the rest.
      if (start != std::string::npos) path = request.substr(start + 1, request.find(' ', start + 1) - start - 1);
      Reply reply;
      {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = replies_.find(path);
        if (found != replies_.end()) reply = found->second;
        else reply.status = 404, reply.body = "<html><body>Not Found</body></html>";
      }
      std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                           std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
      if (!reply.location.empty()) answer += "Location: " + reply.location + "\r\n";
      answer += "\r\n" + reply.body;
      // send may write only part of the answer, so the loop resumes at sent; MSG_NOSIGNAL keeps a
      // closed client from raising SIGPIPE.
      for (size_t sent = 0; sent < answer.size();) {
        ssize_t put = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) break;
        sent += static_cast<size_t>(put);
      }
      close(client);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  // Both are read by the test thread and written by the server thread, hence atomic.
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::mutex lock_;
  std::map<std::string, Reply> replies_;
  std::thread thread_;
};

#endif
