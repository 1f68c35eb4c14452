#include "server_loop.h"

#include <istream>
#include <thread>

namespace zym::lsp {

using nlohmann::json;

namespace {
// The mark of a queued request that the client cancelled.
constexpr const char* kCancelled = "$cancelled";

// A member that holds a string, or empty: the reading thread must not
// fail on a malformed message (the working thread answers it).
std::string StringMember(const json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

TServerLoop::TServerLoop(std::ostream& out) : server_(out) {
  // A compile whose text is outdated by the time it ends publishes nothing.
  server_.SetStale([this](const std::string& uri) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ChangeQueuedFor(uri);
  });
}

std::string TServerLoop::ChangedDocument(const json& message) {
  const std::string method = StringMember(message, "method");
  if (method != "textDocument/didOpen" && method != "textDocument/didChange" && method != "textDocument/didClose")
    return {};
  auto params = message.find("params");
  if (params == message.end() || !params->is_object()) return {};
  auto document = params->find("textDocument");
  return document == params->end() ? std::string() : StringMember(*document, "uri");
}

bool TServerLoop::ChangeQueuedFor(const std::string& uri) const {
  for (const json& m : queue_)
    if (ChangedDocument(m) == uri) return true;
  return false;
}

int TServerLoop::Run(std::istream& in) {
  // Only the working thread writes: a stream tied to the output (std::cin
  // is, to std::cout) would flush it from this thread while that one writes.
  in.tie(nullptr);
  std::thread worker([this] { Work(); });
  while (auto message = ReadMessage(in)) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (exited_) break;
    const std::string changed = ChangedDocument(*message);
    // The running compile of this document's older text is wasted work.
    if (!changed.empty() && changed == compiling_) server_.Insight().Cancel();
    const std::string method = StringMember(*message, "method");
    if (method == "$/cancelRequest") {
      // A request still waiting is answered as cancelled, not handled.
      const json params = message->is_object() && message->contains("params") ? (*message)["params"] : json();
      if (params.is_object() && params.contains("id"))
        for (json& waiting : queue_)
          if (waiting.is_object() && waiting.contains("method") && waiting.contains("id") &&
              waiting["id"] == params["id"])
            waiting[kCancelled] = true;
      continue;
    }
    const bool exit = method == "exit";
    queue_.push_back(std::move(*message));
    ready_.notify_one();
    if (exit) break;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inputEnded_ = true;
    ready_.notify_one();
  }
  worker.join();
  return exited_ ? server_.ExitCode() : 1;  // the input ended without an exit notification
}

void TServerLoop::Work() {
  for (;;) {
    json message;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty() || inputEnded_; });
      if (queue_.empty()) return;
      message = std::move(queue_.front());
      queue_.pop_front();
      const std::string changed = ChangedDocument(message);
      // Whole-text synchronisation: a newer change of the same document
      // holds all of its text, so this one need not be compiled.
      if (!changed.empty() && StringMember(message, "method") != "textDocument/didClose" && ChangeQueuedFor(changed))
        continue;
      compiling_ = changed;
    }
    if (message.contains(kCancelled)) {
      server_.ReplyCancelled(message["id"]);
      continue;
    }
    const bool goOn = server_.Handle(message);
    std::lock_guard<std::mutex> lock(mutex_);
    compiling_.clear();
    if (!goOn) {
      exited_ = true;
      return;
    }
  }
}

}  // namespace zym::lsp
