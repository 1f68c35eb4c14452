/*
 * Turns framed JSON-RPC messages into calls on the engine's code-insight service and writes the
 * answers back as framed messages. Handle picks a branch by method name: notifications about a
 * document's text go through Update and Publish, which compile it and send diagnostics, while
 * queries convert their parameters, ask the service and Reply. Documents are identified by their
 * URI throughout, and texts_ holds the open ones. The service's reader callback consults that map
 * before the disk, so a text has to be stored before it is compiled. Positions are shifted by one
 * in each direction at the JSON boundary.
 */
#include "server.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

namespace zym::lsp {

using nlohmann::json;

// Returns nothing when the input ends before a length was seen or before the whole body arrived,
// so a truncated message counts as the end of input.
std::optional<json> ReadMessage(std::istream& in) {
  size_t length = 0;
  bool sized = false;
  std::string line;
  // Headers up to an empty line; only Content-Length matters.
  while (std::getline(in, line)) {
    // Header lines end in CR LF and getline removes just the LF; with the CR left on, the blank
    // line that ends the headers would not look empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      // A blank line ends the headers once a length is known; earlier ones are skipped, so stray
      // line breaks between messages do no harm.
      if (sized) break;
      continue;
    }
    static const std::string kLength = "Content-Length:";
    if (line.compare(0, kLength.size(), kLength) == 0) {
      // The text after the colon is parsed by stoul, which skips leading blanks: "Content-Length:
      // 52" gives 52.
      length = std::stoul(line.substr(kLength.size()));
      sized = true;
    }
  }
  if (!sized) return std::nullopt;
  std::string body(length, '\0');
  if (!in.read(body.data(), std::streamsize(length))) return std::nullopt;
  // With exceptions turned off, malformed JSON comes back as a discarded value. Since exactly the
  // announced bytes were consumed, the next read starts at the next message.
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) return json::object();  // answered as an invalid request
  return message;
}

void WriteMessage(std::ostream& out, const json& message) {
  // Serialised first because the header needs the size in bytes of the UTF-8 text, not in
  // characters.
  const std::string body = message.dump();
  out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  // The client waits for the answer, so it must not stay in the stream's buffer.
  out.flush();
}

std::string UriOfPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    // Unsigned, because isalnum is undefined for negative values and the shift below must give an
    // index from 0 to 15.
    const uint8_t b = uint8_t(c);
    if (std::isalnum(b) || std::strchr("/-._~", c)) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 15];
    }
  }
  return uri;
}

