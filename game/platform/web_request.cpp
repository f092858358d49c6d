#include "game/platform/web_request.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace game {

namespace {
// Name look-ups run on a thread of libcurl's own (the threaded resolver) or through
// c-ares, never inside curl_multi_perform on the frame's thread.
bool ResolvesBesideTheCaller() {
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  return v && (v->features & CURL_VERSION_ASYNCHDNS) != 0;
}

// A look-up that outlives the time limit (a name server that never answers) is left to
// its thread, which ends by itself, instead of being joined on the frame's thread when
// the transfer times out or is removed, as libcurl otherwise does.
void NeverWaitForTheResolver(CURL* easy) {
#if LIBCURL_VERSION_NUM >= 0x075700  // 7.87.0
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
}
}  // namespace

// Owns the transfers of the running engine and advances them once per frame.
class WebRequests : public engine::System {
 public:
  WebRequests() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    asyncNames_ = ResolvesBesideTheCaller();
  }
  ~WebRequests() override {
    for (auto& r : running_) Abort(*r, "the game is closing");
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
  }

  void Start(const std::shared_ptr<WebRequest>& r, double timeoutSeconds) {
    if (!asyncNames_) {
      // This libcurl looks names up inside the poll: a silent name server would stop the frames.
      r->Finish(0, "this libcurl resolves host names on the calling thread; not asked");
      return;
    }
    CURL* easy = curl_easy_init();
    if (!easy || !multi_) {
      r->Finish(0, "could not start a transfer");
      return;
    }
    NeverWaitForTheResolver(easy);
    curl_easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0.001, timeoutSeconds) * 1000));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Ricoshot/" RICOSHOT_VERSION);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequests::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, r.get());
    r->easy_ = easy;
    curl_multi_add_handle(multi_, easy);
    running_.push_back(r);
  }

  void FrameBegin() override { Poll(); }

  void Poll() {
    if (running_.empty()) return;
    int still = 0;
    curl_multi_perform(multi_, &still);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      WebRequest* r = nullptr;
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
      long status = 0;
      curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &status);
      std::string error;
      if (m->data.result != CURLE_OK) error = curl_easy_strerror(m->data.result);
      else if (status < 200 || status >= 300) error = "HTTP status " + std::to_string(status);
      Release(*r);
      r->Finish(status, error);
    }
    std::erase_if(running_, [](auto& r) { return r->done(); });
  }

 private:
  static size_t Write(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<WebRequest*>(user);
    size_t bytes = size * n;
    if (r->text_.size() + bytes > WebRequest::kMaxReplyBytes) return 0;  // ends the transfer
    r->text_.append(data, bytes);
    return bytes;
  }
  void Release(WebRequest& r) {
    if (!r.easy_) return;
    curl_multi_remove_handle(multi_, static_cast<CURL*>(r.easy_));
    curl_easy_cleanup(static_cast<CURL*>(r.easy_));
    r.easy_ = nullptr;
  }
  void Abort(WebRequest& r, const std::string& why) {
    Release(r);
    if (!r.done_) r.Finish(0, why);
  }

  CURLM* multi_ = nullptr;
  std::vector<std::shared_ptr<WebRequest>> running_;
  bool asyncNames_ = false;
};

void WebRequest::Finish(long status, std::string error) {
  status_ = status;
  error_ = std::move(error);
  if (!error_.empty()) {
    text_.clear();
    engine::LogWarning("request to " + url_ + " failed: " + error_);
  }
  done_ = true;
}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, double timeoutSeconds) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->url_ = url;
  auto& sys = engine::Runtime::Current().GetSystem<WebRequests>();
  sys.Start(r, timeoutSeconds);
  // A refused address fails inside the first poll; poll now so done() is set at once.
  sys.Poll();
  return r;
}

}  // namespace game
