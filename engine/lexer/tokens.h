// Token types, their display texts and the token record.
#pragma once

#include <cstdint>
#include <string_view>

#include "zym/lexer/script_pos.h"
#include "zym/util/enumset.h"
#include "zym/util/ustring.h"

namespace zym {

// The ordinal of each type is fixed: other layers keep tables indexed by it.
enum TTokenType : uint8_t {
  ttNone, ttStrVal, ttIntVal, ttFloatVal, ttNAME, ttSWITCH, ttLAZY, ttVAR, ttCONST,
  ttRESOURCESTRING, ttTYPE, ttRECORD, ttARRAY, ttSET, ttDOT, ttDOTDOT, ttOF, ttENUM, ttFLAGS,
  ttTRY, ttEXCEPT, ttRAISE, ttFINALLY, ttON, ttREAD, ttWRITE, ttPROPERTY, ttFUNCTION, ttPROCEDURE,
  ttCONSTRUCTOR, ttDESTRUCTOR, ttMETHOD, ttLAMBDA, ttOPERATOR, ttCLASS, ttNIL, ttIS, ttAS,
  ttIMPLEMENTS, ttINDEX, ttOBJECT, ttVIRTUAL, ttOVERRIDE, ttREINTRODUCE, ttINHERITED, ttFINAL,
  ttNEW, ttABSTRACT, ttSEALED, ttSTATIC, ttPARTIAL, ttDEPRECATED, ttOVERLOAD, ttEXTERNAL,
  ttFORWARD, ttEMPTY, ttIN, ttENSURE, ttREQUIRE, ttINVARIANTS, ttOLD, ttINTERFACE,
  ttIMPLEMENTATION, ttINITIALIZATION, ttFINALIZATION, ttHELPER, ttBEGIN, ttEND, ttBREAK,
  ttCONTINUE, ttEXIT, ttIF, ttTHEN, ttELSE, ttWHILE, ttREPEAT, ttUNTIL, ttFOR, ttTO, ttDOWNTO,
  ttDO, ttCASE, ttTRUE, ttFALSE, ttAND, ttOR, ttXOR, ttIMPLIES, ttDIV, ttMOD, ttNOT, ttSHL, ttSHR,
  ttSAR, ttPLUS, ttMINUS, ttTIMES, ttDIVIDE, ttPERCENT, ttCARET, ttAT, ttDOLLAR, ttEXCLAMATION,
  ttQUESTION, ttEQ, ttNOTEQ, ttGTR, ttGTREQ, ttLESS, ttLESSEQ, ttEQGTR, ttLESSLESS, ttGTRGTR,
  ttSEMI, ttCOMMA, ttCOLON, ttASSIGN, ttPLUS_ASSIGN, ttMINUS_ASSIGN, ttTIMES_ASSIGN,
  ttDIVIDE_ASSIGN, ttPERCENT_ASSIGN, ttCARET_ASSIGN, ttAT_ASSIGN, ttBLEFT, ttBRIGHT, ttALEFT,
  ttARIGHT, ttCRIGHT, ttDEFAULT, ttUSES, ttUNIT, ttPRIVATE, ttPROTECTED, ttPUBLIC, ttPUBLISHED,
  ttPROGRAM, ttREGISTER, ttPASCAL, ttCDECL, ttSTDCALL, ttFASTCALL, ttREFERENCE
};

inline constexpr int kTokenTypeCount = 143;
static_assert(int(ttREFERENCE) + 1 == kTokenTypeCount);

using TTokenTypes = EnumSet<TTokenType, kTokenTypeCount>;

// The type's name without "tt" ("BEGIN", "NAME"), or its symbol ("<=");
// empty for ttNone. A keyword's display text is its spelling, upper-cased.
std::u16string_view TokenDisplayText(TTokenType t) noexcept;

// The 98 types that the scanner recognises from their spelling.
const TTokenTypes& KeywordKinds() noexcept;

// The keyword spelled by `text` (ASCII letters compared ignoring case), or
// ttNAME when there is none.
TTokenType KeywordKind(std::u16string_view text) noexcept;

struct TTokenRecord {
  TScriptPos Pos;             // first character of the token
  UnicodeString TokenText;    // name, keyword or symbol text; string value; upper-cased switch name
  UnicodeString SpareText;    // the record's own buffer while TokenText is a shared word
  double FloatValue = 0;      // value of a ttFloatVal
  int64_t IntegerValue = 0;   // value of a ttIntVal
  TTokenType Kind = ttNone;
};

using TToken = TTokenRecord*;

}  // namespace zym
