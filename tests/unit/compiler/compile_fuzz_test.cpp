// Hostile and randomly mutated sources through the engine's front door:
// nothing raises out of Compile, every fault is a message at a position,
// and what compiles runs to its end, to a run-time message or to its
// time-out.
//
// The mutation fuzzer is seeded and bounded. Its seeds are a few scripts of
// its own and, when ZYM_SOURCE_DIR names the source tree (ctest sets it),
// the golden scripts of tests/scripts. ZYM_FUZZ_ITERATIONS and
// ZYM_FUZZ_SEED run it longer or elsewhere; ZYM_FUZZ_DUMP names a file that
// receives each input before it is compiled, so that a crash leaves the
// input that caused it behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "zym/exec/execution.h"
#include "zym/exec/guardian.h"
#include "zym/exec/program.h"
#include "zym/exec/script_errors.h"
#include "zym/front/engine.h"

using namespace zym;

namespace {

using TFiles = std::map<std::u16string, std::u16string>;

std::u16string Repeat(std::u16string_view piece, int n) {
  std::u16string s;
  s.reserve(piece.size() * size_t(n));
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

std::u16string Utf16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A readable, bounded rendering of a source for failure output.
std::string Shown(std::u16string_view source, size_t limit = 1500) {
  std::string out;
  for (size_t i = 0; i < source.size() && i < limit; ++i) {
    const char16_t c = source[i];
    if (c == u'\n') {
      out += "\\n";
    } else if (c >= 0x20 && c < 0x7F && c != u'\\') {
      out += char(c);
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\x%04X", unsigned(c));
      out += buf;
    }
  }
  if (source.size() > limit) out += "... (" + std::to_string(source.size()) + " characters)";
  return out;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// What one compilation (and, when it compiled, its run) gave.
struct TOutcome {
  std::string Raised;        // what escaped Compile or the run; empty when nothing
  bool Errors = false;       // the compile found errors
  std::string Unpositioned;  // the first compile message without a position
  std::string Messages;      // the compile messages, one a line
  std::string RunMessages;   // the run-time messages of the run, one a line
};

// An engine whose include files and units come from a table of texts.
class TFuzzEngine {
 public:
  TFuzzEngine() {
    engine_->SetOnInclude([this](const UnicodeString& name, UnicodeString& text) {
      auto it = files_.find(std::u16string(name.view()));
      if (it != files_.end()) text = UnicodeString(it->second);
    });
    engine_->SetOnNeedUnit([this](const UnicodeString& name, UnicodeString& text) -> Ref<IzymUnit> {
      auto it = files_.find(std::u16string(name.view()));
      if (it != files_.end()) text = UnicodeString(it->second);
      return nullptr;
    });
    // Mutated sizes stay small: a data stack limit refuses what would
    // otherwise take the machine's memory.
    engine_->Config().SetMaxDataSize(1 << 22);
  }

  // Compiles `source` with `files` at hand; with `runMs` above 0 a program
  // that compiled is run with that time-out on each phase of its run.
  TOutcome Check(const std::u16string& source, const TFiles& files, int runMs) {
    files_ = files;
    TOutcome out;
    Ref<IzymProgram> program;
    try {
      program = engine_->Compile(UnicodeString(source));
    } catch (const std::exception& e) {
      out.Raised = std::string("Compile raised: ") + e.what();
      return out;
    } catch (...) {
      out.Raised = "Compile raised a non-exception";
      return out;
    }
    TzymCompileMessageList& msgs = program->Msgs();
    out.Errors = msgs.ErrorsFound();
    for (int32_t i = 0; i < msgs.Count(); ++i) {
      TzymMessage* m = msgs.GetMsg(i);
      const std::string text = m->Describe().ToUtf8();
      out.Messages += text + "\n";
      // A message about a file without tokens stands at line 0, column 0
      // of that file; one that stands nowhere has no file.
      const bool positioned = m->Class().InheritsFrom(TScriptMessage::StaticClass()) &&
                              static_cast<TScriptMessage*>(m)->Pos().SourceFile;
      if (!positioned && out.Unpositioned.empty()) out.Unpositioned = text;
    }
    if (!out.Errors && runMs > 0) out.Raised = Run(*program, runMs, out.RunMessages);
    program->Close();
    return out;
  }

 private:
  // Guards a phase of a run with the time-out, however the phase ends.
  class TPhaseWatch {
   public:
    TPhaseWatch(IzymProgramExecution* exec, int ms) : exec_(exec) { WatchRun(exec_, ms); }
    ~TPhaseWatch() { UnwatchRun(exec_); }
    TPhaseWatch(const TPhaseWatch&) = delete;
    TPhaseWatch& operator=(const TPhaseWatch&) = delete;

   private:
    IzymProgramExecution* exec_;
  };

  // Runs the program phase by phase; the time-out guards the unit
  // initialisations and finalisations as well as the body. A failing
  // finalisation goes to the caller of FinishProgram, as a script error;
  // releasing the execution then ends it.
  static std::string Run(IzymProgram& program, int ms, std::string& messages) {
    try {
      Ref<IzymProgramExecution> exec = program.NewExecution();
      {
        TPhaseWatch watch(exec.get(), ms);
        exec->BeginProgram();
      }
      if (exec->ProgramState() == psRunning) exec->RunBody(ms);
      const TRunState s = exec->ProgramState();
      if (s == psRunning || s == psStopRequested) {
        try {
          TPhaseWatch watch(exec.get(), ms);
          exec->FinishProgram();
        } catch (const EScriptError& e) {
          messages += "finalization: " + e.Message().ToUtf8() + "\n";
        }
      }
      messages += exec->Msgs().Describe().ToUtf8();
      if (exec->ProgramState() == psReadyToRun) exec->Close();
    } catch (const std::exception& e) {
      return std::string("the run raised: ") + e.what();
    } catch (...) {
      return "the run raised a non-exception";
    }
    return {};
  }

  Ref<TZymScript> engine_ = MakeRef<TZymScript>();
  TFiles files_;
};

// ---------------------------------------------------------------- hostile inputs

struct THostileCase {
  const char* Name;
  std::u16string Source;
  const char* Error;  // a text the messages hold ("" any); null: compiles cleanly
  const char* Run = nullptr;  // a text the messages of its run hold
};

std::u16string BinaryGarbage(size_t length, uint32_t seed) {
  std::mt19937 rng(seed);
  std::u16string s(length, u'\0');
  for (char16_t& c : s) c = char16_t(rng());  // NULs and lone surrogates included
  return s;
}

// "0..0, 0..0, ..." with n ranges
std::u16string Ranges(int n) {
  std::u16string s;
  for (int i = 0; i < n; ++i) s += i ? u", 0..0" : u"0..0";
  return s;
}

// "e0, e1, ..., e<n-1>"
std::u16string Elements(int n) {
  std::u16string s;
  for (int i = 0; i < n; ++i) s += (i ? u", e" : u"e") + Utf16(std::to_string(i));
  return s;
}

std::vector<THostileCase> HostileCases() {
  const char* tooDeep = "Source nested too deeply (more than 1000 levels)";
  static const std::string bitsMessage =
      "Syntax Error: Invalid integer constant \"0b" + std::string(65, '1') + "\" [line: 1, column: 73, file: bits.inc]";
  return {
      // deep nesting, open and closed
      {"parentheses", u"var r := " + Repeat(u"(", 100000) + u"1" + Repeat(u")", 100000) + u";", tooDeep},
      {"open parentheses", u"var r := " + Repeat(u"(", 100000), tooDeep},
      {"array brackets", u"var r := " + Repeat(u"[", 100000) + u"1" + Repeat(u"]", 100000) + u";", tooDeep},
      {"set brackets", u"var r := 1 in " + Repeat(u"[", 100000) + u"1" + Repeat(u"]", 100000) + u";", tooDeep},
      {"begin end", Repeat(u"begin ", 100000) + Repeat(u"end ", 100000), tooDeep},
      {"if then", Repeat(u"if True then ", 100000) + u";", tooDeep},
      {"if then else", Repeat(u"if True then else ", 100000) + u";", tooDeep},
      {"while", Repeat(u"while False do ", 100000) + u";", tooDeep},
      {"try", Repeat(u"try ", 100000) + Repeat(u"finally end; ", 100000), tooDeep},
      {"calls", u"var r := " + Repeat(u"Abs(", 100000) + u"1" + Repeat(u")", 100000) + u";", tooDeep},
      {"if expression", u"{$IF " + Repeat(u"(", 100000) + u"True" + Repeat(u")", 100000) + u"}{$ENDIF}", tooDeep},
      // types: each level is a native recursion of the type reader
      {"dynamic array types", u"type T = " + Repeat(u"array of ", 100000) + u"Integer;", tooDeep},
      {"static array types", u"type T = " + Repeat(u"array [0..1] of ", 100000) + u"Integer;", tooDeep},
      {"record types", u"type T = " + Repeat(u"record a: ", 100000) + u"Integer;" + Repeat(u" end;", 100000),
       tooDeep},
      // each index range of an array is one more array nested in its type,
      // which showing or comparing the type walks down
      {"array index ranges", u"var a: array [" + Ranges(100000) + u"] of Integer; var s: String := a;", tooDeep},
      {"array index ranges within the limit",
       u"var a: array [" + Ranges(900) + u"] of Integer; var b: array [" + Ranges(900) + u"] of Integer; a := b;",
       nullptr},
      {"anonymous records", u"var v: " + Repeat(u"record a: ", 100000) + u"Integer;" + Repeat(u" end;", 100000),
       tooDeep},
      {"routine types", u"type T = " + Repeat(u"function(f: ", 100000) + u"Integer" + Repeat(u"): Integer", 100000) +
           u";",
       tooDeep},
      {"nested routines of a unit", u"uses Deep;", tooDeep},
      // within the limit
      {"nesting within the limit",
       u"var r := " + Repeat(u"(", 300) + u"1" + Repeat(u")", 300) + u"; type T = " + Repeat(u"array of ", 300) +
           u"Integer; " + Repeat(u"begin ", 200) + u"r := r + 1" + Repeat(u" end", 200) + u";",
       nullptr},
      {"conditionals nested", u"{$DEFINE X}" + Repeat(u"{$IFDEF X}", 100000) + Repeat(u"{$ENDIF}", 100000), nullptr},
      {"conditionals skipped", Repeat(u"{$IFDEF NEVER}", 100000) + Repeat(u"{$ENDIF}", 100000), nullptr},
      {"conditional left open", Repeat(u"{$IF True}", 1000), "Unbalanced conditional directive"},
      // includes
      {"include of itself", u"{$I 'self.inc'}", "nested too deeply (more than 64 levels)"},
      {"include chain", u"var r := 0; {$I 'chain0.inc'}", "nested too deeply (more than 64 levels)"},
      {"include once of itself", u"var r := 0; {$INCLUDE_ONCE 'once.inc'}", nullptr},
      // each file includes the next one twice: within the depth limit, the
      // reading would never end
      {"includes doubling", u"var r := 0; {$I 'twice0.inc'}", "Too many include files (more than 10000)"},
      // long lines and big texts
      {"a 10 MB string", u"var s := '" + std::u16string(10'000'000, u'x') + u"';", nullptr},
      {"a 10 MB name", u"var " + std::u16string(10'000'000, u'n') + u" := 1;", nullptr},
      {"a 10 MB number", u"var r := " + std::u16string(10'000'000, u'7') + u";", "Invalid integer constant"},
      {"a long constant chain", u"var r := 1" + Repeat(u" + 1", 200000) + u";", nullptr},
      // folded link by link, every prefix was a shared constant: memory and
      // time grew with the square of the run
      {"a long run of String literals", u"var s := ''" + Repeat(u" + 'abcdef'", 100000) + u";", nullptr},
      {"many statements", Repeat(u"PrintLn(1);\n", 200000), nullptr},
      // duplicate checks over tables kept in declaration order were linear
      // per name: 100,000 names took a quarter of a minute
      {"many enumeration elements", u"type T = (" + Elements(100000) + u");", nullptr},
      {"many scoped enumeration elements", u"type T = enum (" + Elements(100000) + u");", nullptr},
      {"many parameters", u"procedure P(" + Elements(100000) + u": Integer); begin end;", nullptr},
      {"a long uses list", u"uses " + Elements(100000) + u";", "Unknown unit \"e0\""},
      // found by the mutation fuzzer: a default value whose cells do not
      // fit its parameter, used by a call
      {"default of another type", u"function F(b: Float = 'end'): String; begin end; PrintLn(F());",
       "Incompatible types: \"String\" and \"Float\""},
      {"empty array default", u"function F(b: String = []): String; begin end; PrintLn(F());",
       "Incompatible types"},
      {"empty array default of a dynamic array", u"procedure P(a: array of Integer = []); begin end; P;",
       "Constant expression expected"},
      // a constant whose value had another type, used by a statement
      {"a constant of a refused value", u"const Wrong: Integer = 'text'; var x := Wrong + 1;",
       "Incompatible types: Cannot assign \"String\" to \"Integer\""},
      // a unit finalization that fails at run time: FinishProgram hands
      // the error to its caller
      {"a failing finalization", u"uses FailFin; PrintLn(1);", nullptr,
       "finalization: Invalid argument to time encode"},
      // a main source that is a unit, used by the unit it uses: an unknown
      // name was looked up around the cycle of their tables
      {"a unit cycle through the main source", u"unit CycleB; interface uses CycleA; implemtation end.",
       "Circular referencing units detected!"},
      {"a main unit that uses itself", u"unit Me; interface uses Me; implementation end.",
       "Circular referencing units detected!"},
      // cells allocated past the limit where no type is being built
      {"data past the cell limit",
       u"type T = array [5..$7FFFFFFF] of Integer;\nvar big: T;\nvar short: array [0..1] of Integer;\nshort := [1, 2, 3];",
       "Syntax Error: Maximal data size exceeded [line: 4, column: 19]"},
      // a literal the conversion refuses
      {"a character code beyond 64 bits", u"var s := #656565656565656565656565;",
       "Syntax Error: '656565656565656565656565' is not a valid integer value [line: 1, column: 35]"},
      {"a binary number beyond 64 bits", u"var r := 1;\n{$I 'bits.inc'}", bitsMessage.c_str()},
      {"array default of a static array", u"type A = array [0..1] of Float; procedure P(a: A = [1, 2]); begin end; P;",
       nullptr},
      // garbage and unterminated constructs
      {"binary garbage", BinaryGarbage(1'000'000, 7), ""},
      {"NUL characters", std::u16string(100000, u'\0'), "Invalid character (found #0) [line: 1, column: 1]"},
      {"unterminated brace comment", u"var r := 1; {" + std::u16string(1'000'000, u'x'),
       "End of comment not found (end of file) [line: 1, column: 13]"},
      {"unterminated parenthesis comment", u"var r := 1; (*" + std::u16string(1'000'000, u'x'),
       "End of comment not found (end of file) [line: 1, column: 13]"},
      {"unterminated slash comment", u"var r := 1; /*" + std::u16string(1'000'000, u'x'),
       "End of comment not found (end of file) [line: 1, column: 13]"},
      {"unterminated string", u"var s := '" + std::u16string(1'000'000, u'x'), "End of string constant not found"},
      {"unterminated switch", u"{$IFDEF X" + std::u16string(100000, u' '), ""},
      {"unterminated include name", u"{$I 'a.inc", ""},
  };
}

TFiles HostileFiles() {
  TFiles files;
  files[u"self.inc"] = u"{$I 'self.inc'}";
  for (int i = 0; i < 40; ++i) {
    const std::u16string next = u"{$I 'twice" + Utf16(std::to_string(i + 1)) + u".inc'}";
    files[u"twice" + Utf16(std::to_string(i)) + u".inc"] = next + next;
  }
  files[u"twice40.inc"] = u"r := r + 1;";
  files[u"FailFin"] = u"unit FailFin; interface implementation finalization PrintLn(EncodeTime(24, 0, 0, 0)); end.";
  files[u"CycleA"] = u"unit CycleA; interface uses CycleB; implementation end.";
  files[u"CycleB"] = u"unit CycleB; interface uses CycleA; implementation end.";
  files[u"bits.inc"] = u"r := 0b" + std::u16string(65, u'1') + u";";
  files[u"once.inc"] = u"r := r + 1; {$INCLUDE_ONCE 'once.inc'}";
  for (int i = 0; i < 100; ++i)
    files[u"chain" + Utf16(std::to_string(i)) + u".inc"] =
        u"r := r + 1; {$I 'chain" + Utf16(std::to_string(i + 1)) + u".inc'}";
  files[u"Deep"] = u"unit Deep; interface implementation procedure P; " + Repeat(u"procedure Q; ", 100000) +
                   Repeat(u"begin end; ", 100000) + u"begin end; end.";
  return files;
}

TEST(CompileFuzz, HostileInputsGiveMessagesOrCompile) {
  TFuzzEngine engine;
  const TFiles files = HostileFiles();
  for (const THostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.Name);
    const TOutcome out = engine.Check(c.Source, files, 1000);
    EXPECT_EQ(out.Raised, "");
    EXPECT_EQ(out.Unpositioned, "");
    if (c.Run) {
      EXPECT_NE(out.RunMessages.find(c.Run), std::string::npos) << out.RunMessages;
    }
    if (!c.Error) {
      EXPECT_FALSE(out.Errors) << out.Messages.substr(0, 2000);
    } else {
      ASSERT_TRUE(out.Errors);
      EXPECT_NE(out.Messages.find(c.Error), std::string::npos) << out.Messages.substr(0, 2000);
    }
  }
}

// Within the recursion limit, calls whose bodies hold deeply nested
// expressions take far more native stack each than ordinary ones; the run
// ends with a message before the stack runs out.
TEST(CompileFuzz, DeepExpressionsInDeepRecursionEndTheRunWithAMessage) {
  TFuzzEngine engine;
  const std::u16string source = u"var x := 1;\nfunction F(n: Integer): Integer;\nbegin\n  if n = 0 then exit 0;\n"
                                u"  Result := F(n - 1)" + Repeat(u" + x", 3000) + u";\nend;\nPrintLn(F(1000));";
  const TOutcome out = engine.Check(source, {}, 5000);
  ASSERT_FALSE(out.Errors) << out.Messages;
  EXPECT_EQ(out.Raised, "");
  EXPECT_EQ(out.RunMessages.rfind("Runtime Error: Maximal recursion exceeded (", 0), 0u) << out.RunMessages.substr(0, 300);
  EXPECT_NE(out.RunMessages.find("calls exhausted the native stack) in F [line: 5, column: 13]"), std::string::npos)
      << out.RunMessages.substr(0, 300);
}

// ---------------------------------------------------------------- the mutation fuzzer

struct TSeed {
  std::u16string Main;
  TFiles Files;
};

std::vector<TSeed> Seeds() {
  TFiles units;
  units[u"Shapes"] =
      u"unit Shapes;\n"
      u"interface\n"
      u"type TPoint = record X, Y: Integer; end;\n"
      u"const Sides = 4;\n"
      u"var Made: Integer;\n"
      u"function Area(w, h: Integer): Integer;\n"
      u"implementation\n"
      u"var Hidden := 'hidden';\n"
      u"function Area(w, h: Integer): Integer;\n"
      u"  function Twice(v: Integer): Integer;\n"
      u"  begin\n"
      u"    Result := v * 2;\n"
      u"  end;\n"
      u"begin\n"
      u"  Result := Twice(w * h) div 2;\n"
      u"end;\n"
      u"initialization\n"
      u"  Made := Sides + 1;\n"
      u"finalization\n"
      u"  Made := 0;\n"
      u"end.";
  TFiles includes;
  includes[u"count.inc"] = u"n := n + 1;";
  includes[u"expr.inc"] = u"2 * 3";
  includes[u"nested.inc"] = u"{$IFDEF ALPHA} {$I 'count.inc'} {$ELSE} n := 0; {$ENDIF}";
  includes[u"once.inc"] = u"{$INCLUDE_ONCE 'once.inc'} n := n * 2;";
  return {
      {u"// declarations\n"
       u"const Max = 10;\n"
       u"const Name = 'zym' + #65;\n"
       u"type TColor = (Red, Green = 5, Blue);\n"
       u"type TDir = enum (North, South);\n"
       u"type TBits = flags (A, B, C);\n"
       u"type TCount = Integer;\n"
       u"var i: TCount := Max;\n"
       u"var f: Float := 1.5e2;\n"
       u"var b := (i > 3) and not (f < 0);\n"
       u"var c := Green;\n"
       u"var v: Variant := 'text';\n"
       u"resourcestring Msg = 'message';\n"
       u"PrintLn(IntToStr(i) + ' ' + FloatToStr(f) + ' ' + Name + ' ' + Msg);\n"
       u"if b then PrintLn(Ord(c)) else PrintLn(Ord(TDir.South));\n"
       u"v := v + IntToStr(i mod 3) + Copy('abcdef', 2, 3);\n"
       u"PrintLn(v);\n",
       {}},
      {u"// routines\n"
       u"function Fact(n: Integer): Integer;\n"
       u"begin\n"
       u"  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);\n"
       u"end;\n"
       u"procedure Exchange(var a, b: Integer);\n"
       u"var t: Integer;\n"
       u"begin\n"
       u"  t := a; a := b; b := t;\n"
       u"end;\n"
       u"function Join(a: String; sep: String = ', '; b: String = 'end'): String;\n"
       u"begin\n"
       u"  Result := a + sep + b;\n"
       u"end;\n"
       u"function Sum3(lazy v: Integer): Integer; begin Result := v + v + v; end;\n"
       u"function Twice(x: Integer): Integer; overload; begin Result := 2 * x; end;\n"
       u"function Twice(x: String): String; overload; begin Result := x + x; end;\n"
       u"procedure Later(n: Integer); forward;\n"
       u"procedure Later(n: Integer); begin if n > 0 then exit; PrintLn('zero'); end;\n"
       u"function SafeDiv(a, b: Integer): Integer;\n"
       u"require\n"
       u"  b <> 0 : 'division by zero';\n"
       u"begin\n"
       u"  Result := a div b;\n"
       u"ensure\n"
       u"  Result * b + a mod b = a;\n"
       u"end;\n"
       u"var x := 3; var y := 4;\n"
       u"Exchange(x, y);\n"
       u"PrintLn(Fact(x) + SafeDiv(y, 2) + Sum3(x));\n"
       u"PrintLn(Join('a') + Twice('b') + IntToStr(Twice(2)));\n"
       u"Later(0);\n",
       {}},
      {u"// records and arrays\n"
       u"type TItem = record\n"
       u"  Name: String;\n"
       u"  Price: Float = 1.5;\n"
       u"  Count: Integer;\n"
       u"end;\n"
       u"type TGrid = array [0..2, 1..3] of Integer;\n"
       u"type TList = array of TItem;\n"
       u"var items: TList;\n"
       u"var g: TGrid;\n"
       u"var item: TItem;\n"
       u"var k, j: Integer;\n"
       u"item.Name := 'nail'; item.Count := 3;\n"
       u"items.Add(item);\n"
       u"items.Add(item);\n"
       u"items.SetLength(3);\n"
       u"items[2].Name := 'screw';\n"
       u"for k := Low(g) to High(g) do\n"
       u"  for j := 1 to 3 do g[k, j] := k * j;\n"
       u"var a: array of Integer;\n"
       u"a.Add(10, 20, 30);\n"
       u"a.Delete(0);\n"
       u"PrintLn(items.High + Length(a) + a.IndexOf(30) + g[2, 3]);\n"
       u"PrintLn(items[0].Name + FloatToStr(items[1].Price));\n",
       {}},
      {u"// loops and case\n"
       u"var n := 0;\n"
       u"var i: Integer;\n"
       u"for i := 1 to 10 do begin\n"
       u"  if i = 3 then continue;\n"
       u"  if i > 8 then break;\n"
       u"  n := n + i;\n"
       u"end;\n"
       u"for i := 10 downto 1 step 2 do n := n - 1;\n"
       u"while n > 20 do n := n - 3;\n"
       u"repeat\n"
       u"  n := n + 1;\n"
       u"until n >= 25;\n"
       u"var c: String;\n"
       u"for c in 'abc' do n := n + Ord(c[1]);\n"
       u"case n mod 5 of\n"
       u"  0: PrintLn('zero');\n"
       u"  1, 2: PrintLn('small');\n"
       u"  3..4: PrintLn('big');\n"
       u"else\n"
       u"  PrintLn('never');\n"
       u"end;\n"
       u"PrintLn(n);\n",
       {}},
      {u"// exceptions\n"
       u"var zero := 0;\n"
       u"var r: Integer;\n"
       u"procedure Fail(const s: String);\n"
       u"begin\n"
       u"  Assert(s = '', s);\n"
       u"end;\n"
       u"try\n"
       u"  r := 1 div zero;\n"
       u"except\n"
       u"  on E: Exception do PrintLn('caught');\n"
       u"end;\n"
       u"try\n"
       u"  try\n"
       u"    Fail('inner');\n"
       u"  finally\n"
       u"    PrintLn('finally');\n"
       u"  end;\n"
       u"except\n"
       u"  on E: EAssertionFailed do PrintLn('wrong');\n"
       u"else\n"
       u"  PrintLn('else part');\n"
       u"end;\n"
       u"try\n"
       u"  try\n"
       u"    Assert(zero = 1, 'assertion');\n"
       u"  except\n"
       u"    raise;\n"
       u"  end;\n"
       u"except\n"
       u"  PrintLn('re-raised');\n"
       u"end;\n",
       {}},
      {u"// units\n"
       u"uses Shapes;\n"
       u"var p: TPoint;\n"
       u"p.X := Area(2, 3);\n"
       u"p.Y := Shapes.Sides * Made;\n"
       u"PrintLn(IntToStr(p.X) + ',' + IntToStr(p.Y));\n",
       units},
      {u"// switches\n"
       u"{$DEFINE ALPHA}\n"
       u"var n := 1 {$IFDEF ALPHA} + 10 {$ELSE} + 100 {$ENDIF};\n"
       u"{$IFNDEF BETA} n := n + {$I 'expr.inc'}; {$ENDIF}\n"
       u"const Level = 3;\n"
       u"{$IF (Level > 2) and Defined('ALPHA')} {$I 'count.inc'} {$ELSE} n := -1; {$ENDIF}\n"
       u"{$I 'nested.inc'}\n"
       u"{$INCLUDE_ONCE 'once.inc'}\n"
       u"{$IFDEF BETA}\n"
       u"  this ) is [ not read {$FATAL 'never'}\n"
       u"{$ENDIF}\n"
       u"{$HINT 'a hint'}\n"
       u"{$WARNINGS OFF}\n"
       u"PrintLn(n);\n"
       u"PrintLn({$I %LINE%});\n"
       u"{$UNDEF ALPHA}\n",
       includes},
      {u"// routine values\n"
       u"type TMap = function(x: Integer): Integer;\n"
       u"type THolder = record Name: String; Map: TMap; end;\n"
       u"function Square(x: Integer): Integer; begin Result := x * x; end;\n"
       u"procedure Apply(f: TMap; n: Integer);\n"
       u"var i: Integer;\n"
       u"begin\n"
       u"  for i := 1 to n do Print(IntToStr(f(i)) + ' ');\n"
       u"  PrintLn('');\n"
       u"end;\n"
       u"Apply(Square, 4);\n"
       u"Apply(@Square, 2);\n"
       u"var h: THolder;\n"
       u"h.Map := Square;\n"
       u"PrintLn(h.Name + IntToStr(h.Map(9)));\n"
       u"var s := Format('%d-%s', [5, 'x']);\n"
       u"PrintLn(UpperCase(s) + IntToStr(Pos('-', s)));\n",
       {}},
  };
}

std::u16string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::u16string(UnicodeString::FromUtf8(bytes).view());
}

// The golden scripts of the repository, when the test knows where it is:
// every script of an area with the area's other scripts as units and its
// include files by the names the scripts give them.
std::vector<TSeed> ScriptSeeds() {
  namespace fs = std::filesystem;
  std::vector<TSeed> seeds;
  const char* root = std::getenv("ZYM_SOURCE_DIR");
  if (!root || !*root) return seeds;
  std::error_code ec;
  std::vector<fs::path> areas;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root) / "tests" / "scripts", ec))
    if (e.is_directory()) areas.push_back(e.path());
  std::sort(areas.begin(), areas.end());
  for (const fs::path& area : areas) {
    std::vector<fs::path> scripts;
    TFiles files;
    for (const fs::directory_entry& e : fs::directory_iterator(area, ec)) {
      if (e.path().extension() == ".pas") {
        scripts.push_back(e.path());
        files[e.path().stem().u16string()] = ReadText(e.path());
      }
    }
    for (const fs::directory_entry& e : fs::directory_iterator(area / "inc", ec)) {
      const std::u16string text = ReadText(e.path());
      files[e.path().filename().u16string()] = text;
      files[u"inc/" + e.path().filename().u16string()] = text;
    }
    std::sort(scripts.begin(), scripts.end());
    for (const fs::path& script : scripts) seeds.push_back({files[script.stem().u16string()], files});
  }
  return seeds;
}

