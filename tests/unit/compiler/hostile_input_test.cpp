// Hostile input: deep nesting, long chains, unterminated constructs and
// garbage give messages, never a crash, a hang or an exception.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/compile_world.h"

namespace zym::testing {
namespace {

std::u16string Repeat(std::u16string_view piece, int n) {
  std::u16string s;
  s.reserve(piece.size() * size_t(n));
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// Compiles and answers the messages; a raise out of Compile fails the test.
std::string CompileMessages(TCompileWorld& w, std::u16string_view source) {
  Ref<TzymMainProgram> prog;
  EXPECT_NO_THROW(prog = w.Compile(source));
  return prog ? TCompileWorld::Messages(*prog) : std::string("<raised>");
}

bool HasError(const std::string& messages, const std::string& text) {
  return messages.find("E ") == 0 && messages.find(text) != std::string::npos;
}

TEST(HostileInput, DeepNestingIsRefusedWithAMessage) {
  TCompileWorld w;
  const std::string tooDeep = "nested too deeply (more than 1000 levels)";
  EXPECT_TRUE(HasError(CompileMessages(w, u"var r := " + Repeat(u"(", 100000) + u"1" + Repeat(u")", 100000) + u";"),
                       tooDeep));
  EXPECT_TRUE(HasError(CompileMessages(w, Repeat(u"begin ", 5000) + Repeat(u"end ", 5000)), tooDeep));
  EXPECT_TRUE(HasError(CompileMessages(w, u"var r := " + Repeat(u"-", 50000) + u"1;"), tooDeep));
  EXPECT_TRUE(HasError(CompileMessages(w, u"var r := " + Repeat(u"not ", 50000) + u"True;"), tooDeep));
  EXPECT_TRUE(HasError(CompileMessages(w, Repeat(u"if True then ", 50000) + u";"), tooDeep));
  // A record constant nests as deep as a chain of record types does.
  std::u16string records = u"type R0 = record v: Integer; end;\n";
  for (int i = 1; i < 3000; ++i)
    records += u"type R" + std::u16string(UnicodeString::FromUtf8(std::to_string(i)).view()) + u" = record a: R" +
               std::u16string(UnicodeString::FromUtf8(std::to_string(i - 1)).view()) + u"; end;\n";
  EXPECT_TRUE(HasError(CompileMessages(w, records + u"const C: R2999 = " + Repeat(u"(a: ", 2999) + u"(v: 1" +
                                               Repeat(u")", 3000) + u";"),
                       tooDeep));
  // Unclosed nesting stops at the limit as well, not at the end of input.
  EXPECT_TRUE(HasError(CompileMessages(w, u"var r := " + Repeat(u"(", 100000)), tooDeep));
}

TEST(HostileInput, NestingWithinTheLimitCompilesAndRuns) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog =
      w.Compile(u"var r := " + Repeat(u"(", 300) + u"1" + Repeat(u")", 300) + u";\n" + Repeat(u"begin ", 200) +
                u"r := r + 1" + Repeat(u" end", 200) + u";");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToInt64(), 2);
}

TEST(HostileInput, LongOperatorChains) {
  TCompileWorld w;
  // A chain over a variable builds a tree as deep as the chain: refused
  // beyond the height limit.
  std::string msgs = CompileMessages(w, u"var x := 1; var r := x" + Repeat(u" + x", 10000) + u";");
  EXPECT_TRUE(HasError(msgs, "Expression too complex (more than 4000 nested operations)")) << msgs;
  // A constant chain folds as it is read and stays flat.
  Ref<TzymMainProgram> prog = w.Compile(u"var r := 1" + Repeat(u" + 1", 20000) + u";");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToInt64(), 20001);
  // Below the limit a variable chain runs.
  Ref<TzymMainProgram> shorter = w.Compile(u"var x := 1; var r := x" + Repeat(u" + x", 3000) + u";");
  ASSERT_EQ(TCompileWorld::Messages(*shorter), "");
  TCompiledRun run2(*shorter);
  EXPECT_EQ(run2.Global(u"r").ToInt64(), 3001);
}

