#include "zym/lexer/tokens.h"

#include <array>

namespace zym {

namespace {

constexpr std::array<std::u16string_view, kTokenTypeCount> kDisplayText = {
    u"",  // ttNone
    u"StrVal",  // ttStrVal
    u"IntVal",  // ttIntVal
    u"FloatVal",  // ttFloatVal
    u"NAME",  // ttNAME
    u"SWITCH",  // ttSWITCH
    u"LAZY",  // ttLAZY
    u"VAR",  // ttVAR
    u"CONST",  // ttCONST
    u"RESOURCESTRING",  // ttRESOURCESTRING
    u"TYPE",  // ttTYPE
    u"RECORD",  // ttRECORD
    u"ARRAY",  // ttARRAY
    u"SET",  // ttSET
    u".",  // ttDOT
    u"..",  // ttDOTDOT
    u"OF",  // ttOF
    u"ENUM",  // ttENUM
    u"FLAGS",  // ttFLAGS
    u"TRY",  // ttTRY
    u"EXCEPT",  // ttEXCEPT
    u"RAISE",  // ttRAISE
    u"FINALLY",  // ttFINALLY
    u"ON",  // ttON
    u"READ",  // ttREAD
    u"WRITE",  // ttWRITE
    u"PROPERTY",  // ttPROPERTY
    u"FUNCTION",  // ttFUNCTION
    u"PROCEDURE",  // ttPROCEDURE
    u"CONSTRUCTOR",  // ttCONSTRUCTOR
    u"DESTRUCTOR",  // ttDESTRUCTOR
    u"METHOD",  // ttMETHOD
    u"LAMBDA",  // ttLAMBDA
    u"OPERATOR",  // ttOPERATOR
    u"CLASS",  // ttCLASS
    u"NIL",  // ttNIL
    u"IS",  // ttIS
    u"AS",  // ttAS
    u"IMPLEMENTS",  // ttIMPLEMENTS
    u"INDEX",  // ttINDEX
    u"OBJECT",  // ttOBJECT
    u"VIRTUAL",  // ttVIRTUAL
    u"OVERRIDE",  // ttOVERRIDE
    u"REINTRODUCE",  // ttREINTRODUCE
    u"INHERITED",  // ttINHERITED
    u"FINAL",  // ttFINAL
    u"NEW",  // ttNEW
    u"ABSTRACT",  // ttABSTRACT
    u"SEALED",  // ttSEALED
    u"STATIC",  // ttSTATIC
    u"PARTIAL",  // ttPARTIAL
    u"DEPRECATED",  // ttDEPRECATED
    u"OVERLOAD",  // ttOVERLOAD
    u"EXTERNAL",  // ttEXTERNAL
    u"FORWARD",  // ttFORWARD
    u"EMPTY",  // ttEMPTY
    u"IN",  // ttIN
    u"ENSURE",  // ttENSURE
    u"REQUIRE",  // ttREQUIRE
    u"INVARIANTS",  // ttINVARIANTS
    u"OLD",  // ttOLD
    u"INTERFACE",  // ttINTERFACE
    u"IMPLEMENTATION",  // ttIMPLEMENTATION
    u"INITIALIZATION",  // ttINITIALIZATION
    u"FINALIZATION",  // ttFINALIZATION
    u"HELPER",  // ttHELPER
    u"BEGIN",  // ttBEGIN
    u"END",  // ttEND
    u"BREAK",  // ttBREAK
    u"CONTINUE",  // ttCONTINUE
    u"EXIT",  // ttEXIT
    u"IF",  // ttIF
    u"THEN",  // ttTHEN
    u"ELSE",  // ttELSE
    u"WHILE",  // ttWHILE
    u"REPEAT",  // ttREPEAT
    u"UNTIL",  // ttUNTIL
    u"FOR",  // ttFOR
    u"TO",  // ttTO
    u"DOWNTO",  // ttDOWNTO
    u"DO",  // ttDO
    u"CASE",  // ttCASE
    u"TRUE",  // ttTRUE
    u"FALSE",  // ttFALSE
    u"AND",  // ttAND
    u"OR",  // ttOR
    u"XOR",  // ttXOR
    u"IMPLIES",  // ttIMPLIES
    u"DIV",  // ttDIV
    u"MOD",  // ttMOD
    u"NOT",  // ttNOT
    u"SHL",  // ttSHL
    u"SHR",  // ttSHR
    u"SAR",  // ttSAR
    u"+",  // ttPLUS
    u"-",  // ttMINUS
    u"*",  // ttTIMES
    u"/",  // ttDIVIDE
    u"%",  // ttPERCENT
    u"^",  // ttCARET
    u"@",  // ttAT
    u"$",  // ttDOLLAR
    u"!",  // ttEXCLAMATION
    u"?",  // ttQUESTION
    u"=",  // ttEQ
    u"<>",  // ttNOTEQ
    u">",  // ttGTR
    u">=",  // ttGTREQ
    u"<",  // ttLESS
    u"<=",  // ttLESSEQ
    u"=>",  // ttEQGTR
    u"<<",  // ttLESSLESS
    u">>",  // ttGTRGTR
    u";",  // ttSEMI
    u",",  // ttCOMMA
    u":",  // ttCOLON
    u":=",  // ttASSIGN
    u"+=",  // ttPLUS_ASSIGN
    u"-=",  // ttMINUS_ASSIGN
    u"*=",  // ttTIMES_ASSIGN
    u"/=",  // ttDIVIDE_ASSIGN
    u"%=",  // ttPERCENT_ASSIGN
    u"^=",  // ttCARET_ASSIGN
    u"@=",  // ttAT_ASSIGN
    u"(",  // ttBLEFT
    u")",  // ttBRIGHT
    u"[",  // ttALEFT
    u"]",  // ttARIGHT
    u"}",  // ttCRIGHT
    u"DEFAULT",  // ttDEFAULT
    u"USES",  // ttUSES
    u"UNIT",  // ttUNIT
    u"PRIVATE",  // ttPRIVATE
    u"PROTECTED",  // ttPROTECTED
    u"PUBLIC",  // ttPUBLIC
    u"PUBLISHED",  // ttPUBLISHED
    u"PROGRAM",  // ttPROGRAM
    u"REGISTER",  // ttREGISTER
    u"PASCAL",  // ttPASCAL
    u"CDECL",  // ttCDECL
    u"STDCALL",  // ttSTDCALL
    u"FASTCALL",  // ttFASTCALL
    u"REFERENCE",  // ttREFERENCE
};

constexpr TTokenTypes MakeKeywordKinds() {
  TTokenTypes s;
  for (int t = ttLAZY; t <= ttSAR; ++t) s.Include(TTokenType(t));
  for (int t = ttDEFAULT; t <= ttREFERENCE; ++t) s.Include(TTokenType(t));
  s.Exclude(ttSET).Exclude(ttDOT).Exclude(ttDOTDOT).Exclude(ttFASTCALL);
  return s;
}

constexpr TTokenTypes kKeywordKinds = MakeKeywordKinds();
static_assert(kKeywordKinds.Count() == 98);

constexpr int kMinKeywordLength = 2;
constexpr int kMaxKeywordLength = 14;
constexpr int kInitials = 24;  // A to X

// Keywords grouped by (length, initial), each group in token-type order, so
// a lookup compares only against words of the same length and first letter.
struct KeywordTable {
  struct Cell {
    uint8_t first = 0;
    uint8_t count = 0;
  };
  Cell cells[kMaxKeywordLength + 1][kInitials] = {};
  TTokenType kinds[98] = {};

