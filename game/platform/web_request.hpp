#pragma once
// An HTTP GET that runs beside the frame without blocking it. The transfer is driven
// from the main loop (one non-blocking poll per frame), so the game's code stays on
// the main thread; a sequence waits for `done()`.
//
//   auto req = WebRequest::Get(url, 5.0);
//   auto finished = [req] { return req->done(); };  // named: see engine::WaitUntil
//   co_await engine::WaitUntil(finished);
//   if (req->ok()) Use(req->text());
//
// Only http and https addresses are fetched (redirects too). A request gives up after
// its time limit; a refused address, a failed transfer or a timeout all end with
// ok() false, an empty text and a reason in error().

#include <memory>
#include <string>

namespace game {

class WebRequest {
 public:
  static std::shared_ptr<WebRequest> Get(const std::string& url, double timeoutSeconds);
  ~WebRequest();

  bool done() const { return done_; }
  bool ok() const { return done_ && error_.empty() && status_ >= 200 && status_ < 300; }
  long status() const { return status_; }
  const std::string& text() const { return text_; }
  const std::string& error() const { return error_; }
  const std::string& url() const { return url_; }

  // Largest reply kept; a longer one fails rather than filling memory.
  static constexpr size_t kMaxReplyBytes = 1 << 20;

 private:
  friend class WebRequests;
  WebRequest() = default;
  void Finish(long status, std::string error);

  std::string url_;
  std::string text_;
  std::string error_;
  long status_ = 0;
  bool done_ = false;
  void* easy_ = nullptr;  // the transfer while it runs
};

}  // namespace game
