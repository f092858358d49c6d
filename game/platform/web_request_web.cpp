// The web door: the browser's fetch, with the native door's limits: http and https
// only, the time limit (an AbortController), and the reply cap counted while the body
// streams in, so a long reply is cut off rather than held. The transfer runs in the
// browser; each frame's poll collects the finished ones on the game's thread.
//
// A page may only read replies its origin is allowed to (CORS): a service the game asks
// must send Access-Control-Allow-Origin, or the request fails as refused.

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/device/device.hpp"
#include "game/platform/web_request.hpp"

namespace game {

namespace {

// Starts a fetch and returns its number. Its outcome waits in Module.ricoFetch.runs.
EM_JS(int, RicoFetchStart, (const char* url, double timeoutMs, double maxBytes), {
  var all = Module.ricoFetch || (Module.ricoFetch = {next: 1, runs: {}});
  var id = all.next++;
  var run = {done: false, status: 0, error: "", body: null, ctrl: new AbortController()};
  all.runs[id] = run;
  var end = function(status, error, body) {
    if (run.done) return;
    clearTimeout(run.timer);
    run.done = true;
    run.status = status;
    run.error = error;
    run.body = body;
  };
  run.timer = setTimeout(function() {
    end(0, "timed out after " + timeoutMs + " ms", null);
    run.ctrl.abort();
  }, timeoutMs);
  fetch(UTF8ToString(url), {signal: run.ctrl.signal, redirect: "follow", credentials: "omit", cache: "no-store"})
    .then(function(reply) {
      var status = reply.status;
      var parts = [];
      var total = 0;
      var finish = function() {
        var body = new Uint8Array(total);
        var at = 0;
        for (var i = 0; i < parts.length; i++) { body.set(parts[i], at); at += parts[i].length; }
        end(status, status >= 200 && status < 300 ? "" : "HTTP status " + status, body);
      };
      var take = function(chunk) {
        total += chunk.length;
        if (total > maxBytes) {
          end(status, "the reply is longer than " + maxBytes + " bytes", null);
          run.ctrl.abort();
          return false;
        }
        parts.push(chunk);
        return true;
      };
      if (!reply.body) {
        return reply.arrayBuffer().then(function(b) { if (take(new Uint8Array(b))) finish(); });
      }
      var reader = reply.body.getReader();
      var pump = function() {
        return reader.read().then(function(step) {
          if (run.done) return;
          if (step.done) { finish(); return; }
          if (take(step.value)) return pump();
        });
      };
      return pump();
    })
    .catch(function(e) { end(0, "the browser refused or lost the request (" + (e && e.message || e) + ")", null); });
  return id;
});

// 1 when the fetch has ended; its status then, its reason (malloc'd, or 0 when none),
// its body (malloc'd, size in *size).
EM_JS(int, RicoFetchDone, (int id), { return Module.ricoFetch.runs[id].done ? 1 : 0; });
EM_JS(int, RicoFetchStatus, (int id), { return Module.ricoFetch.runs[id].status; });
EM_JS(char*, RicoFetchError, (int id), {
  var e = Module.ricoFetch.runs[id].error;
  if (!e) return 0;
  var size = lengthBytesUTF8(e) + 1;
  var p = _malloc(size);
  stringToUTF8(e, p, size);
  return p;
});
EM_JS(char*, RicoFetchBody, (int id, int* size), {
  var b = Module.ricoFetch.runs[id].body;
  HEAP32[size >> 2] = b ? b.length : 0;
  if (!b || b.length == 0) return 0;
  var p = _malloc(b.length);
  HEAPU8.set(b, p);
  return p;
});
// Forgets a fetch, stopping it first if it still runs.
EM_JS(void, RicoFetchForget, (int id), {
  var run = Module.ricoFetch.runs[id];
  if (!run) return;
  if (!run.done) { clearTimeout(run.timer); run.ctrl.abort(); }
  delete Module.ricoFetch.runs[id];
});

struct Running {
  int id;
  std::shared_ptr<WebRequest> request;
};

}  // namespace

// Owns the fetches of the running engine and collects the finished ones once per frame.
class WebRequests : public engine::System {
 public:
  ~WebRequests() override {
    for (auto& r : running_) {
      RicoFetchForget(r.id);
      if (!r.request->done()) r.request->Finish(0, "the game is closing");
    }
  }

  void Start(const std::shared_ptr<WebRequest>& r, double timeoutSeconds) {
    // The browser would also fetch data:, blob: and relative addresses; the door is the
    // same as the native one, so those are refused here.
    if (!engine::Device::IsWebAddress(r->url_)) {
      r->Finish(0, "only http and https addresses are fetched");
      return;
    }
    const int id = RicoFetchStart(r->url_.c_str(), std::max(0.001, timeoutSeconds) * 1000,
                                  static_cast<double>(WebRequest::kMaxReplyBytes));
    running_.push_back({id, r});
  }

  void FrameBegin() override { Poll(); }

  void Poll() {
    for (auto& r : running_) {
      if (!RicoFetchDone(r.id)) continue;
      const long status = RicoFetchStatus(r.id);
      std::string error;
      if (char* e = RicoFetchError(r.id)) {
        error = e;
        std::free(e);
      }
      int size = 0;
      if (char* body = RicoFetchBody(r.id, &size)) {
        r.request->text_.assign(body, static_cast<size_t>(size));
        std::free(body);
      }
      RicoFetchForget(r.id);
      r.request->Finish(status, error);
    }
    std::erase_if(running_, [](const Running& r) { return r.request->done(); });
  }

 private:
  std::vector<Running> running_;
};

RICO_SERVICE(WebRequests)

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, double timeoutSeconds) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->url_ = url;
  engine::Runtime::Current().GetSystem<WebRequests>().Start(r, timeoutSeconds);
  return r;
}

}  // namespace game