// Words and marks a mutation inserts.
constexpr const char16_t* kFragments[] = {
    u"begin ", u"end ", u"end.", u"if ", u"then ", u"else ", u"while ", u"do ", u"for ", u"to ", u"downto ",
    u"step ", u"repeat ", u"until ", u"case ", u"of ", u"try ", u"except ", u"finally ", u"raise ", u"on ",
    u"var ", u"const ", u"type ", u"record ", u"array ", u"function ", u"procedure ", u"forward; ",
    u"overload; ", u"external ", u"lazy ", u"unit ", u"interface ", u"implementation ", u"initialization ",
    u"finalization ", u"uses ", u"exit ", u"break ", u"continue ", u"not ", u"and ", u"or ", u"xor ", u"div ",
    u"mod ", u"shl ", u"in ", u"is ", u"as ", u"nil ", u"True ", u"Result ", u"require ", u"ensure ", u"old ",
    u"enum ", u"flags ", u"class ", u"reference to ", u"resourcestring ", u"inherited ", u"Self ", u"(", u")",
    u"[", u"]", u";", u":", u",", u".", u"..", u":=", u"=", u"<>", u"<", u"+", u"-", u"*", u"/", u"@", u"^",
    u"{", u"}", u"(*", u"*)", u"//", u"'", u"\"", u"#", u"$", u"%", u"0", u"1", u"2.5", u"$FF", u"'s'",
    u"Integer", u"Float", u"String", u"Variant", u"x", u"n", u"Exception", u"\n", u"{$IFDEF ALPHA}",
    u"{$ELSE}", u"{$ENDIF}", u"{$IF True}", u"{$DEFINE ALPHA}", u"{$I 'count.inc'}", u"{$I 'expr.inc'}",
    u"{$INCLUDE_ONCE 'once.inc'}", u"{$I %FILE%}", u"{$I %LINE%}", u"{$HINT 'h'}", u"{$WARNING 'w'}",
    u"{$ERROR 'e'}", u"{$HINTS OFF}", u"{$I ", u"{$", u"uses Shapes;",
};

