// The language service: what an editor asks about a script while it is
// being written. A document is compiled with the symbol dictionary and the
// context map kept, and the answers are read from them: the messages with
// their ranges, the declaration of the name under the cursor, its uses,
// its declaration text and type, an outline, the names that can be typed
// at a place (the members after a "."), the routine and parameter of the
// call being written, and the edits that rename a script's symbol across
// the document and the units it uses.
//
//   zym::TzymCodeInsight insight;
//   insight.SetReader([](const zym::TInsightRequest& r) -> std::optional<zym::TInsightSource> {
//     ... the unit's or include file's text, and the document it comes from ...
//   });
//   insight.Update(u"demo.pas", text);
//   for (const zym::TInsightDiagnostic& d : insight.Diagnostics(u"demo.pas")) ...
//   if (auto to = insight.Definition(u"demo.pas", {12, 5})) ... to->Document, to->Range ...
//
// Documents are named by the host (a path, a URI): the service only
// compares the names. Positions count as the engine's do: lines and columns
// from 1, a column in UTF-16 code units of the line (a tab is one column).
// A range ends before its End.
//
// Threads: Cancel may be called from any thread, at any time; it stops the
// Update in progress (a Cancel before an Update starts has no effect), which
// then leaves the document's previous answers in place. Every other call is
// made from one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "zym/exec/program.h"
#include "zym/util/ustring.h"

namespace zym {

class TZymScript;
class TSymbol;
class TSourceFile;

struct TInsightPos {
  int32_t Line = 0;
  int32_t Column = 0;
  bool operator==(const TInsightPos&) const = default;
};

struct TInsightRange {
  TInsightPos Start;
  TInsightPos End;  // the first position after the range
  bool operator==(const TInsightRange&) const = default;
};

struct TInsightLocation {
  UnicodeString Document;
  TInsightRange Range;
};

enum TInsightSeverity : uint8_t { isError, isWarning, isHint, isInfo };

struct TInsightDiagnostic {
  // A unit's or an include file's messages name its document (empty when
  // the reader did not give it: the engine's own search found the file).
  UnicodeString Document;
  TInsightRange Range;  // the name (or the one character) the message stands at
  TInsightSeverity Severity = isError;
  UnicodeString Text;
  // For a message of another source: where the compiled document names the
  // unit or include file that leads to it (its uses clause, its switch).
  std::optional<TInsightRange> Reached;
  UnicodeString Source;  // that source's name, as the compiler registered it
};

// What a symbol is, for an outline's or a completion list's icons.
enum TInsightKind : uint8_t {
  ikVariable,
  ikConstant,
  ikParameter,
  ikField,
  ikProperty,
  ikType,
  ikClass,
  ikRecord,
  ikInterface,
  ikEnumeration,
  ikFunction,
  ikMethod,
  ikConstructor,
  ikDestructor,
  ikUnit,
};

struct TInsightHover {
  UnicodeString Declaration;  // the symbol as a declaration shows it ("function Twice(n: Integer): Integer")
  UnicodeString Type;         // the name of its type; empty for a type, a unit or a procedure
  TInsightRange Range;        // the name under the cursor
};

struct TInsightOutlineItem {
  UnicodeString Name;
  TInsightKind Kind = ikFunction;
  TInsightRange Range;      // the whole declaration
  TInsightRange NameRange;  // its name
  std::vector<TInsightOutlineItem> Children;
};

struct TInsightCompletion {
  UnicodeString Name;
  TInsightKind Kind = ikVariable;
  UnicodeString Detail;  // the declaration text; empty when the symbol cannot give one
};

struct TInsightParameter {
  UnicodeString Label;          // "const s: String"
  int32_t Start = 0, End = 0;   // where Label stands in the signature's label (0-based, end excluded)
};

struct TInsightSignature {
  UnicodeString Label;  // the routine's declaration text
  std::vector<TInsightParameter> Parameters;
};

struct TInsightSignatureHelp {
  std::vector<TInsightSignature> Signatures;  // one per overload
  // The overload the call was resolved to when it takes the arguments
  // written so far, else the first one that does.
  int32_t ActiveSignature = 0;
  int32_t ActiveParameter = 0;  // the argument the cursor is in, from 0
};

struct TInsightEdit {
  UnicodeString Document;
  TInsightRange Range;
  UnicodeString NewText;
};

// The edits of a rename, in document order per document; or, when the
// rename is refused, none and the reason in Error.
struct TInsightRename {
  std::vector<TInsightEdit> Edits;
  UnicodeString Error;
};

// A source the compiled document names: a unit (by its name, as written
// in a uses clause) or an include file (as the switch writes it).
struct TInsightRequest {
  UnicodeString Name;
  bool IsUnit = false;
  UnicodeString FromDocument;  // the document being compiled
};

struct TInsightSource {
  UnicodeString Document;  // how the host names the text's document (answers refer to it)
  UnicodeString Text;
};

// Answers the source a request names, or none (then the engine's own
// search applies: the script paths, or the message that it is missing).
using TInsightReader = std::function<std::optional<TInsightSource>(const TInsightRequest& request)>;

class TzymCodeInsight {
 public:
  // The message a refused rename gives for a symbol no script declares.
  static constexpr char16_t kRenameNotScript[] = u"\"%s\" is not declared by a script and cannot be renamed";
  // ... for a symbol whose declaring source the reader did not give.
  static constexpr char16_t kRenameNoDocument[] = u"\"%s\" is declared in \"%s\", which is not an editable document";
  static constexpr char16_t kRenameInvalid[] = u"\"%s\" is not a valid identifier";
  static constexpr char16_t kRenameNothing[] = u"No symbol to rename at this place";
  static constexpr char16_t kRenameUnit[] = u"The unit \"%s\" is named after its file and cannot be renamed here";
  static constexpr char16_t kRenameTaken[] = u"\"%s\" is already declared where \"%s\" is used";
  static constexpr char16_t kRenameErrors[] =
      u"The script has errors: a rename needs all of its places, fix them first";

