// The native door: libcurl's multi interface, polled once per frame.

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
      if (easy) curl_easy_cleanup(easy);
      r->Finish(0, "could not start a transfer");
      return;
    }
    NeverWaitForTheResolver(easy);
    // Every option matters: a transfer that lost its http/https-only limit, its timeout
    // or its reply cap is not started at all.
    std::string refused = LimitProtocols(easy);
    auto set = [&](CURLoption option, auto value, const char* name) {
      CURLcode rc = curl_easy_setopt(easy, option, value);
      if (rc != CURLE_OK && refused.empty()) refused = std::string(name) + ": " + curl_easy_strerror(rc);
    };
    set(CURLOPT_URL, r->url_.c_str(), "address");
    set(CURLOPT_FOLLOWLOCATION, 1L, "redirects");
    set(CURLOPT_MAXREDIRS, 5L, "redirect limit");
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0.001, timeoutSeconds) * 1000), "timeout");
    set(CURLOPT_NOSIGNAL, 1L, "no signals");
    set(CURLOPT_USERAGENT, "Ricoshot/" RICOSHOT_VERSION, "user agent");
    set(CURLOPT_WRITEFUNCTION, &WebRequests::Write, "reply reader");
    set(CURLOPT_WRITEDATA, static_cast<void*>(r.get()), "reply reader");
    set(CURLOPT_PRIVATE, static_cast<void*>(r.get()), "request link");
    if (!refused.empty()) {
      curl_easy_cleanup(easy);
      r->Finish(0, "could not set up the transfer (" + refused + ")");
      return;
    }
    if (CURLMcode rc = curl_multi_add_handle(multi_, easy); rc != CURLM_OK) {
      // Never a request that never ends: it fails now, with the reason.
      curl_easy_cleanup(easy);
      r->Finish(0, std::string("could not start the transfer: ") + curl_multi_strerror(rc));
      return;
    }
    r->easy_ = easy;
    running_.push_back(r);
  }

  void FrameBegin() override { Poll(); }

  void Poll() {
    if (running_.empty()) return;
    int still = 0;
    if (CURLMcode rc = curl_multi_perform(multi_, &still); rc != CURLM_OK) {
      // The transfer engine itself broke: every running request ends, failed.
      std::string why = std::string("transfers stopped: ") + curl_multi_strerror(rc);
      for (auto& r : running_) Abort(*r, why);
      running_.clear();
      return;
    }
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
  // Only http and https, for the request and its redirects. The text form is libcurl
  // 7.85 and later; an older library takes the bit mask. Empty when set, else why not.
  static std::string LimitProtocols(CURL* easy) {
    CURLcode a = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    CURLcode b = curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (a == CURLE_OK && b == CURLE_OK) return "";
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    if (a == CURLE_UNKNOWN_OPTION || b == CURLE_UNKNOWN_OPTION) {
      a = curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
      b = curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    if (a == CURLE_OK && b == CURLE_OK) return "";
    return std::string("http/https-only limit: ") + curl_easy_strerror(a != CURLE_OK ? a : b);
  }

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

RICO_SERVICE(WebRequests)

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