bool IsWordChar(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'; }

// Start of a token at or before `at`: the first character of a word, or
// `at` itself between words.
size_t TokenStart(const std::u16string& s, size_t at) {
  while (at > 0 && at < s.size() && IsWordChar(s[at]) && IsWordChar(s[at - 1])) --at;
  return at;
}

size_t TokenEnd(const std::u16string& s, size_t at) {
  if (at >= s.size()) return s.size();
  if (!IsWordChar(s[at])) return at + 1;
  while (at < s.size() && IsWordChar(s[at])) ++at;
  return at;
}

class TMutator {
 public:
  static constexpr size_t kMaxText = size_t(1) << 20;

  TMutator(uint32_t seed, const std::vector<TSeed>& seeds) : rng_(seed), seeds_(seeds) {}

  // One mutation of `s` half of the time, else two to four. Repeating what
  // was repeated grows a text exponentially; it is cut at a megabyte.
  void Mutate(std::u16string& s) {
    const int count = Below(2) ? 1 : 2 + int(Below(3));
    for (int i = 0; i < count; ++i) {
      MutateOnce(s);
      if (s.size() > kMaxText) s.resize(kMaxText);
    }
  }

  size_t Below(size_t n) { return n ? size_t(rng_() % n) : 0; }

 private:
  void MutateOnce(std::u16string& s) {
    const size_t at = Below(s.size() + 1);
    switch (Below(15)) {
      case 0: {  // delete a few characters
        s.erase(at, 1 + Below(16));
        break;
      }
      case 1: {  // delete a token
        const size_t from = TokenStart(s, at);
        s.erase(from, TokenEnd(s, from) - from);
        break;
      }
      case 2: {  // duplicate a stretch in place
        const std::u16string piece = s.substr(at, 1 + Below(80));
        s.insert(at, piece);
        break;
      }
      case 3: {  // splice a stretch of another seed
        const std::u16string other = seeds_[Below(seeds_.size())].Main;
        const size_t from = Below(other.size());
        s.insert(TokenStart(s, at), other.substr(from, 1 + Below(120)));
        break;
      }
      case 4:
      case 5: {  // insert a word or a mark between tokens
        s.insert(TokenStart(s, at), kFragments[Below(std::size(kFragments))]);
        break;
      }
      case 6: {  // replace a token
        const size_t from = TokenStart(s, at);
        s.replace(from, TokenEnd(s, from) - from, kFragments[Below(std::size(kFragments))]);
        break;
      }
      case 7: {  // a random character
        const char16_t c = Below(4) == 0 ? char16_t(rng_()) : char16_t(0x20 + Below(0x5F));
        if (at < s.size()) s[at] = c; else s += c;
        break;
      }
      case 8: {  // cut the text short
        s.resize(at);
        break;
      }
      case 10:
      case 11: {  // a word of the text in place of another: names of one
                  // kind where another is expected
        const size_t from = TokenStart(s, at);
        const size_t donor = TokenStart(s, Below(s.size()));
        if (from < s.size() && donor < s.size() && IsWordChar(s[from]) && IsWordChar(s[donor]))
          s.replace(from, TokenEnd(s, from) - from, s.substr(donor, TokenEnd(s, donor) - donor));
        break;
      }
      case 12: {  // a number at the edges of its range
        static constexpr const char16_t* kNumbers[] = {
            u"0", u"-1", u"9223372036854775807", u"-9223372036854775808", u"2147483648", u"$FFFFFFFFFFFFFFFF",
            u"1e308", u"1e-320", u"1.7e309", u"0.0", u"-0.0", u"$7FFFFFFF", u"255", u"64", u"63"};
        const size_t from = TokenStart(s, at);
        if (from < s.size() && s[from] >= u'0' && s[from] <= u'9')
          s.replace(from, TokenEnd(s, from) - from, kNumbers[Below(std::size(kNumbers))]);
        else
          s.insert(from, kNumbers[Below(std::size(kNumbers))]);
        break;
      }
      case 13: {  // a token repeated: nesting and long chains
        const size_t from = TokenStart(s, at);
        const std::u16string token = s.substr(from, TokenEnd(s, from) - from);
        const size_t times = 2 + Below(Below(8) == 0 ? 1200 : 30);
        std::u16string run;
        for (size_t i = 0; i < times; ++i) run += token;
        s.insert(from, run);
        break;
      }
      case 14: {  // the head of this text on the tail of another seed
        const std::u16string other = seeds_[Below(seeds_.size())].Main;
        s = s.substr(0, TokenStart(s, at)) + other.substr(TokenStart(other, Below(other.size())));
        break;
      }
      default: {  // move a line elsewhere
        const size_t end = s.find(u'\n', at);
        const std::u16string line = s.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at + 1);
        s.erase(at, line.size());
        s.insert(Below(s.size() + 1), line);
        break;
      }
    }
  }

  std::mt19937 rng_;
  const std::vector<TSeed>& seeds_;
};

