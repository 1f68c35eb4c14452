// The server's two threads: the reading thread takes the client's
// messages off the input as they come and never waits for a compile; the
// working thread answers them in order. A change to a document cancels the
// compile of that document's older text, and a change with a newer one
// queued behind it is not compiled at all, so only the newest text's
// diagnostics are published.
#pragma once

#include <condition_variable>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "server.h"

namespace zym::lsp {

class TServerLoop {
 public:
  explicit TServerLoop(std::ostream& out);
  TLanguageServer& Server() noexcept { return server_; }
  // Reads `in` to its end or to an exit notification; answers the exit code.
  int Run(std::istream& in);

 private:
  // The working thread's loop.
  void Work();
  // The document a message changes (didOpen, didChange, didClose), or empty.
  static std::string ChangedDocument(const nlohmann::json& message);
  // Whether a change of `uri` waits in the queue (the lock is held).
  bool ChangeQueuedFor(const std::string& uri) const;

  TLanguageServer server_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<nlohmann::json> queue_;
  bool inputEnded_ = false;
  bool exited_ = false;
  std::string compiling_;  // the document the working thread compiles, if any
};

}  // namespace zym::lsp
