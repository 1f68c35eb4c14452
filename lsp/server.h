// The language server: JSON-RPC messages framed by Content-Length headers,
// each document compiled with the symbol dictionary and the context map
// kept, and the answers read from them.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "zym/exec/program.h"
#include "zym/front/engine.h"

namespace zym::lsp {

// One framed message from `in`; none at the end of the input.
std::optional<nlohmann::json> ReadMessage(std::istream& in);
void WriteMessage(std::ostream& out, const nlohmann::json& message);

class TLanguageServer {
 public:
  explicit TLanguageServer(std::ostream& out);
  // Handles one message; false once the client asked to exit.
  bool Handle(const nlohmann::json& message);
  // The exit code the process ends with (0 after a shutdown request).
  int ExitCode() const noexcept { return shutdown_ ? 0 : 1; }

 private:
  struct TDocument {
    std::string text;
    Ref<IzymProgram> program;
  };
  void Reply(const nlohmann::json& id, nlohmann::json result);
  void ReplyError(const nlohmann::json& id, int code, const std::string& text);
  void Notify(const std::string& method, nlohmann::json params);
  // Compiles the document and publishes its messages.
  void Update(const std::string& uri, std::string text);
  // The symbol whose name covers the position (0-based, as the protocol
  // counts), or none.
  TSymbol* SymbolAt(const TDocument& doc, int32_t line, int32_t character) const;
  nlohmann::json Definition(const nlohmann::json& params);
  nlohmann::json Hover(const nlohmann::json& params);
  // Every written occurrence of the symbol under the cursor in the document.
  nlohmann::json References(const nlohmann::json& params);
  // The context map as an outline: routines and types with their nesting.
  nlohmann::json DocumentSymbols(const nlohmann::json& params);
  // Edits that rename a symbol declared in the document at all its places.
  nlohmann::json Rename(const nlohmann::json& params);
  // The names visible at the cursor, or the members of the value before a
  // ".", starting with what is typed already.
  nlohmann::json Completion(const nlohmann::json& params);
  // The locations of the symbol's written occurrences in the main script.
  nlohmann::json Occurrences(const std::string& uri, const TDocument& doc, TSymbol* sym, bool withDeclaration) const;

  std::ostream& out_;
  Ref<TZymScript> engine_;
  std::map<std::string, TDocument> documents_;
  bool shutdown_ = false;
};

}  // namespace zym::lsp