// Keeps the input being checked in a file, replaced at each input.
class TInputDump {
 public:
  explicit TInputDump(const char* path) : file_(path ? std::fopen(path, "wb") : nullptr) {}
  ~TInputDump() {
    if (file_) std::fclose(file_);
  }
  TInputDump(const TInputDump&) = delete;
  TInputDump& operator=(const TInputDump&) = delete;

  void Write(const std::u16string& main, const TFiles& files) {
    if (!file_) return;
    std::string text = "main:\n" + Shown(main, main.size()) + "\n";
    for (const auto& [name, code] : files) text += Shown(name) + ":\n" + Shown(code, code.size()) + "\n";
    std::rewind(file_);
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
    if (ftruncate(fileno(file_), off_t(text.size())) != 0) std::perror("ZYM_FUZZ_DUMP");
  }

 private:
  std::FILE* file_;
};

TEST(CompileFuzz, SeedsCompileAndRunCleanly) {
  TFuzzEngine engine;
  for (const TSeed& seed : Seeds()) {
    SCOPED_TRACE(Shown(seed.Main, 40));
    const TOutcome out = engine.Check(seed.Main, seed.Files, 2000);
    EXPECT_FALSE(out.Errors) << out.Messages;
    EXPECT_EQ(out.Raised, "");
    EXPECT_EQ(out.RunMessages, "");
  }
}

