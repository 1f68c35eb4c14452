// A compile world for the switch tests: include files served from memory
// through OnInclude, and the outcome of a compile and run as one text.
#pragma once

#include <map>
#include <string>

#include "support/compile_world.h"

namespace zym::testing {

struct TSwitchWorld : TCompileWorld {
  TSwitchWorld() {
    Setup.OnInclude = [this](const UnicodeString& name, UnicodeString& text) {
      auto it = Files.find(std::u16string(name.view()));
      if (it == Files.end()) return false;
      text = UnicodeString(it->second);
      return true;
    };
  }

  // The compile messages, one line each: "<E|W|H> [file ]line:column text";
  // the file is named when it is not the main script. A message of the
  // TCompilerErrorMessage class is marked "C" instead of "E".
  static std::string Messages(TzymMainProgram& prog) {
    std::string out;
    TzymCompileMessageList& msgs = prog.Msgs();
    for (int32_t i = 0; i < msgs.Count(); ++i) {
      TzymMessage* m = msgs.GetMsg(i);
      const char* kind = m->Class().InheritsFrom(THintMessage::StaticClass())             ? "H"
                         : m->Class().InheritsFrom(TWarningMessage::StaticClass())        ? "W"
                         : m->Class().InheritsFrom(TCompilerErrorMessage::StaticClass()) ? "C"
                         : m->Class().InheritsFrom(TErrorMessage::StaticClass())          ? "E"
                                                                                          : "?";
      std::string where;
      if (m->Class().InheritsFrom(TScriptMessage::StaticClass())) {
        const TScriptPos& p = static_cast<TScriptMessage*>(m)->Pos();
        if (p.SourceFile && !p.InMainScript()) where = p.SourceFile->FileName.ToUtf8() + " ";
        where += std::to_string(p.Line) + ":" + std::to_string(p.Column);
      }
      if (!out.empty()) out += "\n";
      out += std::string(kind) + " " + where + " " + m->Text().ToUtf8();
    }
    return out;
  }

  // The messages of compiling `source`, then, when it compiled without
  // errors, "r=" and the value of its global r after a run.
  std::string Outcome(std::u16string_view source) {
    Ref<TzymMainProgram> prog = Compile(source);
    return Outcome(*prog);
  }
  static std::string Outcome(TzymMainProgram& prog) {
    std::string out = Messages(prog);
    if (prog.Msgs().ErrorsFound()) return out;
    TCompiledRun run(prog);
    if (!out.empty()) out += "\n";
    out += "r=" + run.Global(u"r").ToString().ToUtf8();
    if (!run.RuntimeMessages().empty()) out += "\nrun: " + run.RuntimeMessages();
    return out;
  }

  std::map<std::u16string, std::u16string> Files;
};

struct TOutcomeCase {
  const char16_t* Source;
  const char* Outcome;
};

}  // namespace zym::testing