TEST(HostileInput, UnterminatedConstructs) {
  TCompileWorld w;
  const char16_t* sources[] = {
      u"var s := 'abc",    u"var r := (1 + 2",
      u"begin r := 1",     u"if True then",   u"while True do",    u"repeat",
      u"case 1 of",        u"case 1 of 1:",   u"try",              u"try except",
      u"for",              u"var",            u"const c =",        u"var r := [1, 2",
      u"var r := 1 in [1", u"var x: Integer; x :=", u"var r := 'a' + ", u"resourcestring",
  };
  for (const char16_t* src : sources) {
    SCOPED_TRACE(UnicodeString(src).ToUtf8());
    std::string msgs = CompileMessages(w, src);
    EXPECT_EQ(msgs.rfind("E ", 0), 0u) << msgs;
  }
  // An unclosed comment is an error where it opens.
  EXPECT_EQ(CompileMessages(w, u"var r := 1; { comment"), "E 1:13 End of comment not found (end of file)");
  EXPECT_EQ(CompileMessages(w, u"var r := 1;\r\n  (* comment"), "E 2:3 End of comment not found (end of file)");
}

TEST(HostileInput, AVeryLongLine) {
  TCompileWorld w;
  std::u16string line = u"var s := '" + std::u16string(2'000'000, u'x') + u"'; var r := 1" +
                        Repeat(u" + 1", 100000) + u";";
  Ref<TzymMainProgram> prog = w.Compile(line);
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"s").ToString().Length(), 2'000'000);
  EXPECT_EQ(run.Global(u"r").ToInt64(), 100001);
}

// Random bytes and random token soups: whatever they give, it is messages.
TEST(HostileInput, GarbageNeverCrashes) {
  TCompileWorld w;
  w.Setup.OnNeedUnit = [](const UnicodeString& name, UnicodeString& text) -> Ref<IzymUnit> {
    if (name == u"A") text = u"unit A; interface var x: Integer; implementation initialization x := 1; end.";
    return nullptr;
  };
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    std::u16string src;
    const int length = int(rng() % 400);
    for (int i = 0; i < length; ++i) src += char16_t(rng() % 0x3000);
    CompileMessages(w, src);
  }
  const char16_t* tokens[] = {u"var ", u"x", u" := ", u"1", u"+", u"(", u")", u"[", u"]", u";", u"begin ",
                              u"end ", u"if ", u"then ", u"else ", u"while ", u"do ", u"for ", u"to ",
                              u"in ", u"not ", u"'s'", u"2.5", u"case ", u"of ", u":", u",", u"..",
                              u"try ", u"except ", u"finally ", u"raise ", u"break ", u"exit ", u"repeat ",
                              u"until ", u"const ", u"=", u"@", u"nil ", u"True ", u"Integer", u"step ",
                              u"on ", u"-", u"*", u"div ", u"<", u"and ", u".", u"x[", u"downto ",
                              u"unit ", u"interface ", u"implementation ", u"initialization ",
                              u"finalization ", u"uses ", u"A"};
  for (int round = 0; round < 3000; ++round) {
    std::u16string src;
    const int length = int(rng() % 40);
    for (int i = 0; i < length; ++i) src += tokens[rng() % std::size(tokens)];
    std::string msgs = CompileMessages(w, src);
    // A program that compiled runs to its end or to a run-time message.
    Ref<TzymMainProgram> prog = w.Compile(src);
    if (!prog->Msgs().ErrorsFound() && msgs.find("Infinite loop") == std::string::npos &&
        src.find(u"while") == std::u16string::npos && src.find(u"repeat") == std::u16string::npos) {
      TCompiledRun run(*prog);
    }
  }
}

}  // namespace
}  // namespace zym::testing
