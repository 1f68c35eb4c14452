// What the editor asks of the engine about the script it shows: the
// messages of a compile with their ranges and, from that compile's symbol
// dictionary and context map, declarations, hover texts, completions, the
// outline and the places a rename changes.
//
// Positions are 1-based lines and 1-based columns counted in UTF-16 units
// of the editor's text; a range's end column is one past its last unit.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumarc {

struct TSourceRange {
  int Line = 0;
  int Column = 0;
  int EndLine = 0;
  int EndColumn = 0;
  friend bool operator==(const TSourceRange&, const TSourceRange&) = default;
};

enum class TInsightSeverity { Error, Warning, Hint };

struct TInsightMessage {
  TInsightSeverity Severity = TInsightSeverity::Error;
  TSourceRange Range;
  std::u16string Text;
};

// Where a symbol is declared: in the editor's text when `File` is empty,
// else in that file (a unit), at `Range` of it.
struct TInsightLocation {
  std::u16string File;
  TSourceRange Range;
};

enum class TInsightKind { Unit, Type, Class, Record, Interface, Routine, Method, Constructor, Destructor, Property,
                          Field, Constant, Variable, Other };

struct TInsightOutlineItem {
  std::u16string Name;
  TInsightKind Kind = TInsightKind::Other;
  // Where the item's region begins and ends.
  TSourceRange Range;
  std::vector<TInsightOutlineItem> Children;
};

struct TInsightCompletion {
  std::u16string Name;
  TInsightKind Kind = TInsightKind::Other;
  // The declaration, shown beside the name (may be empty).
  std::u16string Detail;
};

// The call whose argument list holds a position: the routine's
// declaration and where the argument being written stands in it.
struct TInsightSignature {
  std::u16string Label;
  // The parameter's place in Label (0-based, end excluded); equal when the
  // argument is beyond the routine's parameters.
  int ParameterStart = 0;
  int ParameterEnd = 0;
  // The routine's overloads; Label is the one the arguments fit.
  int Overloads = 1;
};

struct TInsightRename {
  std::vector<TSourceRange> Places;
  std::u16string Error;
};

class ICodeInsight {
 public:
  virtual ~ICodeInsight() = default;
  // Compiles `text` as the main script; the queries below answer about the
  // last compile that was not cancelled. False when Cancel stopped it.
  // Compile and the queries are called from one thread at a time.
  virtual bool Compile(const std::u16string& text) = 0;
  // Stops the compile running on another thread; may be called from any
  // thread at any time.
  virtual void Cancel() noexcept {}
  // The last compile's messages that stand in the editor's text.
  virtual std::vector<TInsightMessage> Messages() const = 0;
  // The declaration of the name at a position, if it is known.
  virtual std::optional<TInsightLocation> Definition(int line, int column) const = 0;
  // The declaration of the name at a position as the engine displays it,
  // with its type; empty when no symbol stands there.
  virtual std::u16string Hover(int line, int column) const = 0;
  // The names visible at a position, or the members of what stands before
  // a "." before the name being typed there.
  virtual std::vector<TInsightCompletion> Completions(int line, int column) const = 0;
  // The script's types, routines and their members, nested as declared.
  virtual std::vector<TInsightOutlineItem> Outline() const = 0;
  // The places a rename of the symbol at a position to `newName` changes,
  // in the editor's text; or none and the reason it is refused (a symbol
  // the script does not declare, an invalid name, places in other files).
  virtual TInsightRename Rename(int line, int column, const std::u16string& newName) const = 0;
  // The call being written at a position, if any.
  virtual std::optional<TInsightSignature> Signature(int line, int column) const = 0;
  // The file the editor's text was read from (empty for a new text): units
  // and include files are looked for beside it.
  virtual void SetScriptFile(const std::string& path) { (void)path; }
};

}  // namespace lumarc
