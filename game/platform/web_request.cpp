// What both doors share (web_request_native.cpp: libcurl; web_request_web.cpp: the
// browser's fetch): how a request ends.

#include "game/platform/web_request.hpp"

#include "engine/core/log.hpp"

namespace game {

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

}  // namespace game
