// The language server: JSON-RPC messages framed by Content-Length headers,
// answered by the engine's language service (TzymCodeInsight); the server
// only translates between the protocol's JSON and the service.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <zym/zym.h>

namespace zym::lsp {

// One framed message from `in`; none at the end of the input.
std::optional<nlohmann::json> ReadMessage(std::istream& in);
void WriteMessage(std::ostream& out, const nlohmann::json& message);

// The path a file URI names ("file:///a%20b/c.pas" -> "/a b/c.pas"); empty
// for another scheme.
std::string PathOfUri(const std::string& uri);
// The file URI of an absolute path, escaped as the protocol's clients do.
std::string UriOfPath(const std::string& path);

class TLanguageServer {
 public:
  // A compile that takes longer (a pathological script) ends with a
  // message, so that the requests behind it are answered; --timeout sets
  // another.
  static constexpr int32_t kCompileTimeoutMs = 10000;

  explicit TLanguageServer(std::ostream& out);
  // Handles one message; false once the client asked to exit.
  bool Handle(const nlohmann::json& message);
  // The exit code the process ends with (0 after a shutdown request).
  int ExitCode() const noexcept { return shutdown_ ? 0 : 1; }
  // The service, for a reader thread that cancels a compile a newer
  // change makes stale.
  TzymCodeInsight& Insight() noexcept { return insight_; }

  // Takes the document's new text, compiles it and publishes its messages,
  // then does so for the open documents that read it; false (and nothing
  // published) when the compile was cancelled or its text is stale.
  bool Update(const std::string& uri, std::string text);
  // The answer to a request the client cancelled before it was handled.
  void ReplyCancelled(const nlohmann::json& id);
  // Asked after a compile whether a newer text of the document is waiting.
  void SetStale(std::function<bool(const std::string& uri)> stale) { stale_ = std::move(stale); }
  // Folders searched for units and include files after the script's own
  // (absolute paths, as given with -I).
  void AddSearchFolder(std::string path) { searchFolders_.push_back(std::move(path)); }

 private:
  void Reply(const nlohmann::json& id, nlohmann::json result);
  void ReplyError(const nlohmann::json& id, int code, const std::string& text);
  void Notify(const std::string& method, nlohmann::json params);
  // Compiles the open document's text and publishes its messages.
  bool Publish(const std::string& uri);
  // The source of a unit or include file a document names: from the
  // script's folder, else the search folders in order; in each an open
  // document, else the file.
  std::optional<TInsightSource> Read(const TInsightRequest& request) const;
  std::optional<TInsightSource> ReadIn(const std::string& folderUri, std::string file) const;

  nlohmann::json Definition(const nlohmann::json& params);
  nlohmann::json Hover(const nlohmann::json& params);
  nlohmann::json References(const nlohmann::json& params);
  nlohmann::json DocumentSymbols(const nlohmann::json& params);
  // Edits per document; a refused rename is an error answer with the reason.
  nlohmann::json Rename(const nlohmann::json& id, const nlohmann::json& params);
  // The name a rename at the cursor would change, or the reason it would
  // be refused (as an error answer).
  nlohmann::json PrepareRename(const nlohmann::json& id, const nlohmann::json& params);
  nlohmann::json Completion(const nlohmann::json& params);
  nlohmann::json SignatureHelp(const nlohmann::json& params);

  std::ostream& out_;
  TzymCodeInsight insight_;
  // The texts of the open documents, as the client last sent them.
  std::map<std::string, std::string> texts_;
  std::vector<std::string> searchFolders_;
  std::function<bool(const std::string&)> stale_;
  bool shutdown_ = false;
};

}  // namespace zym::lsp