  constexpr KeywordTable() {
    int n = 0;
    for (int len = kMinKeywordLength; len <= kMaxKeywordLength; ++len) {
      for (int initial = 0; initial < kInitials; ++initial) {
        cells[len][initial].first = uint8_t(n);
        for (int t = 0; t < kTokenTypeCount; ++t) {
          if (!kKeywordKinds.Has(TTokenType(t))) continue;
          std::u16string_view word = kDisplayText[size_t(t)];
          if (int(word.size()) == len && word[0] == char16_t(u'A' + initial)) kinds[n++] = TTokenType(t);
        }
        cells[len][initial].count = uint8_t(n - cells[len][initial].first);
      }
    }
    // Every keyword found a cell: none is shorter than 2, longer than 14 or
    // starts after X.
    if (n != 98) throw "keyword outside the lookup table";
  }
};

constexpr KeywordTable kKeywords;

}  // namespace

std::u16string_view TokenDisplayText(TTokenType t) noexcept {
  return size_t(t) < kDisplayText.size() ? kDisplayText[size_t(t)] : std::u16string_view();
}

const TTokenTypes& KeywordKinds() noexcept { return kKeywordKinds; }

TTokenType KeywordKind(std::u16string_view text) noexcept {
  const size_t len = text.size();
  if (len < size_t(kMinKeywordLength) || len > size_t(kMaxKeywordLength)) return ttNAME;
  char16_t c = text[0];
  if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  if (c < u'A' || c >= u'A' + kInitials) return ttNAME;
  const KeywordTable::Cell cell = kKeywords.cells[len][c - u'A'];
  for (int k = cell.first; k < cell.first + cell.count; ++k) {
    const TTokenType kind = kKeywords.kinds[k];
    const char16_t* word = kDisplayText[kind].data();
    size_t i = 1;
    for (; i < len; ++i) {
      char16_t ch = text[i];
      if (ch >= u'a' && ch <= u'z') ch = char16_t(ch - 32);
      if (ch != word[i]) break;
    }
    if (i == len) return kind;
  }
  return ttNAME;
}

}  // namespace zym