std::string PathOfUri(const std::string& uri) {
  static const std::string kScheme = "file://";
  if (uri.compare(0, kScheme.size(), kScheme) != 0) return {};
  std::string path;
  for (size_t i = kScheme.size(); i < uri.size(); ++i) {
    // An escape needs two hex digits after the percent sign; anything else, such as a trailing
    // "%2", is copied as it stands.
    const bool escaped =
        uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(uint8_t(uri[i + 1])) && std::isxdigit(uint8_t(uri[i + 2]));
    if (escaped) {
      path += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      // Steps to the second digit; the loop's own increment then moves past it.
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

namespace {

// These numbers are set by JSON-RPC and the Language Server Protocol, and clients act on them, so
// they must not be renumbered.
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidRequest = -32600;
constexpr int kInternalError = -32603;
constexpr int kRequestFailed = -32803;
constexpr int kRequestCancelled = -32800;

UnicodeString U(const std::string& s) { return UnicodeString::FromUtf8(s); }

// The protocol counts from 0, the engine from 1.
TInsightPos PosOf(const json& params) {
  const json& at = params.at("position");
  return {at.at("line").get<int32_t>() + 1, at.at("character").get<int32_t>() + 1};
}

// Clamped at 0 because the protocol has no negative positions: an engine line or column of 0 would
// otherwise become -1.
json Position(TInsightPos p) { return {{"line", std::max(p.Line - 1, 0)}, {"character", std::max(p.Column - 1, 0)}}; }

json Range(const TInsightRange& r) { return {{"start", Position(r.Start)}, {"end", Position(r.End)}}; }

json Location(const TInsightLocation& l) { return {{"uri", l.Document.ToUtf8()}, {"range", Range(l.Range)}}; }

UnicodeString DocumentOf(const json& params) { return U(params.at("textDocument").at("uri")); }

// The protocol's SymbolKind.
int SymbolKind(TInsightKind k) {
  // Parameters and destructors have no kind of their own in the protocol, so they share the
  // numbers of variables and methods. Without a default label, compilers can warn when an
  // enumerator is added but not mapped.
  switch (k) {
    case ikVariable: return 13;
    case ikConstant: return 14;
    case ikParameter: return 13;
    case ikField: return 8;
    case ikProperty: return 7;
    case ikType: return 26;  // TypeParameter: the nearest to a type alias
    case ikClass: return 5;
    case ikRecord: return 23;  // Struct
    case ikInterface: return 11;
    case ikEnumeration: return 10;
    case ikFunction: return 12;
    case ikMethod: return 6;
    case ikConstructor: return 9;
    case ikDestructor: return 6;
    case ikUnit: return 2;  // Module
  }
  return 13;
}

// The protocol's CompletionItemKind.
int CompletionKind(TInsightKind k) {
  // A separate table from SymbolKind because the protocol numbers the two lists differently: a
  // class is 5 there and 7 here.
  switch (k) {
    case ikVariable:
    case ikParameter: return 6;
    case ikConstant: return 21;
    case ikField: return 5;
    case ikProperty: return 10;
    case ikType: return 22;  // Struct
    case ikRecord: return 22;
    case ikClass: return 7;
    case ikInterface: return 8;
    case ikEnumeration: return 13;
    case ikFunction: return 3;
    case ikMethod:
    case ikDestructor: return 2;
    case ikConstructor: return 4;
    case ikUnit: return 9;
  }
  return 6;
}

// Recurses into the children, so the JSON nests as the outline does; an item without children gets
// an empty array.
json OutlineItems(const std::vector<TInsightOutlineItem>& items) {
  json out = json::array();
  for (const TInsightOutlineItem& item : items)
    out.push_back({{"name", item.Name.ToUtf8()},
                   {"kind", SymbolKind(item.Kind)},
                   {"range", Range(item.Range)},
                   {"selectionRange", Range(item.NameRange)},
                   {"children", OutlineItems(item.Children)}});
  return out;
}

// The folder part of a URI, with its final "/".
std::string FolderOf(const std::string& uri) {
  const size_t slash = uri.rfind('/');
  return slash == std::string::npos ? std::string() : uri.substr(0, slash + 1);
}

bool SameFileName(const std::string& a, const std::string& b) {
  return SameTextFast(UnicodeString::FromUtf8(a).view(), UnicodeString::FromUtf8(b).view());
}

}  // namespace

TLanguageServer::TLanguageServer(std::ostream& out) : out_(out) {
  // The callback captures this, so the server must stay at the same address for as long as
  // insight_ can call it.
  insight_.SetReader([this](const TInsightRequest& r) { return Read(r); });
  // Just the default: main sets the --timeout value after construction and so replaces it.
  insight_.Engine().Config().SetCompileTimeoutMilliseconds(kCompileTimeoutMs);
}

// The id is echoed unchanged, since the client uses it to match the answer to its request.
void TLanguageServer::Reply(const json& id, json result) {
  WriteMessage(out_, {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void TLanguageServer::ReplyError(const json& id, int code, const std::string& text) {
  WriteMessage(out_, {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
}

void TLanguageServer::ReplyCancelled(const json& id) { ReplyError(id, kRequestCancelled, "request cancelled"); }

// Carries no id, which is what marks it as a notification that the client does not answer.
void TLanguageServer::Notify(const std::string& method, json params) {
  WriteMessage(out_, {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

std::optional<TInsightSource> TLanguageServer::Read(const TInsightRequest& request) const {
  std::string file = request.Name.ToUtf8();
  // A unit is requested by bare name, so "Foo" becomes "Foo.pas"; an include file keeps the name
  // as written.
  if (request.IsUnit) file += ".pas";
  // Only files in a searched folder or below it.
  if (file.empty() || file[0] == '/' || file.find("..") != std::string::npos) return std::nullopt;
  // Kept as URIs, not paths, so that ReadIn can match them against the keys of texts_. Their order
  // is the search order, and the first hit hides files of the same name in later folders.
  std::vector<std::string> folders;
  if (std::string beside = FolderOf(request.FromDocument.ToUtf8()); !beside.empty()) folders.push_back(beside);
  // main strips trailing slashes from the folders it adds; the slash appended here makes the
  // result a prefix to which a file name can be joined directly.
  for (const std::string& path : searchFolders_) folders.push_back(UriOfPath(path + "/"));
  for (const std::string& folder : folders)
    if (std::optional<TInsightSource> found = ReadIn(folder, file)) return found;
  return std::nullopt;
}

std::optional<TInsightSource> TLanguageServer::ReadIn(const std::string& folder, std::string file) const {
  // An open document wins over the file: it holds what the user sees.
  for (const auto& [uri, text] : texts_)
    if (uri.size() > folder.size() && uri.compare(0, folder.size(), folder) == 0 &&
        SameFileName(uri.substr(folder.size()), file))
      return TInsightSource{U(uri), U(text)};
  // A folder with another scheme has no path on disk, so it can supply open documents but no
  // files.
  const std::string dir = PathOfUri(folder);
  if (dir.empty()) return std::nullopt;
  // Names in a uses clause ignore case; the file system may not.
  std::error_code failed;
  // The exact spelling is tried first, and the folder is scanned only when that fails.
  if (!std::filesystem::is_regular_file(dir + file, failed))
    for (const auto& entry : std::filesystem::directory_iterator(dir, failed))
      if (entry.is_regular_file(failed) && SameFileName(entry.path().filename().string(), file)) {
        // Takes the spelling on disk, so the URI returned below names the file as it really is.
        file = entry.path().filename().string();
        break;
      }
  // Opened in binary so the decoder gets the bytes unaltered. If nothing matched above, the open
  // fails and Read goes on to the next folder.
  std::ifstream in(dir + file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  try {
    return TInsightSource{U(UriOfPath(dir + file)), DecodeSourceBytes(bytes.str())};
  } catch (const Exception&) {
    return std::nullopt;  // an encoding the engine refuses: as if there were no file
  }
}

// Returns false for "exit" alone; failed or unknown messages still return true, so one bad request
// does not end the session.
bool TLanguageServer::Handle(const json& message) {
  if (!message.is_object() || !message.contains("method")) {
    if (message.is_object() && message.contains("id")) ReplyError(message["id"], kInvalidRequest, "invalid request");
    return true;
  }
  // A method that is not a string becomes empty, matches no branch and is treated like an unknown
  // one.
  const std::string method = message["method"].is_string() ? message["method"].get<std::string>() : std::string();
  // Lookups below use at(): a missing member is an error answer, not a fault.
  const json params = message.contains("params") && message["params"].is_object() ? message["params"] : json::object();
  // The id separates requests, which are owed an answer, from notifications, whose errors are
  // dropped silently.
  const bool request = message.contains("id");
  const json id = request ? message["id"] : json();
  try {
    if (method == "initialize") {
      // Sync kind 1 asks the client for the whole text on each change, and the didChange branch
      // depends on that.
      Reply(id, {{"capabilities",
                  {{"textDocumentSync", 1},
                   {"definitionProvider", true},
                   {"hoverProvider", true},
                   {"referencesProvider", true},
                   {"documentSymbolProvider", true},
                   {"renameProvider", {{"prepareProvider", true}}},
                   {"completionProvider", {{"triggerCharacters", json::array({"."})}}},
                   {"signatureHelpProvider", {{"triggerCharacters", json::array({"(", ","})}}}}},
                 {"serverInfo", {{"name", "zym-lsp"}}}});
    } else if (method == "shutdown") {
      // ExitCode reads this flag: an exit without a prior shutdown gives 1.
      shutdown_ = true;
      Reply(id, nullptr);
    } else if (method == "exit") {
      return false;
    } else if (method == "textDocument/didOpen") {
      Update(params.at("textDocument").at("uri"), params.at("textDocument").at("text"));
    } else if (method == "textDocument/didChange") {
      // Whole-text synchronisation: the last change holds the text.
      const json& changes = params.at("contentChanges");
      if (!changes.empty()) Update(params.at("textDocument").at("uri"), changes.back().at("text"));
    } else if (method == "textDocument/didClose") {
      const std::string uri = params.at("textDocument").at("uri");
      // From here on, other documents that name this one get the file on disk instead.
      texts_.erase(uri);
      insight_.Close(U(uri));
      // The empty list clears the messages the client still shows for the closed document.
      Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    } else if (method == "textDocument/definition") {
      Reply(id, Definition(params));
    } else if (method == "textDocument/hover") {
      Reply(id, Hover(params));
    } else if (method == "textDocument/references") {
      Reply(id, References(params));
    } else if (method == "textDocument/documentSymbol") {
      Reply(id, DocumentSymbols(params));
    } else if (method == "textDocument/prepareRename") {
      json result = PrepareRename(id, params);
      // A discarded value means the method has already sent an error answer; replying here too
      // would answer the same id twice.
      if (!result.is_discarded()) Reply(id, std::move(result));
    } else if (method == "textDocument/rename") {
      json result = Rename(id, params);
      if (!result.is_discarded()) Reply(id, std::move(result));
    } else if (method == "textDocument/completion") {
      Reply(id, Completion(params));
    } else if (method == "textDocument/signatureHelp") {
      Reply(id, SignatureHelp(params));
    } else if (request) {
      ReplyError(id, kMethodNotFound, "method not supported: " + method);
    }
  } catch (const json::exception& e) {
    // json::exception derives from std::exception, so this handler must stay ahead of the general
    // one for bad parameters to be reported as an invalid request.
    if (request) ReplyError(id, kInvalidRequest, e.what());
  } catch (const Exception& e) {
    // A fault of the engine while answering fails that request only.
    if (request) ReplyError(id, kInternalError, e.Message().ToUtf8());
  } catch (const std::exception& e) {
    if (request) ReplyError(id, kInternalError, e.what());
  }
  return true;
}

bool TLanguageServer::Update(const std::string& uri, std::string text) {
  // Stored before compiling, because Publish takes the text from here, and so does ReadIn when
  // another document names this one.
  texts_[uri] = text;
  if (!Publish(uri)) return false;
  // The open documents that read this one (as a unit or an include file)
  // are compiled again with its new text.
  const UnicodeString changed = U(uri);
  // Publish indexes texts_ with keys that already exist, so it inserts nothing and this iteration
  // stays valid.
  for (const auto& [other, otherText] : texts_) {
    if (other == uri) continue;
    const std::vector<UnicodeString> sources = insight_.SourcesOf(U(other));
    if (std::find(sources.begin(), sources.end(), changed) != sources.end()) Publish(other);
  }
  return true;
}

bool TLanguageServer::Publish(const std::string& uri) {
  // The staleness check comes after the compile, to catch a newer text that arrived meanwhile. On
  // either failure nothing is sent and the client keeps its earlier messages. Call this for open
  // documents: indexing texts_ with an unknown URI would add an empty entry.
  if (!insight_.Update(U(uri), U(texts_[uri])) || (stale_ && stale_(uri))) return false;
  json diagnostics = json::array();
  for (const TInsightDiagnostic& d : insight_.Diagnostics(U(uri))) {
    // The protocol counts 1 error, 2 warning, 3 information, 4 hint; severities not named here are
    // shown as information.
    const int severity = d.Severity == isError ? 1 : d.Severity == isWarning ? 2 : d.Severity == isHint ? 4 : 3;
    if (d.Document.ToUtf8() == uri) {
      diagnostics.push_back(
          {{"range", Range(d.Range)}, {"severity", severity}, {"source", "zym"}, {"message", d.Text.ToUtf8()}});
    } else if (d.Severity == isError && d.Reached) {
      // An error in a unit or include file (which stops the compile) shows
      // where the script names that source, and points at its place.
      json item = {{"range", Range(*d.Reached)},
                   {"severity", severity},
                   {"source", "zym"},
                   {"message", d.Source.ToUtf8() + ": " + d.Text.ToUtf8()}};
      if (!d.Document.IsEmpty())
        item["relatedInformation"] =
            json::array({{{"location", Location({d.Document, d.Range})}, {"message", d.Text.ToUtf8()}}});
      diagnostics.push_back(std::move(item));
    }
  }
  // Sent even when the list is empty, since each publication replaces the previous one and so
  // removes messages that no longer apply.
  Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", std::move(diagnostics)}});
  return true;
}

json TLanguageServer::Definition(const json& params) {
  std::optional<TInsightLocation> to = insight_.Definition(DocumentOf(params), PosOf(params));
  // A null result tells the client that there is no definition to go to.
  return to ? Location(*to) : json();
}

json TLanguageServer::Hover(const json& params) {
  std::optional<TInsightHover> hover = insight_.Hover(DocumentOf(params), PosOf(params));
  if (!hover) return nullptr;
  // The code fence keeps characters such as "*" or "_" in the declaration from being read as
  // Markdown.
  std::string shown = "```pascal\n" + hover->Declaration.ToUtf8() + "\n```";
  if (!hover->Type.IsEmpty()) shown += "\n\nType: `" + hover->Type.ToUtf8() + "`";
  return {{"contents", {{"kind", "markdown"}, {"value", shown}}}, {"range", Range(hover->Range)}};
}

json TLanguageServer::References(const json& params) {
  // Without a context or its flag, the declaration is included.
  const bool withDeclaration = params.value("context", json::object()).value("includeDeclaration", true);
  json out = json::array();
  for (const TInsightLocation& l : insight_.References(DocumentOf(params), PosOf(params), withDeclaration))
    out.push_back(Location(l));
  return out;
}

json TLanguageServer::DocumentSymbols(const json& params) { return OutlineItems(insight_.Outline(DocumentOf(params))); }

json TLanguageServer::Rename(const json& id, const json& params) {
  const TInsightRename rename = insight_.Rename(DocumentOf(params), PosOf(params), U(params.at("newName")));
  if (!rename.Error.IsEmpty()) {
    ReplyError(id, kRequestFailed, rename.Error.ToUtf8());
    return json::value_t::discarded;
  }
  json changes = json::object();
  // Indexing a new document creates a null, which push_back turns into an array, so the edits end
  // up grouped by URI.
  for (const TInsightEdit& e : rename.Edits)
    changes[e.Document.ToUtf8()].push_back({{"range", Range(e.Range)}, {"newText", e.NewText.ToUtf8()}});
  return {{"changes", std::move(changes)}};
}

json TLanguageServer::PrepareRename(const json& id, const json& params) {
  const UnicodeString document = DocumentOf(params);
  const std::optional<TInsightHover> at = insight_.Hover(document, PosOf(params));
  const UnicodeString* text = insight_.Text(document);
  // Null means there is nothing to rename here. A range over several lines is refused too, as the
  // name is cut from a single line below.
  if (!at || !text || at->Range.Start.Line != at->Range.End.Line) return nullptr;
  // The name as written there, renamed to itself: refused as the rename
  // itself would be, before the user types a new name.
  const std::u16string_view line = [&] {
    std::u16string_view rest = text->view();
    for (int32_t i = 1; i < at->Range.Start.Line; ++i) rest.remove_prefix(std::min(rest.size(), rest.find(u'\n') + 1));
    return rest.substr(0, rest.find(u'\n'));
  }();
  // Columns count from 1 and the end is exclusive: columns 5 to 8 become offsets 4 and 7, a name
  // of three code units.
  const size_t start = size_t(at->Range.Start.Column - 1), end = size_t(at->Range.End.Column - 1);
  // Keeps substr inside the line and rejects an empty range. A column of 0 would wrap to a huge
  // offset, which these tests catch as well.
  if (end > line.size() || start >= end) return nullptr;
  const UnicodeString name(line.substr(start, end - start));
  // Serves as a trial: only the error is looked at, and the edits are thrown away.
  const TInsightRename rename = insight_.Rename(document, PosOf(params), name);
  if (!rename.Error.IsEmpty()) {
    ReplyError(id, kRequestFailed, rename.Error.ToUtf8());
    return json::value_t::discarded;
  }
  return {{"range", Range(at->Range)}, {"placeholder", name.ToUtf8()}};
}

json TLanguageServer::Completion(const json& params) {
  json items = json::array();
  for (const TInsightCompletion& c : insight_.Completion(DocumentOf(params), PosOf(params))) {
    json item = {{"label", c.Name.ToUtf8()}, {"kind", CompletionKind(c.Kind)}};
    // The detail member is optional in the protocol, so it is left out rather than sent empty.
    if (!c.Detail.IsEmpty()) item["detail"] = c.Detail.ToUtf8();
    items.push_back(std::move(item));
  }
  return items;
}

json TLanguageServer::SignatureHelp(const json& params) {
  std::optional<TInsightSignatureHelp> help = insight_.SignatureHelp(DocumentOf(params), PosOf(params));
  if (!help) return nullptr;
  json signatures = json::array();
  for (const TInsightSignature& s : help->Signatures) {
    // Parameters are labelled by offsets into the signature's label where the service gives a
    // non-empty span, so the client can highlight that exact part; otherwise the label text is
    // sent.
    json parameters = json::array();
    for (const TInsightParameter& p : s.Parameters) {
      // Offsets count UTF-16 code units, as the protocol's do.
      if (p.End > p.Start)
        parameters.push_back({{"label", json::array({p.Start, p.End})}});
      else
        parameters.push_back({{"label", p.Label.ToUtf8()}});
    }
    signatures.push_back({{"label", s.Label.ToUtf8()}, {"parameters", std::move(parameters)}});
  }
  return {{"signatures", std::move(signatures)},
          {"activeSignature", help->ActiveSignature},
          {"activeParameter", help->ActiveParameter}};
}

}  // namespace zym::lsp
