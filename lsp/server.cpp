#include "server.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "zym/lexer/messages.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/context_map.h"
#include "zym/symbols/symbol_dictionary.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/types.h"
#include "zym/util/textcompare.h"

namespace zym::lsp {

using nlohmann::json;

std::optional<json> ReadMessage(std::istream& in) {
  size_t length = 0;
  bool sized = false;
  std::string line;
  // Headers up to an empty line; only Content-Length matters.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      if (sized) break;
      continue;
    }
    static const std::string kLength = "Content-Length:";
    if (line.compare(0, kLength.size(), kLength) == 0) {
      length = std::stoul(line.substr(kLength.size()));
      sized = true;
    }
  }
  if (!sized) return std::nullopt;
  std::string body(length, '\0');
  if (!in.read(body.data(), std::streamsize(length))) return std::nullopt;
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) return json::object();  // answered as an invalid request
  return message;
}

void WriteMessage(std::ostream& out, const json& message) {
  const std::string body = message.dump();
  out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  out.flush();
}

namespace {

constexpr int kMethodNotFound = -32601;
constexpr int kInvalidRequest = -32600;
constexpr int kInternalError = -32603;

bool IsNameChar(char16_t c) {
  return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 127;
}

// The lines of a text as UTF-16, the unit the protocol's columns count.
std::u16string LineOf(const std::u16string& text, int32_t line) {
  size_t start = 0;
  for (int32_t i = 0; i < line; ++i) {
    start = text.find(u'\n', start);
    if (start == std::u16string::npos) return {};
    ++start;
  }
  size_t end = text.find(u'\n', start);
  std::u16string s = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
  if (!s.empty() && s.back() == u'\r') s.pop_back();
  return s;
}

json Range(int32_t line, int32_t start, int32_t end) {
  return {{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
}

}  // namespace

TLanguageServer::TLanguageServer(std::ostream& out) : out_(out), engine_(MakeRef<TZymScript>()) {
  TCompilerOptions options = engine_->Config().CompilerOptions();
  options.Include(coSymbolDictionary);
  options.Include(coContextMap);
  engine_->Config().SetCompilerOptions(options);
}

void TLanguageServer::Reply(const json& id, json result) {
  WriteMessage(out_, {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void TLanguageServer::ReplyError(const json& id, int code, const std::string& text) {
  WriteMessage(out_, {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
}

void TLanguageServer::Notify(const std::string& method, json params) {
  WriteMessage(out_, {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

bool TLanguageServer::Handle(const json& message) {
  if (!message.is_object() || !message.contains("method")) {
    if (message.is_object() && message.contains("id")) ReplyError(message["id"], kInvalidRequest, "invalid request");
    return true;
  }
  const std::string method = message.value("method", "");
  const json params = message.value("params", json::object());
  const bool request = message.contains("id");
  const json id = request ? message["id"] : json();
  try {
    if (method == "initialize") {
      Reply(id, {{"capabilities",
                  {{"textDocumentSync", 1},
                   {"definitionProvider", true},
                   {"hoverProvider", true},
                   {"referencesProvider", true},
                   {"documentSymbolProvider", true},
                   {"renameProvider", true},
                   {"completionProvider", {{"triggerCharacters", json::array({"."})}}}}},
                 {"serverInfo", {{"name", "zym-lsp"}}}});
    } else if (method == "shutdown") {
      shutdown_ = true;
      Reply(id, nullptr);
    } else if (method == "exit") {
      return false;
    } else if (method == "textDocument/didOpen") {
      Update(params["textDocument"]["uri"], params["textDocument"]["text"]);
    } else if (method == "textDocument/didChange") {
      // Whole-text synchronisation: the last change holds the text.
      const json& changes = params["contentChanges"];
      if (!changes.empty()) Update(params["textDocument"]["uri"], changes.back()["text"]);
    } else if (method == "textDocument/didClose") {
      const std::string uri = params["textDocument"]["uri"];
      documents_.erase(uri);
      Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    } else if (method == "textDocument/definition") {
      Reply(id, Definition(params));
    } else if (method == "textDocument/hover") {
      Reply(id, Hover(params));
    } else if (method == "textDocument/references") {
      Reply(id, References(params));
    } else if (method == "textDocument/documentSymbol") {
      Reply(id, DocumentSymbols(params));
    } else if (method == "textDocument/rename") {
      Reply(id, Rename(params));
    } else if (method == "textDocument/completion") {
      Reply(id, Completion(params));
    } else if (request) {
      ReplyError(id, kMethodNotFound, "method not supported: " + method);
    }
  } catch (const json::exception& e) {
    if (request) ReplyError(id, kInvalidRequest, e.what());
  } catch (const Exception& e) {
    // A fault of the engine while answering fails that request only.
    if (request) ReplyError(id, kInternalError, e.Message().ToUtf8());
  } catch (const std::exception& e) {
    if (request) ReplyError(id, kInternalError, e.what());
  }
  return true;
}

void TLanguageServer::Update(const std::string& uri, std::string text) {
  TDocument& doc = documents_[uri];
  if (doc.program) doc.program->Close();
  doc.text = std::move(text);
  doc.program = engine_->Compile(UnicodeString::FromUtf8(doc.text));

  const std::u16string code(UnicodeString::FromUtf8(doc.text).view());
  json diagnostics = json::array();
  TzymCompileMessageList& msgs = doc.program->Msgs();
  for (int32_t i = 0; i < msgs.Count(); ++i) {
    TzymMessage* m = msgs.GetMsg(i);
    int severity = 1;
    if (m->Class().InheritsFrom(THintMessage::StaticClass()))
      severity = 4;
    else if (m->Class().InheritsFrom(TWarningMessage::StaticClass()))
      severity = 2;
    int32_t line = 0, start = 0, end = 1;
    if (m->Class().InheritsFrom(TScriptMessage::StaticClass())) {
      const TScriptPos& p = static_cast<TScriptMessage*>(m)->Pos();
      // Messages of units and included files belong to other documents.
      if (p.SourceFile && !p.InMainScript()) continue;
      line = p.Line > 0 ? p.Line - 1 : 0;
      start = p.Column > 0 ? p.Column - 1 : 0;
      // The range covers the name (or at least the character) the message
      // stands at.
      const std::u16string lineText = LineOf(code, line);
      end = start;
      while (size_t(end) < lineText.size() && IsNameChar(lineText[size_t(end)])) ++end;
      if (end == start) end = start + 1;
    }
    diagnostics.push_back({{"range", Range(line, start, end)},
                           {"severity", severity},
                           {"source", "zym"},
                           {"message", m->Text().ToUtf8()}});
  }
  Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", std::move(diagnostics)}});
}

TSymbol* TLanguageServer::SymbolAt(const TDocument& doc, int32_t line, int32_t character) const {
  TzymSymbolDictionary* dict = doc.program ? doc.program->SymbolDictionary() : nullptr;
  if (!dict) return nullptr;
  for (int32_t i = 0; i < dict->Count(); ++i) {
    TSymbolPositionList* list = dict->Items(i);
    const int32_t width = list->Symbol()->Name().Length();
    for (int32_t j = 0; j < list->Count(); ++j) {
      const TSymbolPositionRec& rec = (*list)[j];
      if (rec.Kinds.Has(ukImplicit) || !rec.Pos().InMainScript()) continue;
      if (rec.Line - 1 == line && character >= rec.Column - 1 && character < rec.Column - 1 + width)
        return list->Symbol();
    }
  }
  return nullptr;
}

json TLanguageServer::Definition(const json& params) {
  auto it = documents_.find(params["textDocument"]["uri"]);
  if (it == documents_.end()) return nullptr;
  TSymbol* sym = SymbolAt(it->second, params["position"]["line"], params["position"]["character"]);
  if (!sym) return nullptr;
  TzymSymbolDictionary* dict = it->second.program->SymbolDictionary();
  TSymbolPosition at = dict->FirstPositionWith(sym, ukDeclaration);
  if (!at) at = dict->FirstPositionWith(sym, ukForward);
  if (!at || !at->Pos().InMainScript()) return nullptr;
  const int32_t start = at->Column - 1;
  return {{"uri", it->first}, {"range", Range(at->Line - 1, start, start + sym->Name().Length())}};
}

json TLanguageServer::Hover(const json& params) {
  auto it = documents_.find(params["textDocument"]["uri"]);
  if (it == documents_.end()) return nullptr;
  TSymbol* sym = SymbolAt(it->second, params["position"]["line"], params["position"]["character"]);
  if (!sym) return nullptr;
  std::string text;
  try {
    text = sym->DeclarationText().ToUtf8();
  } catch (const Exception&) {
  }
  if (text.empty()) text = sym->DisplayText().ToUtf8();
  return {{"contents", {{"kind", "markdown"}, {"value", "```pascal\n" + text + "\n```"}}}};
}

json TLanguageServer::Occurrences(const std::string& uri, const TDocument& doc, TSymbol* sym,
                                  bool withDeclaration) const {
  json out = json::array();
  TSymbolPositionList* list = doc.program->SymbolDictionary()->PositionsOf(sym);
  if (!list) return out;
  const int32_t width = sym->Name().Length();
  std::vector<std::pair<int32_t, int32_t>> seen;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const TSymbolPositionRec& rec = (*list)[i];
    if (rec.Kinds.Has(ukImplicit) || !rec.Pos().InMainScript()) continue;
    const bool declaration = rec.Kinds.Has(ukDeclaration) || rec.Kinds.Has(ukForward);
    if (declaration && !withDeclaration) continue;
    // A place recorded twice (a use moved between overloads) is one place.
    if (std::find(seen.begin(), seen.end(), std::pair(rec.Line, rec.Column)) != seen.end()) continue;
    seen.emplace_back(rec.Line, rec.Column);
    out.push_back({{"uri", uri}, {"range", Range(rec.Line - 1, rec.Column - 1, rec.Column - 1 + width)}});
  }
  return out;
}

json TLanguageServer::References(const json& params) {
  auto it = documents_.find(params["textDocument"]["uri"]);
  if (it == documents_.end()) return nullptr;
  TSymbol* sym = SymbolAt(it->second, params["position"]["line"], params["position"]["character"]);
  if (!sym) return nullptr;
  const bool withDeclaration = params.value("context", json::object()).value("includeDeclaration", true);
  return Occurrences(it->first, it->second, sym, withDeclaration);
}

namespace {
// The protocol's SymbolKind of a context's symbol, or 0 for none to show.
int OutlineKind(const TzymSourceContext& c) {
  TSymbol* s = c.Symbol();
  if (!s) return 0;
  switch (c.Token) {
    case ttPROCEDURE:
    case ttFUNCTION:
    case ttMETHOD:
      return 12;  // Function
    case ttCONSTRUCTOR:
      return 9;  // Constructor
    case ttDESTRUCTOR:
      return 6;  // Method
    case ttNAME:
      return s->IsOfClass(TClassSymbol::StaticClass()) ? 5 : s->IsOfClass(TRecordSymbol::StaticClass()) ? 23 : 26;
    case ttPROPERTY:
      return 7;
    case ttUNIT:
      return 2;  // Module
    default:
      return 0;
  }
}

json Position(const TScriptPos& p) {
  return {{"line", p.Line > 0 ? p.Line - 1 : 0}, {"character", p.Column > 0 ? p.Column - 1 : 0}};
}

void Outline(const TzymSourceContext& c, json& into) {
  json children = json::array();
  for (int32_t i = 0; i < c.SubContextCount(); ++i) Outline(*c.SubContext(i), children);
  const int kind = OutlineKind(c);
  if (!kind || !c.StartPos.InMainScript()) {
    // Regions without a symbol of their own pass their entries up.
    for (auto& child : children) into.push_back(std::move(child));
    return;
  }
  const TScriptPos end = c.EndPos.Line > 0 ? c.EndPos : c.StartPos;
  json range = {{"start", Position(c.StartPos)}, {"end", Position(end)}};
  into.push_back({{"name", c.Symbol()->Name().ToUtf8()},
                  {"kind", kind},
                  {"range", range},
                  {"selectionRange", range},
                  {"children", std::move(children)}});
}
}  // namespace

json TLanguageServer::DocumentSymbols(const json& params) {
  auto it = documents_.find(params["textDocument"]["uri"]);
  json out = json::array();
  if (it == documents_.end() || !it->second.program->ContextMap()) return out;
  TzymSourceContextMap& map = *it->second.program->ContextMap();
  for (int32_t i = 0; i < map.Count(); ++i) Outline(*map.Context(i), out);
  return out;
}

json TLanguageServer::Rename(const json& params) {
  auto it = documents_.find(params["textDocument"]["uri"]);
  if (it == documents_.end()) return nullptr;
  TSymbol* sym = SymbolAt(it->second, params["position"]["line"], params["position"]["character"]);
  if (!sym) return nullptr;
  // Only what the script declares itself can be renamed.
  TSymbolPosition declared = it->second.program->SymbolDictionary()->FirstPositionWith(sym, ukDeclaration);
  if (!declared || !declared->Pos().InMainScript()) return nullptr;
  const std::string newName = params["newName"];
  json edits = json::array();
  for (json& location : Occurrences(it->first, it->second, sym, true))
    edits.push_back({{"range", std::move(location["range"])}, {"newText", newName}});
  return {{"changes", {{it->first, std::move(edits)}}}};
}

namespace {
// The protocol's CompletionItemKind of a symbol.
int CompletionKind(TSymbol* s) {
  if (s->IsOfClass(TMethodSymbol::StaticClass())) return 2;
  if (s->IsOfClass(TFuncSymbol::StaticClass()) && !s->DenotesType()) return 3;
  if (s->IsOfClass(TFieldSymbol::StaticClass())) return 5;
  if (s->IsOfClass(TPropertySymbol::StaticClass())) return 10;
  if (s->IsOfClass(TConstSymbol::StaticClass())) return 21;
  if (s->DenotesType()) return s->IsOfClass(TClassSymbol::StaticClass()) ? 7 : 22;
  return 6;  // Variable
}

// Adds the names of `table` and, unless `own`, of its parents, each name
// once (the nearest wins), those starting with `prefix` (ignoring case).
void CollectNames(TSymbolTable* table, const std::u16string& prefix, bool own, std::vector<TSymbol*>& into,
                  std::vector<TSymbolTable*>& visited) {
  if (!table || std::find(visited.begin(), visited.end(), table) != visited.end()) return;
  visited.push_back(table);
  for (int32_t i = 0; i < table->SymbolTotal(); ++i) {
    TSymbol* s = table->Symbols(i);
    const std::u16string_view name = s->Name().view();
    if (name.empty() || name.size() < prefix.size() || !SameTextFast(name.substr(0, prefix.size()), prefix)) continue;
    // Names the compiler makes for itself ("$i file", "_implicit_x") are not written by users.
    if (name[0] == u'$' || name.substr(0, 10) == u"_implicit_") continue;
    const bool known = std::any_of(into.begin(), into.end(), [&](TSymbol* o) { return SameTextFast(o->Name().view(), name); });
    if (!known) into.push_back(s);
  }
  if (own) return;
  for (int32_t i = 0; i < table->ParentTotal(); ++i) CollectNames(table->Parents(i), prefix, false, into, visited);
}
}  // namespace

json TLanguageServer::Completion(const json& params) {
  json items = json::array();
  auto it = documents_.find(params["textDocument"]["uri"]);
  if (it == documents_.end() || !it->second.program) return items;
  const TDocument& doc = it->second;
  const int32_t line = params["position"]["line"];
  const int32_t character = params["position"]["character"];
  const std::u16string code(UnicodeString::FromUtf8(doc.text).view());
  const std::u16string text = LineOf(code, line);
  int32_t start = std::min<int32_t>(character, int32_t(text.size()));
  while (start > 0 && IsNameChar(text[size_t(start - 1)])) --start;
  const std::u16string prefix = text.substr(size_t(start), size_t(std::min<int32_t>(character, int32_t(text.size())) - start));

  std::vector<TSymbol*> found;
  std::vector<TSymbolTable*> visited;
  if (start > 0 && text[size_t(start - 1)] == u'.') {
    // Members of what stands before the dot: a value's type, or a type.
    TSymbol* base = start > 1 ? SymbolAt(doc, line, start - 2) : nullptr;
    TTypeSymbol* type = nullptr;
    if (base) type = base->DenotesType() ? static_cast<TTypeSymbol*>(base) : base->SymType();
    if (type) type = type->WithoutAlias();
    if (type && type->IsOfClass(TCompositeTypeSymbol::StaticClass()))
      CollectNames(static_cast<TCompositeTypeSymbol*>(type)->Members(), prefix, false, found, visited);
  } else {
    // The innermost region's table, then the program's.
    TSourceFile* main = doc.program->SourceFiles().MainScript();
    TzymSourceContextMap* map = doc.program->ContextMap();
    for (TzymSourceContext* c = map ? map->FindContext(TScriptPos(main, line + 1, character + 1)) : nullptr; c;
         c = c->Parent)
      if (c->LocalTable()) CollectNames(c->LocalTable(), prefix, false, found, visited);
    CollectNames(doc.program->MainTable(), prefix, false, found, visited);
  }
  for (TSymbol* s : found) {
    json item = {{"label", s->Name().ToUtf8()}, {"kind", CompletionKind(s)}};
    // Some host symbols cannot describe themselves; they go without.
    try {
      item["detail"] = s->DeclarationText().ToUtf8();
    } catch (const Exception&) {
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace zym::lsp