  // A service with its own engine, which keeps the dictionary and the map.
  TzymCodeInsight();
  ~TzymCodeInsight();
  TzymCodeInsight(const TzymCodeInsight&) = delete;
  TzymCodeInsight& operator=(const TzymCodeInsight&) = delete;

  // The engine documents are compiled with: a host attaches its units and
  // sets its options here (each Update turns the dictionary and the map
  // on). Its
  // unit and include events and its cancel flag belong to the service
  // (SetReader, Cancel) and are replaced for each Update.
  TZymScript& Engine() noexcept { return *engine_; }
  void SetReader(TInsightReader reader) { reader_ = std::move(reader); }

  // Compiles `text` as the document `name` and keeps the result for the
  // questions below. False when Cancel stopped it: the document then keeps
  // its previous text and answers.
  bool Update(const UnicodeString& name, const UnicodeString& text);
  // Forgets the document.
  void Close(const UnicodeString& name);
  bool IsOpen(const UnicodeString& name) const { return documents_.count(name) != 0; }
  // The text the document's answers were made from.
  const UnicodeString* Text(const UnicodeString& name) const;
  // The documents the reader gave for the document's last compile (its
  // units and include files): after one of them changes, its answers are
  // out of date.
  std::vector<UnicodeString> SourcesOf(const UnicodeString& name) const;
  // Stops the Update running on another thread.
  void Cancel() noexcept { cancel_.store(true, std::memory_order_relaxed); }

  // Every message of the last compile, in the order given; units and
  // include files name their own documents.
  std::vector<TInsightDiagnostic> Diagnostics(const UnicodeString& name) const;
  // While the document has errors, the questions below about a name that
  // its compile did not reach (an error stops a compile) are answered from
  // its last compile without errors, where the lines around the change are
  // as they were.
  //
  // Where the symbol under the cursor is declared, or none (no symbol, or
  // declared by no script source).
  std::optional<TInsightLocation> Definition(const UnicodeString& name, TInsightPos at) const;
  // Every place the symbol under the cursor is written, in the document,
  // its units and include files, and the other open documents that read
  // the one declaring it; the declarations with them or not.
  std::vector<TInsightLocation> References(const UnicodeString& name, TInsightPos at, bool withDeclaration) const;
  std::optional<TInsightHover> Hover(const UnicodeString& name, TInsightPos at) const;
  // The document's routines, types and properties with their nesting.
  std::vector<TInsightOutlineItem> Outline(const UnicodeString& name) const;
  // The names visible at the cursor that start with what is typed before
  // it; after "x." the members of x's type (or of the type x).
  std::vector<TInsightCompletion> Completion(const UnicodeString& name, TInsightPos at) const;
  // The call whose argument list holds the cursor: its routine's overloads
  // and the argument being written; none outside a call.
  std::optional<TInsightSignatureHelp> SignatureHelp(const UnicodeString& name, TInsightPos at) const;
  // Renames the script symbol under the cursor at all its written places
  // (as References finds them).
  // Refused: a script with errors (a compile stopped by one has not seen
  // the places after it), a symbol of the system's or the host's units, a
  // unit, a new name that is no identifier or a keyword, and a new name
  // that already means another symbol at one of those places (a script's,
  // a value, or one that is used: the rename would change what a name
  // there refers to).
  TInsightRename Rename(const UnicodeString& name, TInsightPos at, const UnicodeString& newName) const;

 private:
  struct TDocument;
  struct TFound;
  const TDocument* Find(const UnicodeString& name) const;
  // Renames `s` at its places in `doc`'s sources; false (with the reason,
  // and no edits) when refused.
  bool RenameIn(const TDocument& doc, TSymbol* s, const UnicodeString& newName, TInsightRename& out) const;
  // Where `s` is declared, in a document the service knows.
  std::optional<TInsightLocation> DeclarationOf(const TDocument& doc, TSymbol* s) const;
  // The symbol of `doc`'s compile declared at `declared`, or none.
  TSymbol* SymbolDeclaredAt(const TDocument& doc, const TInsightLocation& declared) const;
  // Whether `doc` is `document` or its compile read it.
  bool Reads(const TDocument& doc, const UnicodeString& document) const;
  // Where the document names the unit or include file that leads to `file`.
  std::optional<TInsightRange> ReachOf(const TDocument& doc, const TSourceFile* file) const;
  // The symbol whose written name covers `at`, with the range of that name.
  std::optional<TFound> SymbolAt(const TDocument& doc, TInsightPos at) const;
  // Relates the lines of a document with errors to its Earlier compile's.
  static void MapLines(TDocument& doc);
  // The compile that knows the symbol at `at`: the document's own, else
  // (with `at` moved to its lines) the last one without errors.
  const TDocument* Answering(const TDocument& doc, TInsightPos& at) const;
  // Moves a range of `from`'s answer to `doc`'s lines; false when it stands
  // in the changed part.
  bool MapBack(const TDocument& doc, const TDocument& from, const UnicodeString& document, TInsightRange& range) const;

  Ref<TZymScript> engine_;
  TInsightReader reader_;
  std::map<UnicodeString, std::unique_ptr<TDocument>> documents_;
  std::atomic<bool> cancel_{false};
};

}  // namespace zym
