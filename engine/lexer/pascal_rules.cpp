/*
 * Builds the state table by which Pascal source text is cut into tokens. The constructor creates
 * the states, then gives each state rows that map a set of characters to a transition made by
 * Keep, Skip, Look or Error. A token opens on a row with kStart, gathers text in the states that
 * follow and closes on a row with kEnd, whose action says how to treat the text. Control then
 * returns to sStart, or to sDot for a range such as "1..5". The character sets, the order of the
 * rows and the rule that a closing character is left unread have to fit together.
 */
#include "zym/lexer/pascal_rules.h"

namespace zym {

namespace {

// State messages.
constexpr char16_t kInvalidCharacter[] = u"Invalid character";
constexpr char16_t kSwitchNameExpected[] = u"Name of compiler switch expected";
constexpr char16_t kNumberExpected[] = u"Number expected";
constexpr char16_t kHexDigitExpected[] = u"Hexadecimal digit expected";
constexpr char16_t kNumberPointExponentExpected[] = u"Number, point or exponent expected";
constexpr char16_t kNumberExponentExpected[] = u"Number or exponent expected";
constexpr char16_t kNumberMinusExpected[] = u"Number or minus expected";
constexpr char16_t kBinDigitExpected[] = u"Binary digit expected";
constexpr char16_t kStringEndOfLine[] = u"End of string constant not found (end of line)";
constexpr char16_t kStringEndOfFile[] = u"End of string constant not found (end of file)";
constexpr char16_t kEqualExpected[] = u"\"=\" expected.";
constexpr char16_t kGreaterOrEqualExpected[] = u"\">\" or \"=\" expected";
constexpr char16_t kGreaterExpected[] = u"> expected";
constexpr char16_t kCommentEndOfFile[] = u"End of comment not found (end of file)";

// Character classes. Every class that holds 127 also covers the characters
// above it, since those share the entry of 127.
constexpr TCharSet kBlank = TCharSet().Add(0).Add(9).Add(10).Add(13).Add(u' ');
constexpr TCharSet kNameStart = TCharSet().AddRange(u'A', u'Z').Add(u'_').AddRange(u'a', u'z').Add(127);
constexpr TCharSet kDigit = TCharSet().AddRange(u'0', u'9');
constexpr TCharSet kNameChar = kDigit | kNameStart;
// "_" is a digit separator in hexadecimal and binary numbers, so "$FF_FF" passes. Decimal digits
// have none: in "1_000" the "_" is neither digit nor delimiter and leads to an error.
constexpr TCharSet kHexDigit = kDigit | TCharSet().AddRange(u'A', u'F').Add(u'_').AddRange(u'a', u'f');
constexpr TCharSet kBinDigit = TCharSet(u"01_");
// What may directly follow a name, number or string. Quotes, "#", "$" and "&" are not in it, so a
// name with a quote right behind it, as in abc'x', is an error unless a state has its own row for
// that character.
constexpr TCharSet kDelimiter = TCharSet().Add(0).Add(9).Add(10).Add(13) | TCharSet(u" !%()*+,-./:;<=>?@[]^{}");
// What may directly follow an operator. It is wider than kDelimiter because an operand may come at
// once, as in "-1", "+x" or "='a'". Among the printable characters only "&", "\", "`", "|" and "~"
// are left out.
constexpr TCharSet kOperatorEnd = TCharSet()
                                      .Add(0)
                                      .Add(9)
                                      .Add(10)
                                      .Add(13)
                                      .AddRange(u' ', u'%')
                                      .AddRange(u'\'', u'[')
                                      .AddRange(u']', u'_')
                                      .AddRange(u'a', u'{')
                                      .Add(u'}')
                                      .Add(127);
constexpr TCharSet kAll = TCharSet().AddRange(0, 127);
constexpr TCharSet kQuotedChar = kAll - TCharSet().Add(10).Add(13).Add(u'\'');
// Line breaks stay in this set and the next one, so these strings may span lines. 0 is taken out
// so that the end of the text reaches the row with the end-of-file error.
constexpr TCharSet kDoubleQuotedChar = kAll - TCharSet().Add(0).Add(u'"');
constexpr TCharSet kMultiQuotedChar = kAll - TCharSet().Add(0).Add(u'\'');

constexpr TCharSet kSingleQuote = TCharSet(u"'");
constexpr TCharSet kDoubleQuote = TCharSet(u"\"");
constexpr TCharSet kQuotes = TCharSet(u"\"'");

// Adds the character to the token's text and moves past it.
Ref<TTransition> Keep(TState* next, uint8_t flags = 0, TScanAction action = actNone) {
  return MakeRef<TConsumeTransition>(next, flags, action);
}
// Moves past the character without adding it to the text; used for blanks, comment bodies and the
// quotes around a string.
Ref<TTransition> Skip(TState* next, uint8_t flags = 0, TScanAction action = actNone) {
  return MakeRef<TSeekTransition>(next, flags, action);
}
// Decides on the character without consuming it, so the next state sees it again. Such a row must
// lead to a state that makes progress: here that is sStart, which has no Look rows, or sDot, which
// falls back to sStart.
Ref<TTransition> Look(TState* next, uint8_t flags = 0, TScanAction action = actNone) {
  return MakeRef<TCheckTransition>(next, flags, action);
}
Ref<TTransition> Error(const char16_t* message) {
  return MakeRef<TErrorTransition>(UnicodeString(message));
}
// The end of the file inside a comment, reported where the comment began.
Ref<TTransition> OpenCommentAtEnd() {
  return MakeRef<TErrorTransition>(UnicodeString(kCommentEndOfFile), true);
}
constexpr TCharSet kEndOfText = TCharSet().Add(0);

constexpr uint8_t kStart = kStartsToken;
constexpr uint8_t kEnd = kEndsToken;
constexpr uint8_t kStartEnd = kStartsToken | kEndsToken;

constexpr TTokenTypes kReservedWords = {
    ttVAR,       ttCONST,     ttRESOURCESTRING, ttTYPE,           ttRECORD,        ttARRAY,
    ttSET,       ttOF,        ttTRY,            ttEXCEPT,         ttRAISE,         ttFINALLY,
    ttPROPERTY,  ttFUNCTION,  ttPROCEDURE,      ttCONSTRUCTOR,    ttDESTRUCTOR,    ttOPERATOR,
    ttCLASS,     ttNIL,       ttIS,             ttAS,             ttOBJECT,        ttREINTRODUCE,
    ttINHERITED, ttNEW,       ttOVERLOAD,       ttIN,             ttINTERFACE,     ttIMPLEMENTATION,
    ttINITIALIZATION, ttFINALIZATION, ttBEGIN,  ttEND,            ttBREAK,         ttCONTINUE,
    ttEXIT,      ttIF,        ttTHEN,           ttELSE,           ttWHILE,         ttREPEAT,
    ttUNTIL,     ttFOR,       ttDOWNTO,         ttDO,             ttCASE,          ttTRUE,
    ttFALSE,     ttAND,       ttOR,             ttXOR,            ttIMPLIES,       ttDIV,
    ttMOD,       ttNOT,       ttSHL,            ttSHR,            ttSAR,           ttUSES,
    ttUNIT,
};
// Change this count together with the list; the same holds for the symbols below.
static_assert(kReservedWords.Count() == 61);

// The closing brace has a kind here but the opening one has none, since "{" starts a comment or a
// switch and is never a token of its own. A "}" can be one, as it is what remains after the name
// of a switch such as "{$R+}".
constexpr TTokenTypes kSymbols = {
    ttStrVal,        ttIntVal,         ttFloatVal,       ttDOT,           ttDOTDOT,
    ttPLUS,          ttMINUS,          ttTIMES,          ttDIVIDE,        ttPERCENT,
    ttCARET,         ttAT,             ttDOLLAR,         ttEQ,            ttNOTEQ,
    ttGTR,           ttGTREQ,          ttLESS,           ttLESSEQ,        ttEQGTR,
    ttLESSLESS,      ttGTRGTR,         ttSEMI,           ttCOMMA,         ttCOLON,
    ttASSIGN,        ttPLUS_ASSIGN,    ttMINUS_ASSIGN,   ttTIMES_ASSIGN,  ttDIVIDE_ASSIGN,
    ttPERCENT_ASSIGN, ttCARET_ASSIGN,  ttAT_ASSIGN,      ttBLEFT,         ttBRIGHT,
    ttALEFT,         ttARIGHT,         ttCRIGHT,
};
static_assert(kSymbols.Count() == 38);

}  // namespace

// Within a state a character takes the first transition registered for it,
// so each row only covers what the rows before it left open.
TPascalTokenizerStateRules::TPascalTokenizerStateRules() {
  reservedWordKinds_ = kReservedWords;
  symbolKinds_ = kSymbols;

  // All states exist before the first row is written, because rows point forward and in circles,
  // such as sStart to sName and back.
  TState* sStart = NewState();
  TState* sBraceOpen = NewState();
  TState* sBraceComment = NewState();
  TState* sSwitchStart = NewState();
  TState* sSwitchName = NewState();
  TState* sSlash = NewState();
  TState* sLineComment = NewState();
  TState* sParenOpen = NewState();
  TState* sParenComment = NewState();
  TState* sParenCommentStar = NewState();
  TState* sSlashComment = NewState();
  TState* sSlashCommentStar = NewState();
  TState* sCharCode = NewState();
  TState* sCharCodeDigits = NewState();
  TState* sCharCodeHexStart = NewState();
  TState* sCharCodeHexDigits = NewState();
  TState* sName = NewState();
  TState* sAmpersand = NewState();
  TState* sForcedName = NewState();
  TState* sNumber = NewState();
  TState* sIntegerDigits = NewState();
  TState* sPoint = NewState();
  TState* sFraction = NewState();
  TState* sExponent = NewState();
  TState* sExponentSign = NewState();
  TState* sExponentDigits = NewState();
  TState* sDollar = NewState();
  TState* sHexDigits = NewState();
  TState* sBinaryStart = NewState();
  TState* sBinaryDigits = NewState();
  TState* sQuoted = NewState();
  TState* sQuotedEnd = NewState();
  TState* sDoubleQuoted = NewState();
  TState* sDoubleQuotedEnd = NewState();
  TState* sMultiQuoted = NewState();
  TState* sMultiQuotedEnd = NewState();
  TState* sMultiDoubleQuoted = NewState();
  TState* sMultiDoubleQuotedEnd = NewState();
  TState* sOperatorPrefix = NewState();
  TState* sGreater = NewState();
  TState* sLess = NewState();
  TState* sEqual = NewState();
  TState* sDot = NewState();
  sStart_ = sStart;

  sStart->MapChars(kBlank, Skip(sStart));
  sStart->MapChars(kNameStart, Keep(sName, kStart));
  sStart->MapChars(TCharSet(u"&"), Skip(sAmpersand, kStart));
  // Only the first digit goes to sNumber; that state alone can turn to the "0x" and "0b" forms.
  sStart->MapChars(kDigit, Keep(sNumber, kStart));
  sStart->MapChars(kSingleQuote, Skip(sQuoted, kStart));
  sStart->MapChars(kDoubleQuote, Skip(sDoubleQuoted, kStart));
  sStart->MapChars(TCharSet(u"#"), Skip(sCharCode, kStart));
  sStart->MapChars(TCharSet(u"%*+-:@^"), Keep(sOperatorPrefix, kStart));
  sStart->MapChars(TCharSet(u"="), Keep(sEqual, kStart));
  // These characters never begin a longer token, so one transition both starts and ends it. A
  // character that gains a two-character form has to move out of this row into a state of its own.
  sStart->MapChars(TCharSet(u"!),;?[]}"), Keep(sStart, kStartEnd, actWord));
  sStart->MapChars(TCharSet(u"("), Keep(sParenOpen, kStart));
  sStart->MapChars(TCharSet(u"/"), Keep(sSlash, kStart));
  sStart->MapChars(TCharSet(u"<"), Keep(sLess, kStart));
  sStart->MapChars(TCharSet(u">"), Keep(sGreater, kStart));
  sStart->MapChars(TCharSet(u"."), Keep(sDot, kStart));
  // A comment's start is the token position, so that a comment still open
  // at the end of the file is reported there; its end drops the position.
  sStart->MapChars(TCharSet(u"{"), Skip(sBraceOpen, kStart));
  // "$" is kept in the text because it may be a token itself, in front of "(", as well as the
  // prefix of a hexadecimal number.
  sStart->MapChars(TCharSet(u"$"), Keep(sDollar, kStart));
  // What arrives here is "\", "`", "|", "~" and the control characters that are not blanks.
  sStart->MapOtherChars(Error(kInvalidCharacter));

  sBraceOpen->MapChars(TCharSet(u"}"), Skip(sStart, 0, actDropText));
  sBraceOpen->MapChars(TCharSet(u"$"), Skip(sSwitchStart, 0, actDropText));  // a switch's position is its name's
  sBraceOpen->MapOtherChars(Skip(sBraceComment));

  sBraceOpen->MapChars(kEndOfText, OpenCommentAtEnd());
  // Comments do not nest: in "{ a { b }" the first "}" ends the comment, as an inner "{" is
  // skipped like any other character.
  sBraceComment->MapChars(TCharSet(u"}"), Skip(sStart, 0, actDropText));
  sBraceComment->MapChars(kEndOfText, OpenCommentAtEnd());
  sBraceComment->MapOtherChars(Skip(sBraceComment));

  sSwitchStart->MapChars(kNameStart, Keep(sSwitchName, kStart));
  sSwitchStart->MapOtherChars(Error(kSwitchNameExpected));

  sSwitchName->MapChars(kNameChar, Keep(sSwitchName));
  // Only the name is the token. For "{$DEFINE X}" the action gets DEFINE while the blank after it
  // is still unread.
  sSwitchName->MapChars(kDelimiter, Look(sStart, kEnd, actDirective));
  sSwitchName->MapOtherChars(Error(kInvalidCharacter));

  // The first "/" was already kept, as it could have been a division. The actDropText that ends
  // the comment is what removes it from the text; the "(" of "(*" is handled the same way.
  sSlash->MapChars(TCharSet(u"/"), Skip(sLineComment));
  sSlash->MapChars(TCharSet(u"="), Keep(sStart, kEnd, actWord));
  sSlash->MapChars(TCharSet(u"*"), Keep(sSlashComment));
  sSlash->MapOtherChars(Look(sStart, kEnd, actWord));

  // Only the line feed ends the comment; a carriage return in front of it is skipped as part of
  // the comment.
  sLineComment->MapChars(TCharSet().Add(10), Skip(sStart, 0, actDropText));
  sLineComment->MapOtherChars(Skip(sLineComment));

  sParenOpen->MapChars(TCharSet(u"*"), Skip(sParenComment));
  sParenOpen->MapOtherChars(Look(sStart, kEnd, actWord));

  // The opening star does not count as the closing one: in "(*)" the ")" is read in this state and
  // the comment stays open.
  sParenComment->MapChars(TCharSet(u"*"), Skip(sParenCommentStar));
  sParenComment->MapChars(kEndOfText, OpenCommentAtEnd());
  sParenComment->MapOtherChars(Skip(sParenComment));

  sParenCommentStar->MapChars(TCharSet(u")"), Skip(sStart, 0, actDropText));
  // A further star stays in this state, since it may be the one before ")". In "(***)" the second
  // and third stars both lead here and ")" closes; going back to sParenComment on the third would
  // miss the end.
  sParenCommentStar->MapChars(TCharSet(u"*"), Skip(sParenCommentStar));
  sParenCommentStar->MapChars(kEndOfText, OpenCommentAtEnd());
  sParenCommentStar->MapOtherChars(Skip(sParenComment));

  sSlashComment->MapChars(TCharSet(u"*"), Skip(sSlashCommentStar));
  sSlashComment->MapChars(kEndOfText, OpenCommentAtEnd());
  sSlashComment->MapOtherChars(Skip(sSlashComment));

  sSlashCommentStar->MapChars(TCharSet(u"/"), Skip(sStart, 0, actDropText));
  sSlashCommentStar->MapChars(TCharSet(u"*"), Skip(sSlashCommentStar));
  sSlashCommentStar->MapChars(kEndOfText, OpenCommentAtEnd());
  sSlashCommentStar->MapOtherChars(Skip(sSlashComment));

  // "#" opens either a character code, as in #13 or #$0D, or a string that may span lines, as in
  // #'...'. The "#" itself was skipped, so the text of a code holds just its digits, after "$" for
  // hexadecimal.
  sCharCode->MapChars(kDigit, Keep(sCharCodeDigits));
  sCharCode->MapChars(TCharSet(u"$"), Keep(sCharCodeHexStart));
  sCharCode->MapChars(kSingleQuote, Skip(sMultiQuoted));
  sCharCode->MapChars(kDoubleQuote, Skip(sMultiDoubleQuoted));
  sCharCode->MapOtherChars(Error(kNumberExpected));

  sCharCodeDigits->MapChars(kDigit, Keep(sCharCodeDigits));
  // A quote or another "#" runs the action for this code but does not end the token. So
  // #13#10'abc' is one token made of three pieces, and only the delimiter behind the last piece
  // has kEnd. A blank between pieces ends the token, as it is a delimiter.
  sCharCodeDigits->MapChars(kQuotes, Look(sStart, 0, actCharNumber));
  sCharCodeDigits->MapChars(TCharSet(u"#"), Look(sStart, 0, actCharNumber));
  sCharCodeDigits->MapChars(kDelimiter, Look(sStart, kEnd, actCharNumber));
  sCharCodeDigits->MapOtherChars(Error(kInvalidCharacter));

  sCharCodeHexStart->MapChars(kHexDigit, Keep(sCharCodeHexDigits));
  sCharCodeHexStart->MapOtherChars(Error(kHexDigitExpected));

  sCharCodeHexDigits->MapChars(kHexDigit, Keep(sCharCodeHexDigits));
  sCharCodeHexDigits->MapChars(kQuotes, Look(sStart, 0, actCharHexNumber));
  sCharCodeHexDigits->MapChars(TCharSet(u"#"), Look(sStart, 0, actCharHexNumber));
  sCharCodeHexDigits->MapChars(kDelimiter, Look(sStart, kEnd, actCharHexNumber));
  sCharCodeHexDigits->MapOtherChars(Error(kHexDigitExpected));

  sName->MapChars(kNameChar, Keep(sName));
  // The delimiter stays unread and is taken again from sStart: "a:=1" gives "a" here, and the ":"
  // then starts the next token.
  sName->MapChars(kDelimiter, Look(sStart, kEnd, actWord));
  sName->MapOtherChars(Error(kInvalidCharacter));

  sAmpersand->MapChars(kNameStart, Keep(sForcedName, kStart));
  sAmpersand->MapOtherChars(Error(kInvalidCharacter));

  sForcedName->MapChars(kNameChar, Keep(sForcedName));
  // A name written with "&" closes with its own action instead of actWord; the "&" was skipped and
  // is no longer in the text, so the action is all that tells &begin from begin.
  sForcedName->MapChars(kDelimiter, Look(sStart, kEnd, actPlainName));
  sForcedName->MapOtherChars(Error(kInvalidCharacter));

  // Reached after exactly one digit. A second digit moves on to sIntegerDigits, which has no rows
  // for "x" and "b", so "0x1F" is a hexadecimal number while "10x1" is an error.
  sNumber->MapChars(kDigit, Keep(sIntegerDigits));
  sNumber->MapChars(TCharSet(u"."), Keep(sPoint));
  sNumber->MapChars(TCharSet(u"Ee"), Keep(sExponent));
  sNumber->MapChars(TCharSet(u"Xx"), Keep(sHexDigits));
  sNumber->MapChars(TCharSet(u"Bb"), Keep(sBinaryStart));
  sNumber->MapChars(kDelimiter, Look(sStart, kEnd, actDecNumber));
  sNumber->MapOtherChars(Error(kNumberPointExponentExpected));

  sIntegerDigits->MapChars(kDigit, Keep(sIntegerDigits));
  sIntegerDigits->MapChars(TCharSet(u"."), Keep(sPoint));
  sIntegerDigits->MapChars(TCharSet(u"Ee"), Keep(sExponent));
  sIntegerDigits->MapChars(kDelimiter, Look(sStart, kEnd, actDecNumber));
  sIntegerDigits->MapOtherChars(Error(kNumberPointExponentExpected));

  // "1..": the integer ends before the first dot and the next token starts
  // in Dot, so the two dots become a range.
  sPoint->MapChars(TCharSet(u"."), Look(sDot, kEnd, actDecNumber));
  sPoint->MapChars(kDigit, Keep(sFraction));
  sPoint->MapOtherChars(Error(kNumberExpected));

  sFraction->MapChars(kDigit, Keep(sFraction));
  sFraction->MapChars(TCharSet(u"Ee"), Keep(sExponent));
  // Digits after a point, or after an exponent, make a real number: "1.5" ends here, and "1e5"
  // ends in sExponentDigits with the same action although it has no point.
  sFraction->MapChars(kDelimiter, Look(sStart, kEnd, actRealNumber));
  sFraction->MapOtherChars(Error(kNumberExponentExpected));

  // At most one sign is allowed and at least one digit must follow. "1e-5" passes through
  // sExponentSign to sExponentDigits; "1e" and "1e-" in front of a delimiter are errors.
  sExponent->MapChars(TCharSet(u"+-"), Keep(sExponentSign));
  sExponent->MapChars(kDigit, Keep(sExponentDigits));
  sExponent->MapOtherChars(Error(kNumberMinusExpected));

  sExponentSign->MapChars(kDigit, Keep(sExponentDigits));
  sExponentSign->MapOtherChars(Error(kNumberExpected));

  sExponentDigits->MapChars(kDigit, Keep(sExponentDigits));
  sExponentDigits->MapChars(kDelimiter, Look(sStart, kEnd, actRealNumber));
  sExponentDigits->MapOtherChars(Error(kNumberExpected));

  sDollar->MapChars(kHexDigit, Keep(sHexDigits));
  // In "$(" the "$" becomes a token by itself and the "(" is read again from sStart, where it may
  // still open a comment.
  sDollar->MapChars(TCharSet(u"("), Look(sStart, kEnd, actWord));
  sDollar->MapOtherChars(Error(kHexDigitExpected));

  sHexDigits->MapChars(kHexDigit, Keep(sHexDigits));
  sHexDigits->MapChars(kDelimiter, Look(sStart, kEnd, actHexNumber));
  sHexDigits->MapOtherChars(Error(kHexDigitExpected));

  sBinaryStart->MapChars(kBinDigit, Keep(sBinaryDigits));
  sBinaryStart->MapOtherChars(Error(kBinDigitExpected));

  sBinaryDigits->MapChars(kBinDigit, Keep(sBinaryDigits));
  sBinaryDigits->MapChars(kDelimiter, Look(sStart, kEnd, actBinNumber));
  sBinaryDigits->MapOtherChars(Error(kBinDigitExpected));

  sQuoted->MapChars(kQuotedChar, Keep(sQuoted));
  sQuoted->MapChars(kSingleQuote, Skip(sQuotedEnd));
  sQuoted->MapChars(TCharSet().Add(0).Add(10).Add(13), Error(kStringEndOfLine));

  // A quote seen here may be the end or the first half of a doubled quote. In 'it''s' the first
  // quote after "it" was skipped and the second is kept, so the text becomes it's with a single
  // quote.
  sQuotedEnd->MapChars(kSingleQuote, Keep(sQuoted));
  // A "#" straight after the string continues the same token, as in 'a'#13'b'; the action runs for
  // the piece read so far. The other string ends below have the same row.
  sQuotedEnd->MapChars(TCharSet(u"#"), Look(sStart, 0, actQuoted));
  sQuotedEnd->MapChars(kDelimiter, Look(sStart, kEnd, actQuoted));
  sQuotedEnd->MapOtherChars(Error(kInvalidCharacter));

  sDoubleQuoted->MapChars(kDoubleQuotedChar, Keep(sDoubleQuoted));
  sDoubleQuoted->MapChars(kDoubleQuote, Skip(sDoubleQuotedEnd));
  sDoubleQuoted->MapChars(TCharSet().Add(0), Error(kStringEndOfFile));

  sDoubleQuotedEnd->MapChars(kDoubleQuote, Keep(sDoubleQuoted));
  sDoubleQuotedEnd->MapChars(TCharSet(u"#"), Look(sStart, 0, actQuoted));
  sDoubleQuotedEnd->MapChars(kDelimiter, Look(sStart, kEnd, actQuoted));
  sDoubleQuotedEnd->MapOtherChars(Error(kInvalidCharacter));

  sMultiQuoted->MapChars(kMultiQuotedChar, Keep(sMultiQuoted));
  sMultiQuoted->MapChars(kSingleQuote, Skip(sMultiQuotedEnd));
  sMultiQuoted->MapChars(TCharSet().Add(0), Error(kStringEndOfFile));

  sMultiQuotedEnd->MapChars(kSingleQuote, Keep(sMultiQuoted));
  // The block strings differ from the plain ones in the action they end with, which is why they
  // need states of their own, even for double quotes where the accepted characters are the same.
  sMultiQuotedEnd->MapChars(TCharSet(u"#"), Look(sStart, 0, actQuotedBlock));
  sMultiQuotedEnd->MapChars(kDelimiter, Look(sStart, kEnd, actQuotedBlock));
  sMultiQuotedEnd->MapOtherChars(Error(kInvalidCharacter));

  sMultiDoubleQuoted->MapChars(kDoubleQuotedChar, Keep(sMultiDoubleQuoted));
  sMultiDoubleQuoted->MapChars(kDoubleQuote, Skip(sMultiDoubleQuotedEnd));
  sMultiDoubleQuoted->MapChars(TCharSet().Add(0), Error(kStringEndOfFile));

  sMultiDoubleQuotedEnd->MapChars(kDoubleQuote, Keep(sMultiDoubleQuoted));
  sMultiDoubleQuotedEnd->MapChars(TCharSet(u"#"), Look(sStart, 0, actQuotedBlock));
  sMultiDoubleQuotedEnd->MapChars(kDelimiter, Look(sStart, kEnd, actQuotedBlock));
  sMultiDoubleQuotedEnd->MapOtherChars(Error(kInvalidCharacter));

  // The longest operator wins: ":=" and "+=" are one token, and "p^=q" reads "^=" instead of "^"
  // and "=". In "-1" the digit is in kOperatorEnd, so "-" closes alone and the 1 starts a number.
  sOperatorPrefix->MapChars(TCharSet(u"="), Keep(sStart, kEnd, actWord));
  sOperatorPrefix->MapChars(kOperatorEnd, Look(sStart, kEnd, actWord));
  sOperatorPrefix->MapOtherChars(Error(kEqualExpected));

  sGreater->MapChars(TCharSet(u"="), Keep(sStart, kEnd, actWord));
  // No operator has more than two characters, so ">>=" gives ">>" and then "=".
  sGreater->MapChars(TCharSet(u">"), Keep(sStart, kEnd, actWord));
  sGreater->MapChars(kOperatorEnd, Look(sStart, kEnd, actWord));
  sGreater->MapOtherChars(Error(kEqualExpected));

  sLess->MapChars(TCharSet(u"="), Keep(sStart, kEnd, actWord));
  sLess->MapChars(TCharSet(u">"), Keep(sStart, kEnd, actWord));
  sLess->MapChars(TCharSet(u"<"), Keep(sStart, kEnd, actWord));
  sLess->MapChars(kOperatorEnd, Look(sStart, kEnd, actWord));
  sLess->MapOtherChars(Error(kGreaterOrEqualExpected));

  sEqual->MapChars(TCharSet(u">"), Keep(sStart, kEnd, actWord));
  sEqual->MapChars(kOperatorEnd, Look(sStart, kEnd, actWord));
  sEqual->MapOtherChars(Error(kGreaterExpected));

  // This state is entered with a fresh "." from sStart, or from sPoint when the number "1" of
  // "1..5" has just ended. In the second case the first point was consumed while the number was
  // read and only the second is met here, so the range has its own action instead of relying on
  // the text being "..".
  sDot->MapChars(TCharSet(u"."), Keep(sStart, kEnd, actRangeDots));
  sDot->MapOtherChars(Look(sStart, kEnd, actWord));

  // Comes after the rows of all states; new states and rows belong above it.
  Seal();
}

// Builds a new table on each call, so a caller that wants to share one has to hold on to the
// reference.
Ref<TPascalTokenizerStateRules> MakePascalRules() { return MakeRef<TPascalTokenizerStateRules>(); }

}  // namespace zym
