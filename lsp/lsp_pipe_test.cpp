// zym-lsp as an editor sees it: the server runs as its own process and is
// spoken to through pipes (initialize, didOpen, didChange, each request,
// shutdown, exit).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "server.h"

namespace zym::lsp {
namespace {

using nlohmann::json;

class TServerProcess {
 public:
  explicit TServerProcess(std::vector<std::string> args = {}) {
    int toServer[2], fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toServer[0], 0);
      dup2(fromServer[1], 1);
      close(toServer[1]);
      close(fromServer[0]);
      std::vector<char*> argv{const_cast<char*>(ZYM_LSP_PATH)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(ZYM_LSP_PATH, argv.data());
      _exit(127);
    }
    close(toServer[0]);
    close(fromServer[1]);
    in_ = toServer[1];
    buf_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fromServer[0], std::ios::in);
    out_ = std::make_unique<std::istream>(buf_.get());
  }
  ~TServerProcess() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  void Send(const json& message) {
    const std::string body = message.dump();
    const std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    ASSERT_EQ(write(in_, framed.data(), framed.size()), ssize_t(framed.size()));
  }
  void SendRaw(const std::string& bytes) {
    ASSERT_EQ(write(in_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void Request(int id, const std::string& method, json params) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
  }
  void Notify(const std::string& method, json params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }
  json Receive() {
    std::optional<json> m = ReadMessage(*out_);
    return m ? *m : json();
  }
  // The exit status after the input is closed.
  int Wait() {
    close(in_);
    in_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buf_;
  std::unique_ptr<std::istream> out_;
};

const char* kUri = "file:///home/user/demo.pas";

// A scratch folder for the files a script's units are read from.
class TFolder {
 public:
  TFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zym-lsp-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TFolder() {
    for (const std::string& f : files_) std::remove(f.c_str());
    for (auto f = folders_.rbegin(); f != folders_.rend(); ++f) rmdir(f->c_str());
    rmdir(path_.c_str());
  }
  void MakeFolder(const std::string& name) {
    std::filesystem::create_directory(path_ + "/" + name);
    folders_.push_back(path_ + "/" + name);
  }
  void Write(const std::string& name, const std::string& text) {
    files_.push_back(path_ + "/" + name);
    FILE* f = fopen(files_.back().c_str(), "w");
    if (!f) throw std::runtime_error("fopen");
    fputs(text.c_str(), f);
    fclose(f);
  }
  std::string Uri(const std::string& name) const { return "file://" + path_ + "/" + name; }
  const std::string& Path() const noexcept { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_, folders_;
};

json At(int line, int character) {
  return {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", line}, {"character", character}}}};
}

TEST(LanguageServer, ASessionOverPipes) {
  TServerProcess server;
  server.Request(1, "initialize", {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", json::object()}});
  json init = server.Receive();
  EXPECT_EQ(init["id"], 1);
  EXPECT_EQ(init["result"]["capabilities"]["definitionProvider"], true);
  EXPECT_EQ(init["result"]["capabilities"]["hoverProvider"], true);
  server.Notify("initialized", json::object());

  // An error underlined at its name.
  server.Notify("textDocument/didOpen",
                {{"textDocument", {{"uri", kUri}, {"languageId", "pascal"}, {"version", 1},
                                   {"text", "var total: Integer;\ntotal := missing + 1;\n"}}}});
  json published = server.Receive();
  EXPECT_EQ(published["method"], "textDocument/publishDiagnostics");
  ASSERT_EQ(published["params"]["diagnostics"].size(), 1u) << published.dump();
  const json& d = published["params"]["diagnostics"][0];
  EXPECT_EQ(d["severity"], 1);
  EXPECT_EQ(d["message"], "Unknown name \"missing\"");
  EXPECT_EQ(d["range"]["start"]["line"], 1);
  EXPECT_EQ(d["range"]["start"]["character"], 9);
  EXPECT_EQ(d["range"]["end"]["character"], 16);

  // The fix clears it; an unused variable is a hint.
  server.Notify("textDocument/didChange",
                {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                 {"contentChanges",
                  json::array({{{"text", "var total: Integer;\nvar spare: String;\n"
                                         "function Twice(n: Integer): Integer;\nbegin\n  Result := n * 2;\nend;\n"
                                         "total := Twice(total);\n"}}})}});
  published = server.Receive();
  ASSERT_EQ(published["params"]["diagnostics"].size(), 1u) << published.dump();
  EXPECT_EQ(published["params"]["diagnostics"][0]["severity"], 4) << published.dump();
  EXPECT_EQ(published["params"]["diagnostics"][0]["message"], "Variable \"spare\" declared but not used");
  EXPECT_EQ(published["params"]["diagnostics"][0]["range"]["start"]["line"], 1);

  // Definition of the call on line 7 (0-based 6) is the function's name.
  server.Request(2, "textDocument/definition", At(6, 10));
  json def = server.Receive();
  EXPECT_EQ(def["id"], 2);
  EXPECT_EQ(def["result"]["uri"], kUri);
  EXPECT_EQ(def["result"]["range"]["start"]["line"], 2);
  EXPECT_EQ(def["result"]["range"]["start"]["character"], 9);
  EXPECT_EQ(def["result"]["range"]["end"]["character"], 14);
  // A use of the parameter goes to the parameter.
  server.Request(3, "textDocument/definition", At(4, 12));
  def = server.Receive();
  EXPECT_EQ(def["result"]["range"]["start"]["line"], 2);
  EXPECT_EQ(def["result"]["range"]["start"]["character"], 15);
  // Nothing stands between names.
  server.Request(4, "textDocument/definition", At(6, 6));
  EXPECT_TRUE(server.Receive()["result"].is_null());

  // Inside the call's brackets: the routine's signature, its one parameter.
  server.Request(13, "textDocument/signatureHelp", At(6, 15));
  json help = server.Receive()["result"];
  ASSERT_EQ(help["signatures"].size(), 1u) << help.dump();
  EXPECT_EQ(help["signatures"][0]["label"], "function Twice(n: Integer): Integer");
  EXPECT_EQ(help["signatures"][0]["parameters"][0]["label"], json::array({15, 25}));
  EXPECT_EQ(help["activeParameter"], 0);
  server.Request(14, "textDocument/signatureHelp", At(6, 3));
  EXPECT_TRUE(server.Receive()["result"].is_null());

  // Hover shows the declaration.
  server.Request(5, "textDocument/hover", At(6, 2));
  json hover = server.Receive();
  const std::string shown = hover["result"]["contents"]["value"];
  EXPECT_NE(shown.find("total"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Integer"), std::string::npos) << shown;

  // References of total: its declaration (when asked for) and both uses.
  json refs = At(6, 2);
  refs["context"] = {{"includeDeclaration", true}};
  server.Request(6, "textDocument/references", refs);
  json found = server.Receive()["result"];
  ASSERT_EQ(found.size(), 3u) << found.dump();
  EXPECT_EQ(found[0]["range"]["start"], (json{{"line", 0}, {"character", 4}}));
  EXPECT_EQ(found[1]["range"]["start"], (json{{"line", 6}, {"character", 0}}));
  EXPECT_EQ(found[2]["range"]["start"], (json{{"line", 6}, {"character", 15}}));
  refs["context"]["includeDeclaration"] = false;
  server.Request(7, "textDocument/references", refs);
  EXPECT_EQ(server.Receive()["result"].size(), 2u);

  // The outline holds the function, from its keyword to its end.
  server.Request(8, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
  json outline = server.Receive()["result"];
  ASSERT_EQ(outline.size(), 1u) << outline.dump();
  EXPECT_EQ(outline[0]["name"], "Twice");
  EXPECT_EQ(outline[0]["kind"], 12);
  EXPECT_EQ(outline[0]["range"]["start"]["line"], 2);
  EXPECT_EQ(outline[0]["range"]["end"]["line"], 5);

  // Before a rename, the client asks what it would change.
  server.Request(15, "textDocument/prepareRename", At(4, 12));
  json prepared = server.Receive()["result"];
  EXPECT_EQ(prepared["placeholder"], "n");
  EXPECT_EQ(prepared["range"]["start"], (json{{"line", 4}, {"character", 12}}));
  server.Request(16, "textDocument/prepareRename", At(4, 4));  // "Result"
  EXPECT_TRUE(server.Receive().contains("error"));

  // Renaming the parameter edits its declaration and its use only.
  json rename = At(4, 12);
  rename["newName"] = "m";
  server.Request(9, "textDocument/rename", rename);
  json edits = server.Receive()["result"]["changes"][kUri];
  ASSERT_EQ(edits.size(), 2u) << edits.dump();
  EXPECT_EQ(edits[0]["range"]["start"], (json{{"line", 2}, {"character", 15}}));
  EXPECT_EQ(edits[1]["range"]["start"], (json{{"line", 4}, {"character", 12}}));
  EXPECT_EQ(edits[1]["newText"], "m");
  // A name the script does not declare is not renamed.
  server.Notify("textDocument/didChange",
                {{"textDocument", {{"uri", kUri}, {"version", 3}}},
                 {"contentChanges", json::array({{{"text", "var s := IntToStr(1);\ns := s + s;\n"}}})}});
  EXPECT_EQ(server.Receive()["params"]["diagnostics"].size(), 0u);
  rename = At(0, 10);
  rename["newName"] = "x";
  server.Request(10, "textDocument/rename", rename);
  json refused = server.Receive();
  EXPECT_FALSE(refused.contains("result"));
  EXPECT_EQ(refused["error"]["message"], "\"IntToStr\" is not declared by a script and cannot be renamed");

  server.Request(11, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}});
  EXPECT_EQ(server.Receive()["error"]["code"], -32601);

  server.Request(12, "shutdown", nullptr);
  EXPECT_TRUE(server.Receive().contains("result"));
  server.Notify("exit", nullptr);
  EXPECT_EQ(server.Wait(), 0);
}

// Labels of a completion list.
std::vector<std::string> Labels(const json& items) {
  std::vector<std::string> out;
  for (const json& item : items) out.push_back(item["label"]);
  return out;
}

bool Has(const std::vector<std::string>& labels, const std::string& label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

TEST(LanguageServer, CompletionOffersTheNamesInScopeAndMembersAfterADot) {
  TServerProcess server;
  server.Request(1, "initialize", json::object());
  EXPECT_TRUE(server.Receive()["result"]["capabilities"].contains("completionProvider"));
  server.Notify("textDocument/didOpen",
                {{"textDocument", {{"uri", kUri}, {"version", 1},
                                   {"text", "type TR = record X: Integer; Y: Integer; end;\n"
                                            "var rec: TR;\n"
                                            "procedure Go(count: Integer);\n"
                                            "var local: Integer;\n"
                                            "begin\n"
                                            "  local := count;\n"
                                            "end;\n"
                                            "rec.X := 1;\n"}}}});
  server.Receive();
  // Inside the body, after "co": the parameter, not the local.
  server.Request(2, "textDocument/completion", At(5, 13));
  std::vector<std::string> labels = Labels(server.Receive()["result"]);
  EXPECT_TRUE(Has(labels, "count"));
  EXPECT_FALSE(Has(labels, "local"));
  // After "lo" inside the body the local is there; at the top level it is not.
  server.Request(3, "textDocument/completion", At(5, 4));
  EXPECT_TRUE(Has(Labels(server.Receive()["result"]), "local"));
  server.Request(4, "textDocument/completion", At(7, 0));
  labels = Labels(server.Receive()["result"]);
  EXPECT_TRUE(Has(labels, "rec"));
  EXPECT_TRUE(Has(labels, "Go"));
  EXPECT_FALSE(Has(labels, "local"));
  // After "rec.": the record's fields.
  server.Request(5, "textDocument/completion", At(7, 4));
  labels = Labels(server.Receive()["result"]);
  EXPECT_TRUE(Has(labels, "X"));
  EXPECT_TRUE(Has(labels, "Y"));
  EXPECT_FALSE(Has(labels, "rec"));
  server.Request(6, "shutdown", nullptr);
  server.Receive();
  server.Notify("exit", nullptr);
  EXPECT_EQ(server.Wait(), 0);
}

// A unit beside the script: one open in the editor, one only on disk.
TEST(LanguageServer, DefinitionAndRenameReachTheUnitsBesideTheScript) {
  TFolder folder;
  const std::string mainUri = folder.Uri("demo.pas"), unitUri = folder.Uri("Shapes.pas");
  // Written in another case than the uses clause names it.
  folder.Write("colours.pas", "unit Colours;\ninterface\nconst Red = 1;\nimplementation\nend.\n");
  TServerProcess server;
  server.Request(1, "initialize", json::object());
  server.Receive();
  server.Notify("textDocument/didOpen",
                {{"textDocument", {{"uri", unitUri}, {"version", 1},
                                   {"text", "unit Shapes;\ninterface\nfunction Area(w, h: Integer): Integer;\n"
                                            "implementation\nfunction Area(w, h: Integer): Integer;\n"
                                            "begin\n  Result := w * h;\nend;\nend.\n"}}}});
  json published = server.Receive();
  EXPECT_EQ(published["params"]["uri"], unitUri);
  EXPECT_EQ(published["params"]["diagnostics"].size(), 0u) << published.dump();
  server.Notify("textDocument/didOpen",
                {{"textDocument", {{"uri", mainUri}, {"version", 1},
                                   {"text", "uses Shapes, Colours;\nPrintLn(Area(Red, 2));\n"}}}});
  published = server.Receive();
  EXPECT_EQ(published["params"]["uri"], mainUri);
  EXPECT_EQ(published["params"]["diagnostics"].size(), 0u) << published.dump();

  auto at = [&](int line, int character) {
    return json{{"textDocument", {{"uri", mainUri}}}, {"position", {{"line", line}, {"character", character}}}};
  };
  server.Request(2, "textDocument/definition", at(1, 9));
  json def = server.Receive()["result"];
  EXPECT_EQ(def["uri"], unitUri);
  EXPECT_EQ(def["range"]["start"], (json{{"line", 4}, {"character", 9}}));
  server.Request(3, "textDocument/definition", at(1, 14));
  def = server.Receive()["result"];
  EXPECT_EQ(def["uri"], folder.Uri("colours.pas"));
  EXPECT_EQ(def["range"]["start"], (json{{"line", 2}, {"character", 6}}));

  json rename = at(1, 9);
  rename["newName"] = "Surface";
  server.Request(4, "textDocument/rename", rename);
  json changes = server.Receive()["result"]["changes"];
  ASSERT_EQ(changes.size(), 2u) << changes.dump();
  ASSERT_EQ(changes[mainUri].size(), 1u);
  EXPECT_EQ(changes[mainUri][0]["range"]["start"], (json{{"line", 1}, {"character", 8}}));
  ASSERT_EQ(changes[unitUri].size(), 2u);
  EXPECT_EQ(changes[unitUri][0]["range"]["start"], (json{{"line", 2}, {"character", 9}}));
  EXPECT_EQ(changes[unitUri][1]["range"]["start"], (json{{"line", 4}, {"character", 9}}));
  EXPECT_EQ(changes[unitUri][1]["newText"], "Surface");
  // Not a name a script can declare.
  rename["newName"] = "end";
  server.Request(5, "textDocument/rename", rename);
  EXPECT_EQ(server.Receive()["error"]["message"], "\"end\" is not a valid identifier");

  // Asked in the unit, the open script that uses it is edited too.
  rename = {{"textDocument", {{"uri", unitUri}}}, {"position", {{"line", 4}, {"character", 10}}}, {"newName", "Surface"}};
  server.Request(6, "textDocument/rename", rename);
  json fromUnit = server.Receive()["result"]["changes"];
  EXPECT_EQ(fromUnit, changes);

  // A change of the unit is checked in the script that uses it too.
  server.Notify("textDocument/didChange",
                {{"textDocument", {{"uri", unitUri}, {"version", 2}}},
                 {"contentChanges", json::array({{{"text", "unit Shapes;\ninterface\nimplementation\nend.\n"}}})}});
  published = server.Receive();
  EXPECT_EQ(published["params"]["uri"], unitUri);
  EXPECT_EQ(published["params"]["diagnostics"].size(), 0u) << published.dump();
  published = server.Receive();
  EXPECT_EQ(published["params"]["uri"], mainUri);
  ASSERT_EQ(published["params"]["diagnostics"].size(), 1u) << published.dump();
  EXPECT_EQ(published["params"]["diagnostics"][0]["message"], "Unknown name \"Area\"");

  server.Request(7, "shutdown", nullptr);
  server.Receive();
  server.Notify("exit", nullptr);
  EXPECT_EQ(server.Wait(), 0);
}

// Changes that come faster than a compile: the server goes on reading,
// cancels the outdated compiles, and publishes the newest text's messages
// only, before it answers the requests that follow them (a request
// cancelled meanwhile is answered as such).
// A unit that takes tens of milliseconds to compile, in its interface
// (with errors in the script, a unit's implementation is not compiled).
std::string BigUnit() {
  std::string big = "unit Big;\ninterface\n";
  for (int i = 0; i < 40000; ++i) big += "const K" + std::to_string(i) + " = " + std::to_string(i) + " * 2 + 1;\n";
  return big + "implementation\nend.\n";
}

TEST(LanguageServer, ABurstOfChangesPublishesOnlyTheLast) {
  // Each text uses a unit that takes a while to compile, and names another
  // unknown name; the changes themselves are small, so they all arrive
  // while the first compile runs.
  TFolder folder;
  folder.Write("Big.pas", BigUnit());
  const std::string uri = folder.Uri("demo.pas");
  auto params = [&](int line, int character) {
    return json{{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
  };

  TServerProcess server;
  server.Request(1, "initialize", json::object());
  server.Receive();
  server.Notify("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", "PrintLn(1);\n"}}}});
  EXPECT_EQ(server.Receive()["params"]["diagnostics"].size(), 0u);
  std::string burst;
  auto framed = [](const json& m) {
    const std::string b = m.dump();
    return "Content-Length: " + std::to_string(b.size()) + "\r\n\r\n" + b;
  };
  for (int version = 2; version <= 6; ++version)
    burst += framed(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didChange"},
         {"params",
          {{"textDocument", {{"uri", uri}, {"version", version}}},
           {"contentChanges",
            json::array(
                {{{"text", "uses Big;\nvar y: Integer;\nPrintLn(missing" + std::to_string(version) + ");\n"}}})}}}});
  // A request the client gives up on before it is handled.
  burst += framed({{"jsonrpc", "2.0"}, {"id", 7}, {"method", "textDocument/hover"}, {"params", params(1, 4)}});
  burst += framed({{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 7}}}});
  burst += framed({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "textDocument/hover"}, {"params", params(1, 4)}});
  server.SendRaw(burst);
  // A compile that ends before the reader has seen the next change may
  // still publish (a loaded machine can stall the reader that long), but
  // never all of them, never out of order, and the last one published is
  // the newest text's.
  std::vector<json> published;
  json cancelled, hover;
  while (hover.is_null()) {
    json m = server.Receive();
    if (m.value("method", "") == "textDocument/publishDiagnostics") {
      published.push_back(m);
    } else if (m.contains("id") && m["id"] == 7) {
      cancelled = m;
    } else if (m.contains("id") && m["id"] == 2) {
      hover = m;
    } else {
      ADD_FAILURE() << "unexpected message " << m.dump();
      break;
    }
  }
  ASSERT_FALSE(published.empty());
  EXPECT_LT(published.size(), 5u) << "every superseded change was compiled and published";
  // Each text names its own unknown name, "missing<version>".
  auto versionOf = [](const json& m) {
    const std::string text = m["params"]["diagnostics"].empty() ? "" : m["params"]["diagnostics"][0].value("message", "");
    const size_t at = text.find("missing");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 7);
  };
  for (size_t i = 1; i < published.size(); ++i) EXPECT_LT(versionOf(published[i - 1]), versionOf(published[i]));
  const json& last = published.back();
  ASSERT_EQ(last["params"]["diagnostics"].size(), 1u) << last.dump();
  EXPECT_EQ(last["params"]["diagnostics"][0]["message"], "Unknown name \"missing6\"");
  EXPECT_EQ(last["params"]["diagnostics"][0]["range"]["start"]["line"], 2);
  EXPECT_EQ(cancelled["error"]["code"], -32800) << cancelled.dump();
  // The hover that followed is answered from the newest text.
  EXPECT_EQ(hover["result"]["contents"]["value"], "```pascal\ny: Integer\n```\n\nType: `Integer`") << hover.dump();
  server.Request(3, "shutdown", nullptr);
  EXPECT_EQ(server.Receive()["id"], 3);
  server.Notify("exit", nullptr);
  EXPECT_EQ(server.Wait(), 0);
}

// Units from the folders given with -I, after the script's own folder.
TEST(LanguageServer, UnitsAreFoundInTheFoldersGivenOnTheCommandLine) {
  TFolder folder;
  folder.MakeFolder("lib");
  folder.MakeFolder("more lib");
  folder.Write("lib/Shapes.pas", "unit Shapes;\ninterface\nconst Sides = 4;\nimplementation\nend.\n");
  folder.Write("more lib/Colours.pas", "unit Colours;\ninterface\nconst Red = 1;\nimplementation\nend.\n");
  TServerProcess server({"-I", folder.Path() + "/lib", "-I", folder.Path() + "/more lib/"});
  server.Request(1, "initialize", json::object());
  server.Receive();
  server.Notify("textDocument/didOpen",
                {{"textDocument",
                  {{"uri", kUri}, {"version", 1}, {"text", "uses Shapes, Colours;\nPrintLn(Sides + Red);\n"}}}});
  json published = server.Receive();
  EXPECT_EQ(published["params"]["diagnostics"].size(), 0u) << published.dump();
  server.Request(2, "textDocument/definition", At(1, 9));
  EXPECT_EQ(server.Receive()["result"]["uri"], folder.Uri("lib/Shapes.pas"));
  server.Request(3, "textDocument/definition", At(1, 17));
  EXPECT_EQ(server.Receive()["result"]["uri"], UriOfPath(folder.Path() + "/more lib/Colours.pas"));
  server.Request(4, "shutdown", nullptr);
  server.Receive();
  server.Notify("exit", nullptr);
  EXPECT_EQ(server.Wait(), 0);
}

// A compile past its time-out ends with a message, and the server answers on.
// The message stands in the unit; the script shows it where it names the unit.
TEST(LanguageServer, ACompilePastTheTimeOutEndsWithAMessage) {
  TFolder folder;
  folder.Write("Big.pas", BigUnit());
  TServerProcess server({"--timeout", "1"});
  server.Request(1, "initialize", json::object());
  server.Receive();
  server.Notify("textDocument/didOpen",
                {{"textDocument", {{"uri", folder.Uri("demo.pas")}, {"version", 1}, {"text", "uses Big;\n"}}}});
  json published = server.Receive();
  ASSERT_EQ(published["params"]["diagnostics"].size(), 1u) << published.dump();
  const json& d = published["params"]["diagnostics"][0];
  EXPECT_EQ(d["message"], "Big: Compilation stopped after its time-out of 1 ms");
  EXPECT_EQ(d["severity"], 1);
  EXPECT_EQ(d["range"], (json{{"start", {{"line", 0}, {"character", 5}}}, {"end", {{"line", 0}, {"character", 8}}}}));
  EXPECT_EQ(d["relatedInformation"][0]["location"]["uri"], folder.Uri("Big.pas"));
  EXPECT_GT(d["relatedInformation"][0]["location"]["range"]["start"]["line"], 1);
  server.Request(2, "shutdown", nullptr);
  EXPECT_EQ(server.Receive()["id"], 2);
  server.Notify("exit", nullptr);
  EXPECT_EQ(server.Wait(), 0);
}

TEST(LanguageServer, FileUrisNameTheirPaths) {
  struct TCase {
    const char* uri;
    const char* path;
  } cases[] = {
      {"file:///home/a%20b/c.pas", "/home/a b/c.pas"},
      {"file:///x/%C3%A9.pas", "/x/\xC3\xA9.pas"},
      {"file:///x/100%", "/x/100%"},
      {"file:///x/%zz", "/x/%zz"},
      {"untitled:Untitled-1", ""},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(PathOfUri(c.uri), c.path) << c.uri;
  // A path made a URI and back is itself; what a URI may not hold is escaped.
  for (const std::string path : {"/home/a b/c.pas", "/x/\xC3\xA9%#?.pas", "/plain/Unit_1.pas"}) {
    EXPECT_EQ(PathOfUri(UriOfPath(path)), path);
    EXPECT_EQ(UriOfPath(path).find_first_of(" #?"), std::string::npos);
  }
  EXPECT_EQ(UriOfPath("/home/a b/c.pas"), "file:///home/a%20b/c.pas");
}

// Malformed messages are answered as errors (requests) or dropped
// (notifications); the server goes on.
TEST(LanguageServer, MalformedMessagesDoNotStopTheServer) {
  TServerProcess server;
  server.Request(1, "initialize", json::object());
  server.Receive();
  const json requests[] = {
      {{"jsonrpc", "2.0"}, {"id", 2}, {"method", "textDocument/hover"}, {"params", {{"textDocument", {{"uri", kUri}}}}}},
      {{"jsonrpc", "2.0"}, {"id", 3}, {"method", "textDocument/rename"}, {"params", At(0, 0)}},
      {{"jsonrpc", "2.0"}, {"id", 4}, {"method", "textDocument/definition"}, {"params", nullptr}},
      {{"jsonrpc", "2.0"}, {"id", 5}, {"method", 17}},
      {{"jsonrpc", "2.0"}, {"id", 6}},
  };
  // Notifications without what they need, sent before each request.
  const json notifications[] = {
      {{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"}, {"params", {{"textDocument", {{"uri", kUri}}}}}},
      {{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}, {"params", {{"textDocument", {{"uri", 5}}}}}},
      {{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", "x"}},
      {{"jsonrpc", "2.0"}, {"method", "textDocument/didClose"}, {"params", json::array()}},
      {{"jsonrpc", "2.0"}, {"method", 3}},
  };
  for (size_t i = 0; i < std::size(requests); ++i) {
    server.Send(notifications[i]);
    server.Send(requests[i]);
    json answer = server.Receive();
    EXPECT_EQ(answer["id"], requests[i]["id"]) << answer.dump();
    EXPECT_TRUE(answer.contains("error")) << answer.dump();
  }
  // Not JSON at all.
  server.SendRaw("Content-Length: 5\r\n\r\n{oops");
  server.Request(7, "shutdown", nullptr);
  json last = server.Receive();
  EXPECT_EQ(last["id"], 7);
  EXPECT_TRUE(last.contains("result"));
  server.Notify("exit", nullptr);
  EXPECT_EQ(server.Wait(), 0);
}

TEST(LanguageServer, ExitWithoutShutdownIsAFailureExit) {
  TServerProcess server;
  server.Notify("exit", nullptr);
  EXPECT_EQ(server.Wait(), 1);
}

}  // namespace
}  // namespace zym::lsp
