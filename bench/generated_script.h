// The generated script the compile benchmarks read: blocks of 25 lines of
// a record, a constant, a global, a function with locals, loops and
// conditions, a procedure and a call, until `lines` lines stand.
#pragma once

#include <cstdint>
#include <string>

namespace zym::bench {

constexpr int32_t kLinesPerBlock = 25;

inline std::u16string GeneratedScriptText(int32_t lines) {
  std::u16string s;
  int32_t written = 0;
  for (int32_t i = 0; written < lines; ++i) {
    const std::string digits = std::to_string(i);
    const std::u16string n(digits.begin(), digits.end());
    s += u"type TRec" + n + u" = record X, Y: Float; Name: String; end;\n";
    s += u"const K" + n + u" = " + n + u" * 2 + 1;\n";
    s += u"var G" + n + u": Integer := K" + n + u";\n";
    s += u"function F" + n + u"(a: Integer; const b: Float): Float;\n";
    s += u"var i: Integer;\n";
    s += u"    r: TRec" + n + u";\n";
    s += u"begin\n";
    s += u"  r.X := b;\n";
    s += u"  r.Name := 'f' + IntToStr(a);\n";
    s += u"  Result := 0;\n";
    s += u"  for i := 1 to a do\n";
    s += u"  begin\n";
    s += u"    if (i mod 3 = 0) and (r.X > 0.5) then\n";
    s += u"      Result := Result + Sqrt(i) * r.X\n";
    s += u"    else\n";
    s += u"      Result := Result - i / 2;\n";
    s += u"  end;\n";
    s += u"  while Result > 1000 do Result := Result / 10;\n";
    s += u"  case a of 0: Result := -1; 1..9: Result := Result + 1; end;\n";
    s += u"end;\n";
    s += u"procedure P" + n + u"(var x: Integer);\n";
    s += u"begin\n";
    s += u"  x := x + Round(F" + n + u"(3, 1.5));\n";
    s += u"end;\n";
    s += u"P" + n + u"(G" + n + u");\n";
    written += kLinesPerBlock;
  }
  return s;
}

}  // namespace zym::bench