TEST(CompileFuzz, MutatedSeedsGivePositionedMessagesAndNeverRaise) {
  const int iterations = EnvInt("ZYM_FUZZ_ITERATIONS", 10000);
  const uint32_t seed = uint32_t(EnvInt("ZYM_FUZZ_SEED", 20240611));
  TInputDump dump(std::getenv("ZYM_FUZZ_DUMP"));
  std::vector<TSeed> seeds = Seeds();
  for (TSeed& s : ScriptSeeds()) seeds.push_back(std::move(s));
  TMutator mutator(seed, seeds);
  TFuzzEngine engine;
  int compiled = 0, failures = 0;
  for (int i = 0; i < iterations && failures < 10; ++i) {
    const TSeed& base = seeds[mutator.Below(seeds.size())];
    std::u16string main = base.Main;
    TFiles files = base.Files;
    // Mostly the main script; now and then a unit or an include file.
    std::u16string mutatedFile;
    if (!files.empty() && mutator.Below(5) == 0) {
      auto it = std::next(files.begin(), long(mutator.Below(files.size())));
      mutator.Mutate(it->second);
      mutatedFile = it->first;
    } else {
      mutator.Mutate(main);
    }
    dump.Write(main, files);
    const TOutcome out = engine.Check(main, files, 20);
    if (!out.Errors) ++compiled;
    if (!out.Raised.empty() || !out.Unpositioned.empty()) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ", iteration " << i << ": "
                    << (out.Raised.empty() ? "unpositioned message: " + out.Unpositioned.substr(0, 300) : out.Raised)
                    << "\nsource: " << Shown(main, 600)
                    << (mutatedFile.empty() ? std::string()
                                            : "\n" + Shown(mutatedFile) + ": " + Shown(files[mutatedFile], 600));
    }
  }
  std::printf("%d mutated inputs of %zu seeds (seed %u), %d compiled and ran\n", iterations, seeds.size(), seed,
              compiled);
  // The mutations leave a share of the scripts valid, so runs are covered.
  EXPECT_GT(compiled, iterations / 20);
}

}  // namespace
