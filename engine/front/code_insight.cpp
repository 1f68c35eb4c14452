#include "zym/front/code_insight.h"

#include <algorithm>
#include <tuple>

#include "zym/front/engine.h"
#include "zym/lexer/messages.h"
#include "zym/lexer/tokens.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/context_map.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_dictionary.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/format.h"
#include "zym/util/textcompare.h"

namespace zym {

// A compiled document: its text, the program compiled from it, and the
// documents its units and include files came from (by source name).
struct TzymCodeInsight::TDocument {
  UnicodeString Text;
  Ref<IzymProgram> Program;
  std::vector<std::pair<UnicodeString, UnicodeString>> Sources;
  UnicodeString Name;
  // While the text has errors: the last compile without any, and how its
  // lines map to this text's (the lines before the first changed one and
  // those after the last keep their places, shifted by Shift).
  std::unique_ptr<TDocument> Earlier;
  int32_t SamePrefix = 0, SameSuffix = 0, Lines = 0, Shift = 0;

  ~TDocument() {
    if (Program) Program->Close();
  }

  // The document a source file of the program belongs to; false when the
  // reader did not give it (the script paths found it, or it is unknown).
  bool DocumentOf(const TSourceFile* file, UnicodeString& out) const {
    if (InThisDocument(file)) {
      out = Name;
      return true;
    }
    for (const auto& [source, document] : Sources)
      if (SameTextFast(source.view(), file->FileName.view())) {
        out = document;
        return true;
      }
    return false;
  }
  bool InThisDocument(const TSourceFile* file) const {
    return !file || file == Program->SourceFiles().MainScript() ||
           file->FileName == std::u16string_view(kMainModuleName);
  }
  // This text's line as Earlier's, or 0 in the changed part.
  int32_t EarlierLine(int32_t line) const {
    if (line <= SamePrefix) return line;
    if (line > Lines - SameSuffix && line <= Lines) return line - Shift;
    return 0;
  }
  // Earlier's line as this text's, or 0 in the changed part.
  int32_t LineFromEarlier(int32_t line) const {
    if (line <= SamePrefix) return line;
    if (line > Lines - Shift - SameSuffix && line <= Lines - Shift) return line + Shift;
    return 0;
  }
};

struct TzymCodeInsight::TFound {
  TSymbol* Symbol = nullptr;
  TInsightRange Range;
};

namespace {

bool IsNameChar(char16_t c) {
  return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 127;
}

// Line `line` (1-based) of `text`, without its line break.
std::u16string_view LineOf(std::u16string_view text, int32_t line) {
  size_t start = 0;
  for (int32_t i = 1; i < line; ++i) {
    start = text.find(u'\n', start);
    if (start == std::u16string_view::npos) return {};
    ++start;
  }
  size_t end = text.find(u'\n', start);
  std::u16string_view s = text.substr(start, end == std::u16string_view::npos ? end : end - start);
  if (!s.empty() && s.back() == u'\r') s.remove_suffix(1);
  return s;
}

// The offset of a position in `text`, or npos past its end.
size_t OffsetOf(std::u16string_view text, TInsightPos at) {
  size_t start = 0;
  for (int32_t i = 1; i < at.Line; ++i) {
    start = text.find(u'\n', start);
    if (start == std::u16string_view::npos) return std::u16string_view::npos;
    ++start;
  }
  return std::min(text.size(), start + size_t(std::max(at.Column, 1) - 1));
}

TInsightPos PosAtOffset(std::u16string_view text, size_t offset) {
  TInsightPos p{1, 1};
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == u'\n') {
      ++p.Line;
      p.Column = 1;
    } else {
      ++p.Column;
    }
  }
  return p;
}

TInsightRange NameRange(int32_t line, int32_t column, int32_t width) {
  return {{line, column}, {line, column + std::max(width, 1)}};
}

UnicodeString SafeDeclaration(const TSymbol* s) {
  // Some symbols of host units cannot describe themselves.
  try {
    UnicodeString text = s->DeclarationText();
    if (!text.IsEmpty()) return text;
  } catch (const Exception&) {
  }
  try {
    return s->DisplayText();
  } catch (const Exception&) {
    return s->Name();
  }
}

TInsightKind KindOf(const TSymbol* s) {
  if (s->IsOfClass(TUnitSymbol::StaticClass()) || s->IsOfClass(TUnitMainSymbol::StaticClass())) return ikUnit;
  if (s->IsOfClass(TFuncSymbol::StaticClass()) && !s->DenotesType()) {
    switch (static_cast<const TFuncSymbol*>(s)->Kind()) {
      case rkConstructor:
        return ikConstructor;
      case rkDestructor:
        return ikDestructor;
      default:
        return s->IsOfClass(TMethodSymbol::StaticClass()) ? ikMethod : ikFunction;
    }
  }
  if (s->IsOfClass(TClassSymbol::StaticClass())) return ikClass;
  if (s->IsOfClass(TRecordSymbol::StaticClass())) return ikRecord;
  if (s->IsOfClass(TInterfaceSymbol::StaticClass())) return ikInterface;
  if (s->IsOfClass(TEnumerationSymbol::StaticClass())) return ikEnumeration;
  if (s->DenotesType()) return ikType;
  if (s->IsOfClass(TFieldSymbol::StaticClass())) return ikField;
  if (s->IsOfClass(TPropertySymbol::StaticClass())) return ikProperty;
  if (s->IsOfClass(TParamSymbol::StaticClass())) return ikParameter;
  if (s->IsOfClass(TConstSymbol::StaticClass())) return ikConstant;
  return ikVariable;
}

// Names the compiler makes for itself ("$i file", "_implicit_x") that no
// one writes.
bool IsMadeName(std::u16string_view name) {
  return name.empty() || name[0] == u'$' || name.substr(0, 10) == u"_implicit_";
}

// Adds the names of `table` and (unless `own`) of its parents, each name
// once (the nearest wins), those starting with `prefix` (ignoring case).
void CollectNames(TSymbolTable* table, std::u16string_view prefix, std::vector<TSymbol*>& into,
                  std::vector<TSymbolTable*>& visited, bool own = false) {
  if (!table || std::find(visited.begin(), visited.end(), table) != visited.end()) return;
  visited.push_back(table);
  for (int32_t i = 0; i < table->SymbolTotal(); ++i) {
    TSymbol* s = table->Symbols(i);
    const std::u16string_view name = s->Name().view();
    if (IsMadeName(name) || name.size() < prefix.size() || !SameTextFast(name.substr(0, prefix.size()), prefix))
      continue;
    const bool known =
        std::any_of(into.begin(), into.end(), [&](TSymbol* o) { return SameTextFast(o->Name().view(), name); });
    if (!known) into.push_back(s);
  }
  if (own) return;
  for (int32_t i = 0; i < table->ParentTotal(); ++i) CollectNames(table->Parents(i), prefix, into, visited);
}

// The tables a name at `pos` is looked up in, innermost first.
std::vector<TSymbolTable*> ScopesAt(IzymProgram& program, const TScriptPos& pos) {
  std::vector<TSymbolTable*> scopes;
  if (TzymSourceContextMap* map = program.ContextMap())
    for (TzymSourceContext* c = map->FindContext(pos); c; c = c->Parent)
      if (c->LocalTable()) scopes.push_back(c->LocalTable());
  if (program.MainTable()) scopes.push_back(program.MainTable());
  return scopes;
}

// The interface of a unit named before a ".", or none.
TSymbolTable* UnitTableOf(TSymbol* base) {
  if (base && base->IsOfClass(TUnitSymbol::StaticClass())) base = static_cast<TUnitSymbol*>(base)->MainSymbol();
  if (base && base->IsOfClass(TUnitMainSymbol::StaticClass())) return static_cast<TUnitMainSymbol*>(base)->Table();
  return nullptr;
}

// The members of the type a symbol has, or of the type it is.
TMembersSymbolTable* MembersOf(TSymbol* base) {
  if (!base) return nullptr;
  TTypeSymbol* type = base->DenotesType() ? static_cast<TTypeSymbol*>(base) : base->SymType();
  if (type) type = type->WithoutAlias();
  if (type && type->IsOfClass(TCompositeTypeSymbol::StaticClass()))
    return static_cast<TCompositeTypeSymbol*>(type)->Members();
  return nullptr;
}

// The text up to `end` with strings and comments blanked, so that the
// brackets and commas left are the code's own.
std::u16string CodeOnly(std::u16string_view text, size_t end) {
  std::u16string out(text.substr(0, end));
  size_t i = 0;
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < out.size(); ++k)
      if (out[k] != u'\n') out[k] = u' ';
  };
  while (i < out.size()) {
    const char16_t c = out[i];
    size_t close = std::u16string::npos;
    if (c == u'\'' || c == u'"') {
      close = out.find(c, i + 1);
      // An unclosed string on the cursor's line runs to the cursor.
      const size_t lineEnd = out.find(u'\n', i + 1);
      if (close == std::u16string::npos || (lineEnd != std::u16string::npos && close > lineEnd)) close = lineEnd;
      if (close != std::u16string::npos) ++close;
    } else if (c == u'{') {
      close = out.find(u'}', i + 1);
      if (close != std::u16string::npos) ++close;
    } else if (c == u'(' && i + 1 < out.size() && out[i + 1] == u'*') {
      close = out.find(u"*)", i + 2);
      if (close != std::u16string::npos) close += 2;
    } else if (c == u'/' && i + 1 < out.size() && out[i + 1] == u'/') {
      close = out.find(u'\n', i);
    } else {
      ++i;
      continue;
    }
    if (close == std::u16string::npos) close = out.size();
    blank(i, close);
    i = close;
  }
  return out;
}

// The compiler's warning on a unit whose name is not its file's.
constexpr char16_t kUnitFileMismatch[] = u"Unit name does not match file name";

// A document name's file name without folders and extension
// ("file:///a/Shapes.pas" -> "Shapes").
std::u16string_view BaseName(std::u16string_view name) {
  const size_t slash = name.find_last_of(u"/\\");
  if (slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string_view::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

// The first place `text` writes `name` as a word of its own (ignoring
// case): where a compile that stopped inside a unit or include file before
// recording its name had read it.
std::optional<TInsightRange> NamedInText(std::u16string_view text, std::u16string_view name) {
  if (name.empty()) return std::nullopt;
  for (size_t i = 0; i + name.size() <= text.size(); ++i) {
    if (!SameTextFast(text.substr(i, name.size()), name)) continue;
    const bool before = i == 0 || !IsNameChar(text[i - 1]);
    const bool after = i + name.size() == text.size() || !IsNameChar(text[i + name.size()]);
    if (!before || !after) continue;
    const TInsightPos start = PosAtOffset(text, i);
    return NameRange(start.Line, start.Column, int32_t(name.size()));
  }
  return std::nullopt;
}

bool ValidIdentifier(std::u16string_view name) {
  if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) return false;
  if (!std::all_of(name.begin(), name.end(), IsNameChar)) return false;
  return KeywordKind(name) == ttNAME;
}

}  // namespace

TzymCodeInsight::TzymCodeInsight() : engine_(MakeRef<TZymScript>()) {
  TCompilerOptions options = engine_->Config().CompilerOptions();
  options.Include(coSymbolDictionary);
  options.Include(coContextMap);
  engine_->Config().SetCompilerOptions(options);
}

TzymCodeInsight::~TzymCodeInsight() {
  // The programs go before the engine whose tables they refer to.
  documents_.clear();
}

const TzymCodeInsight::TDocument* TzymCodeInsight::Find(const UnicodeString& name) const {
  auto it = documents_.find(name);
  return it == documents_.end() || !it->second->Program ? nullptr : it->second.get();
}

const UnicodeString* TzymCodeInsight::Text(const UnicodeString& name) const {
  const TDocument* doc = Find(name);
  return doc ? &doc->Text : nullptr;
}

std::vector<UnicodeString> TzymCodeInsight::SourcesOf(const UnicodeString& name) const {
  std::vector<UnicodeString> out;
  if (const TDocument* doc = Find(name))
    for (const auto& source : doc->Sources)
      if (std::find(out.begin(), out.end(), source.second) == out.end()) out.push_back(source.second);
  return out;
}

void TzymCodeInsight::Close(const UnicodeString& name) { documents_.erase(name); }

bool TzymCodeInsight::Update(const UnicodeString& name, const UnicodeString& text) {
  cancel_.store(false, std::memory_order_relaxed);
  auto next = std::make_unique<TDocument>();
  next->Name = name;
  next->Text = text;

  // The reader answers for this compile only: the hooks are the engine's
  // and are taken down again when it ends.
  TzymConfiguration& config = engine_->Config();
  // The answers are read from these, whatever options a host set.
  TCompilerOptions options = config.CompilerOptions();
  options.Include(coSymbolDictionary);
  options.Include(coContextMap);
  config.SetCompilerOptions(options);
  auto ask = [this, &name, &next](const UnicodeString& source, bool unit, UnicodeString& into) {
    if (!reader_) return;
    if (std::optional<TInsightSource> given = reader_({source, unit, name})) {
      into = given->Text;
      next->Sources.emplace_back(source, given->Document);
    }
  };
  config.SetOnNeedUnit([&ask](const UnicodeString& unit, UnicodeString& source) -> Ref<IzymUnit> {
    ask(unit, true, source);
    return nullptr;
  });
  config.SetOnInclude([&ask](const UnicodeString& file, UnicodeString& source) { ask(file, false, source); });
  config.SetCompileCancelFlag(&cancel_);
  struct TRestore {
    TzymConfiguration& c;
    ~TRestore() {
      c.SetOnNeedUnit({});
      c.SetOnInclude({});
      c.SetCompileCancelFlag(nullptr);
    }
  } restore{config};

  next->Program = engine_->Compile(text);
  if (cancel_.load(std::memory_order_relaxed)) return false;
  std::unique_ptr<TDocument>& slot = documents_[name];
  if (next->Program->Msgs().ErrorsFound() && slot && slot->Program) {
    // A compile that stopped at an error knows nothing of the text after
    // it: the last compile without errors answers there.
    next->Earlier = slot->Earlier ? std::move(slot->Earlier) : std::move(slot);
    MapLines(*next);
  }
  slot = std::move(next);
  return true;
}

void TzymCodeInsight::MapLines(TDocument& doc) {
  auto lines = [](std::u16string_view text) {
    std::vector<std::u16string_view> out;
    size_t start = 0;
    for (size_t end; (end = text.find(u'\n', start)) != std::u16string_view::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    out.push_back(text.substr(start));
    return out;
  };
  const std::vector<std::u16string_view> now = lines(doc.Text.view()), before = lines(doc.Earlier->Text.view());
  const size_t shorter = std::min(now.size(), before.size());
  size_t prefix = 0, suffix = 0;
  while (prefix < shorter && now[prefix] == before[prefix]) ++prefix;
  while (suffix < shorter - prefix && now[now.size() - 1 - suffix] == before[before.size() - 1 - suffix]) ++suffix;
  doc.SamePrefix = int32_t(prefix);
  doc.SameSuffix = int32_t(suffix);
  doc.Lines = int32_t(now.size());
  doc.Shift = int32_t(now.size()) - int32_t(before.size());
}

const TzymCodeInsight::TDocument* TzymCodeInsight::Answering(const TDocument& doc, TInsightPos& at) const {
  if (!doc.Earlier || SymbolAt(doc, at)) return &doc;
  const int32_t line = doc.EarlierLine(at.Line);
  if (line == 0) return &doc;
  at.Line = line;
  return doc.Earlier.get();
}

bool TzymCodeInsight::MapBack(const TDocument& doc, const TDocument& from, UnicodeString const& document,
                              TInsightRange& range) const {
  if (&from == &doc || document != doc.Name) return true;
  const int32_t line = doc.LineFromEarlier(range.Start.Line);
  if (line == 0) return false;
  range.End.Line += line - range.Start.Line;
  range.Start.Line = line;
  return true;
}

std::vector<TInsightDiagnostic> TzymCodeInsight::Diagnostics(const UnicodeString& name) const {
  std::vector<TInsightDiagnostic> out;
  const TDocument* doc = Find(name);
  if (!doc) return out;
  TzymCompileMessageList& msgs = doc->Program->Msgs();
  for (int32_t i = 0; i < msgs.Count(); ++i) {
    TzymMessage* m = msgs.GetMsg(i);
    TInsightDiagnostic d;
    d.Text = m->Text();
    if (m->Class().InheritsFrom(THintMessage::StaticClass()))
      d.Severity = isHint;
    else if (m->Class().InheritsFrom(TWarningMessage::StaticClass()))
      d.Severity = isWarning;
    else if (m->Class().InheritsFrom(TErrorMessage::StaticClass()))
      d.Severity = isError;
    else
      d.Severity = isInfo;
    d.Document = name;
    d.Range = NameRange(1, 1, 1);
    if (m->Class().InheritsFrom(TScriptMessage::StaticClass())) {
      const TScriptPos& p = static_cast<TScriptMessage*>(m)->Pos();
      if (!doc->InThisDocument(p.SourceFile)) {
        d.Source = p.SourceFile->FileName;
        d.Reached = ReachOf(*doc, p.SourceFile);
        if (!doc->DocumentOf(p.SourceFile, d.Document)) d.Document = UnicodeString();
        if (d.Document.IsEmpty() && !d.Reached) continue;
      }
      const int32_t line = std::max(p.Line, 1), column = std::max(p.Column, 1);
      // The range covers the name (or at least the character) the message
      // stands at.
      const std::u16string_view code = p.SourceFile ? p.SourceFile->Code.view() : doc->Text.view();
      const std::u16string_view lineText = LineOf(code, line);
      int32_t end = column - 1;
      while (size_t(end) < lineText.size() && IsNameChar(lineText[size_t(end)])) ++end;
      d.Range = NameRange(line, column, end - (column - 1));
      // A unit edited as a document of its own is compiled as the main
      // source, whose registered name is no file's: the document's name
      // says whether the unit's name matches its file.
      if (d.Severity == isWarning && d.Text == kUnitFileMismatch && d.Document == name &&
          SameTextFast(lineText.substr(size_t(column - 1), size_t(end - (column - 1))), BaseName(name.view())))
        continue;
    }
    out.push_back(std::move(d));
  }
  return out;
}

std::optional<TInsightRange> TzymCodeInsight::ReachOf(const TDocument& doc, const TSourceFile* file) const {
  TzymSymbolDictionary* dict = doc.Program->SymbolDictionary();
  if (!dict) return std::nullopt;
  // The unit or include symbol named after the file, where a source names
  // it; a unit used by a unit leads through that one, up to the document.
  for (int32_t depth = 0; file && depth < 64; ++depth) {
    const TSymbolPositionRec* naming = nullptr;
    for (int32_t i = 0; i < dict->Count() && !naming; ++i) {
      TSymbolPositionList* list = dict->Items(i);
      TSymbol* s = list->Symbol();
      const bool unit = (s->IsOfClass(TUnitSymbol::StaticClass()) || s->IsOfClass(TUnitMainSymbol::StaticClass())) &&
                        SameTextFast(s->Name().view(), file->FileName.view());
      const bool include =
          s->IsOfClass(TIncludeSymbol::StaticClass()) && s->Name().view().substr(3) == file->FileName.view();
      if (!unit && !include) continue;
      for (int32_t j = 0; j < list->Count() && !naming; ++j) {
        const TSymbolPositionRec& rec = (*list)[j];
        if (rec.Kinds.Has(ukReference) && !rec.Kinds.Has(ukImplicit) && rec.SourceFile != file) naming = &rec;
      }
    }
    if (!naming) return NamedInText(doc.Text.view(), file->FileName.view());
    if (doc.InThisDocument(naming->SourceFile)) {
      // An include switch is recorded at the file's name, a unit at its own.
      const std::u16string_view line = LineOf(naming->SourceFile->Code.view(), naming->Line);
      int32_t end = naming->Column - 1;
      while (size_t(end) < line.size() && line[size_t(end)] != u'}' && line[size_t(end)] != u';' &&
             line[size_t(end)] != u',' && line[size_t(end)] != u' ')
        ++end;
      return NameRange(naming->Line, naming->Column, end - (naming->Column - 1));
    }
    file = naming->SourceFile;
  }
  return std::nullopt;
}

std::optional<TzymCodeInsight::TFound> TzymCodeInsight::SymbolAt(const TDocument& doc, TInsightPos at) const {
  TzymSymbolDictionary* dict = doc.Program->SymbolDictionary();
  if (!dict) return std::nullopt;
  for (int32_t i = 0; i < dict->Count(); ++i) {
    TSymbolPositionList* list = dict->Items(i);
    const int32_t width = list->Symbol()->Name().Length();
    for (int32_t j = 0; j < list->Count(); ++j) {
      const TSymbolPositionRec& rec = (*list)[j];
      if (rec.Kinds.Has(ukImplicit) || !doc.InThisDocument(rec.SourceFile)) continue;
      if (rec.Line == at.Line && at.Column >= rec.Column && at.Column < rec.Column + width)
        return TFound{list->Symbol(), NameRange(rec.Line, rec.Column, width)};
    }
  }
  return std::nullopt;
}

std::optional<TInsightLocation> TzymCodeInsight::Definition(const UnicodeString& name, TInsightPos at) const {
  const TDocument* current = Find(name);
  if (!current) return std::nullopt;
  const TDocument* doc = Answering(*current, at);
  std::optional<TFound> found = SymbolAt(*doc, at);
  if (!found) return std::nullopt;
  TzymSymbolDictionary* dict = doc->Program->SymbolDictionary();
  TSymbolPosition to = dict->FirstPositionWith(found->Symbol, ukDeclaration);
  if (!to) to = dict->FirstPositionWith(found->Symbol, ukForward);
  TInsightLocation location;
  if (!to || !to->SourceFile || !doc->DocumentOf(to->SourceFile, location.Document)) return std::nullopt;
  location.Range = NameRange(to->Line, to->Column, found->Symbol->Name().Length());
  if (!MapBack(*current, *doc, location.Document, location.Range)) return std::nullopt;
  return location;
}

std::vector<TInsightLocation> TzymCodeInsight::References(const UnicodeString& name, TInsightPos at,
                                                          bool withDeclaration) const {
  std::vector<TInsightLocation> out;
  const TDocument* current = Find(name);
  if (!current) return out;
  const TDocument* doc = Answering(*current, at);
  std::optional<TFound> found = SymbolAt(*doc, at);
  if (!found) return out;
  TSymbolPositionList* list = doc->Program->SymbolDictionary()->PositionsOf(found->Symbol);
  if (!list) return out;
  const int32_t width = found->Symbol->Name().Length();
  std::vector<std::tuple<const TSourceFile*, int32_t, int32_t>> seen;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const TSymbolPositionRec& rec = (*list)[i];
    if (rec.Kinds.Has(ukImplicit)) continue;
    const bool declaration = rec.Kinds.Has(ukDeclaration) || rec.Kinds.Has(ukForward);
    if (declaration && !withDeclaration) continue;
    // A place recorded twice (a use moved between overloads) is one place.
    const auto place = std::make_tuple(static_cast<const TSourceFile*>(rec.SourceFile), rec.Line, rec.Column);
    if (std::find(seen.begin(), seen.end(), place) != seen.end()) continue;
    seen.push_back(place);
    TInsightLocation location;
    if (!doc->DocumentOf(rec.SourceFile, location.Document)) continue;
    location.Range = NameRange(rec.Line, rec.Column, width);
    if (MapBack(*current, *doc, location.Document, location.Range)) out.push_back(std::move(location));
  }
  // The uses in the other open documents that see the declaring one.
  const std::optional<TInsightLocation> declared = DeclarationOf(*doc, found->Symbol);
  if (!declared) return out;
  for (const auto& [otherName, other] : documents_) {
    if (otherName == name || !other->Program || !Reads(*other, declared->Document)) continue;
    TSymbol* same = SymbolDeclaredAt(*other, *declared);
    TSymbolPositionList* uses = same ? other->Program->SymbolDictionary()->PositionsOf(same) : nullptr;
    for (int32_t i = 0; uses && i < uses->Count(); ++i) {
      const TSymbolPositionRec& rec = (*uses)[i];
      if (rec.Kinds.Has(ukImplicit)) continue;
      if (!withDeclaration && (rec.Kinds.Has(ukDeclaration) || rec.Kinds.Has(ukForward))) continue;
      TInsightLocation location;
      if (!other->DocumentOf(rec.SourceFile, location.Document)) continue;
      location.Range = NameRange(rec.Line, rec.Column, width);
      const auto known = [&](const TInsightLocation& l) {
        return l.Document == location.Document && l.Range == location.Range;
      };
      if (std::none_of(out.begin(), out.end(), known)) out.push_back(std::move(location));
    }
  }
  return out;
}

std::optional<TInsightHover> TzymCodeInsight::Hover(const UnicodeString& name, TInsightPos at) const {
  const TDocument* current = Find(name);
  if (!current) return std::nullopt;
  const TDocument* doc = Answering(*current, at);
  std::optional<TFound> found = SymbolAt(*doc, at);
  if (!found) return std::nullopt;
  TSymbol* s = found->Symbol;
  TInsightHover hover;
  hover.Declaration = KindOf(s) == ikUnit ? u"unit " + s->Name() : SafeDeclaration(s);
  hover.Range = found->Range;
  MapBack(*current, *doc, name, hover.Range);  // the place asked about maps back
  // A value's type; a function's result type; none for a type or a unit.
  TTypeSymbol* type = nullptr;
  if (s->IsOfClass(TFuncSymbol::StaticClass())) {
    if (!s->DenotesType())
      if (TResultSymbol* result = static_cast<TFuncSymbol*>(s)->Result()) type = result->SymType();
  } else if (!s->DenotesType() && KindOf(s) != ikUnit) {
    type = s->SymType();
  }
  try {
    if (type) hover.Type = TypeNameText(type);
  } catch (const Exception&) {
    // Some host types cannot name themselves; the declaration says enough.
  }
  return hover;
}

namespace {

// Whether a context region is shown in an outline, and as what.
std::optional<TInsightKind> OutlineKind(const TzymSourceContext& c) {
  TSymbol* s = c.Symbol();
  if (!s) return std::nullopt;
  switch (c.Token) {
    case ttPROCEDURE:
    case ttFUNCTION:
    case ttMETHOD:
    case ttCONSTRUCTOR:
    case ttDESTRUCTOR:
    case ttNAME:
    case ttPROPERTY:
    case ttUNIT:
      return KindOf(s);
    default:
      return std::nullopt;
  }
}

TInsightPos At(const TScriptPos& p) { return {std::max(p.Line, 1), std::max(p.Column, 1)}; }

void Outline(const TzymSourceContext& c, const TzymSymbolDictionary* dict, TSourceFile* main,
             std::vector<TInsightOutlineItem>& into) {
  std::vector<TInsightOutlineItem> children;
  for (int32_t i = 0; i < c.SubContextCount(); ++i) Outline(*c.SubContext(i), dict, main, children);
  const std::optional<TInsightKind> kind = OutlineKind(c);
  if (!kind || c.StartPos.SourceFile != main) {
    // Regions without a symbol of their own pass their entries up.
    for (auto& child : children) into.push_back(std::move(child));
    return;
  }
  TInsightOutlineItem item;
  item.Name = c.Symbol()->Name();
  // A method implemented outside its type's declaration shows whose it is.
  if (c.Token != ttNAME && c.Token != ttPROPERTY && c.Symbol()->IsOfClass(TMethodSymbol::StaticClass())) {
    bool inType = false;
    for (const TzymSourceContext* p = c.Parent; p && !inType; p = p->Parent) inType = p->Token == ttNAME;
    if (!inType) item.Name = c.Symbol()->FullName();
  }
  item.Kind = *kind;
  item.Range = {At(c.StartPos), At(c.EndPos.Line > 0 ? c.EndPos : c.StartPos)};
  item.NameRange = {item.Range.Start, item.Range.Start};
  // The name as written in the region, when the dictionary has it there.
  if (TSymbolPositionList* list = dict ? const_cast<TzymSymbolDictionary*>(dict)->PositionsOf(c.Symbol()) : nullptr)
    for (int32_t i = 0; i < list->Count(); ++i) {
      const TSymbolPositionRec& rec = (*list)[i];
      if (rec.SourceFile == main && c.Contains(rec.Pos()) && !rec.Kinds.Has(ukImplicit)) {
        item.NameRange = NameRange(rec.Line, rec.Column, c.Symbol()->Name().Length());
        break;
      }
    }
  // A type's members declared in it (fields, methods) join the regions it
  // holds (properties, method bodies), in the order they are written.
  if (c.Token == ttNAME && dict && c.Symbol()->IsOfClass(TCompositeTypeSymbol::StaticClass())) {
    TMembersSymbolTable* members = static_cast<TCompositeTypeSymbol*>(c.Symbol())->Members();
    for (int32_t i = 0; members && i < members->SymbolTotal(); ++i) {
      TSymbol* m = members->Symbols(i);
      const auto shown = [&](const TInsightOutlineItem& o) { return o.Name == m->Name(); };
      if (IsMadeName(m->Name().view()) || std::any_of(children.begin(), children.end(), shown)) continue;
      TSymbolPosition at = const_cast<TzymSymbolDictionary*>(dict)->FirstPositionWith(m, ukDeclaration);
      if (!at || at->SourceFile != main || !c.Contains(at->Pos())) continue;
      TInsightOutlineItem member;
      member.Name = m->Name();
      member.Kind = KindOf(m);
      member.Range = member.NameRange = NameRange(at->Line, at->Column, m->Name().Length());
      children.push_back(std::move(member));
    }
    std::stable_sort(children.begin(), children.end(), [](const TInsightOutlineItem& a, const TInsightOutlineItem& b) {
      return std::tie(a.Range.Start.Line, a.Range.Start.Column) < std::tie(b.Range.Start.Line, b.Range.Start.Column);
    });
  }
  item.Children = std::move(children);
  into.push_back(std::move(item));
}

}  // namespace

std::vector<TInsightOutlineItem> TzymCodeInsight::Outline(const UnicodeString& name) const {
  std::vector<TInsightOutlineItem> out;
  const TDocument* doc = Find(name);
  if (!doc || !doc->Program->ContextMap()) return out;
  TzymSourceContextMap& map = *doc->Program->ContextMap();
  TSourceFile* main = doc->Program->SourceFiles().MainScript();
  for (int32_t i = 0; i < map.Count(); ++i) zym::Outline(*map.Context(i), doc->Program->SymbolDictionary(), main, out);
  return out;
}

std::vector<TInsightCompletion> TzymCodeInsight::Completion(const UnicodeString& name, TInsightPos at) const {
  std::vector<TInsightCompletion> items;
  const TDocument* doc = Find(name);
  if (!doc) return items;
  const std::u16string_view text = LineOf(doc->Text.view(), at.Line);
  const int32_t cursor = std::clamp<int32_t>(at.Column - 1, 0, int32_t(text.size()));
  int32_t start = cursor;
  while (start > 0 && IsNameChar(text[size_t(start - 1)])) --start;
  const std::u16string_view prefix = text.substr(size_t(start), size_t(cursor - start));

  IzymProgram& program = *doc->Program;
  const TScriptPos here(program.SourceFiles().MainScript(), at.Line, at.Column);
  std::vector<TSymbol*> found;
  std::vector<TSymbolTable*> visited;
  if (start > 0 && text[size_t(start - 1)] == u'.') {
    // Members of what stands before the dot: a value's type, or a type.
    int32_t baseEnd = start - 1;
    while (baseEnd > 0 && text[size_t(baseEnd - 1)] == u' ') --baseEnd;
    TSymbol* base = nullptr;
    if (baseEnd > 0) {
      if (std::optional<TFound> f = SymbolAt(*doc, {at.Line, baseEnd})) base = f->Symbol;
    }
    if (!base) {
      // A script that does not compile past the dot may not have recorded
      // the name: it is looked up where the cursor stands.
      int32_t baseStart = baseEnd;
      while (baseStart > 0 && IsNameChar(text[size_t(baseStart - 1)])) --baseStart;
      const std::u16string_view baseName = text.substr(size_t(baseStart), size_t(baseEnd - baseStart));
      if (!baseName.empty())
        for (TSymbolTable* scope : ScopesAt(program, here))
          if ((base = scope->Lookup(baseName))) break;
    }
    // A unit's own names only: its table's parents are the units it uses.
    if (TSymbolTable* unit = UnitTableOf(base)) {
      CollectNames(unit, prefix, found, visited, true);
      // ... and not the units it names.
      std::erase_if(found, [](TSymbol* s) { return s->IsOfClass(TUnitSymbol::StaticClass()); });
    } else
      CollectNames(MembersOf(base), prefix, found, visited);
  } else {
    for (TSymbolTable* scope : ScopesAt(program, here)) CollectNames(scope, prefix, found, visited);
  }
  for (TSymbol* s : found) items.push_back({s->Name(), KindOf(s), SafeDeclaration(s)});
  return items;
}

std::optional<TInsightSignatureHelp> TzymCodeInsight::SignatureHelp(const UnicodeString& name, TInsightPos at) const {
  const TDocument* doc = Find(name);
  if (!doc) return std::nullopt;
  const std::u16string_view text = doc->Text.view();
  const size_t cursor = OffsetOf(text, at);
  if (cursor == std::u16string_view::npos) return std::nullopt;
  const std::u16string code = CodeOnly(text, cursor);

  // Back from the cursor to the bracket that opens the argument list,
  // counting the commas at its level.
  int32_t depth = 0, argument = 0;
  size_t open = std::u16string::npos;
  for (size_t i = code.size(); i-- > 0;) {
    const char16_t c = code[i];
    if (c == u')' || c == u']') {
      ++depth;
    } else if (c == u'(' || c == u'[') {
      if (depth == 0) {
        if (c == u'(') open = i;
        break;
      }
      --depth;
    } else if (c == u',' && depth == 0) {
      ++argument;
    } else if (c == u';' && depth == 0) {
      break;
    }
  }
  if (open == std::u16string::npos) return std::nullopt;
  size_t nameEnd = open;
  while (nameEnd > 0 && (code[nameEnd - 1] == u' ' || code[nameEnd - 1] == u'\t')) --nameEnd;
  size_t nameStart = nameEnd;
  while (nameStart > 0 && IsNameChar(code[nameStart - 1])) --nameStart;
  if (nameStart == nameEnd) return std::nullopt;
  const std::u16string_view callee(code.data() + nameStart, nameEnd - nameStart);
  const TInsightPos namePos = PosAtOffset(text, nameStart);

  // The routine named: as the compile recorded it there, else as the name
  // is found from the cursor (or among the members before a ".").
  IzymProgram& program = *doc->Program;
  TSymbol* routine = nullptr;
  if (std::optional<TFound> f = SymbolAt(*doc, namePos)) routine = f->Symbol;
  std::vector<TSymbolTable*> scopes;
  size_t dot = nameStart;
  while (dot > 0 && code[dot - 1] == u' ') --dot;
  if (dot > 0 && code[dot - 1] == u'.') {
    size_t baseEnd = dot - 1;
    while (baseEnd > 0 && code[baseEnd - 1] == u' ') --baseEnd;
    TSymbol* base = nullptr;
    if (baseEnd > 0)
      if (std::optional<TFound> f = SymbolAt(*doc, PosAtOffset(text, baseEnd - 1))) base = f->Symbol;
    if (TSymbolTable* unit = UnitTableOf(base))
      scopes.push_back(unit);
    else if (TMembersSymbolTable* members = MembersOf(base))
      scopes.push_back(members);
  } else {
    scopes = ScopesAt(program, TScriptPos(program.SourceFiles().MainScript(), at.Line, at.Column));
  }
  if (!routine)
    for (TSymbolTable* scope : scopes)
      if ((routine = scope->Lookup(callee))) break;
  if (!routine) return std::nullopt;

  // Every overload of that name visible from there; a value of a routine
  // type has that type's one signature.
  std::vector<TFuncSymbol*> overloads;
  if (routine->IsOfClass(TFuncSymbol::StaticClass()) && !routine->DenotesType()) {
    auto add = [&overloads](TSymbol* s) {
      if (s->IsOfClass(TFuncSymbol::StaticClass()) && !s->DenotesType() &&
          std::find(overloads.begin(), overloads.end(), s) == overloads.end())
        overloads.push_back(static_cast<TFuncSymbol*>(s));
      return false;
    };
    add(routine);
    if (static_cast<TFuncSymbol*>(routine)->Overloaded() || routine->IsOfClass(TMethodSymbol::StaticClass()))
      for (TSymbolTable* scope : scopes) scope->ForEachInScopeNamed(routine->Name().view(), add);
  } else if (TTypeSymbol* type = routine->SymType() ? routine->SymType()->WithoutAlias() : nullptr;
             type && type->IsOfClass(TFuncSymbol::StaticClass())) {
    overloads.push_back(static_cast<TFuncSymbol*>(type));
  }
  if (overloads.empty()) return std::nullopt;

  TInsightSignatureHelp help;
  help.ActiveParameter = argument;
  help.ActiveSignature = -1;
  for (TFuncSymbol* f : overloads) {
    TInsightSignature sig;
    sig.Label = SafeDeclaration(f);
    const std::u16string_view label = sig.Label.view();
    size_t from = label.find(u'(');
    for (int32_t i = 0; i < f->ParamTotal(); ++i) {
      TInsightParameter p;
      p.Label = SafeDeclaration(f->Param(i));
      const size_t where = from == std::u16string_view::npos ? from : label.find(p.Label.view(), from);
      if (where != std::u16string_view::npos) {
        p.Start = int32_t(where);
        p.End = int32_t(where + size_t(p.Label.Length()));
        from = size_t(p.End);
      }
      sig.Parameters.push_back(std::move(p));
    }
    // The overload the compile resolved the call to, when the arguments
    // written fit it; else the first that takes that many.
    const bool fits = f->ParamTotal() > argument || (argument == 0 && f->ParamTotal() == 0);
    if (fits && (help.ActiveSignature < 0 || f == routine)) help.ActiveSignature = int32_t(help.Signatures.size());
    help.Signatures.push_back(std::move(sig));
  }
  if (help.ActiveSignature < 0) help.ActiveSignature = 0;
  return help;
}

TInsightRename TzymCodeInsight::Rename(const UnicodeString& name, TInsightPos at, const UnicodeString& newName) const {
  TInsightRename out;
  if (!ValidIdentifier(newName.view())) {
    out.Error = Format(kRenameInvalid, {newName});
    return out;
  }
  const TDocument* doc = Find(name);
  std::optional<TFound> found = doc ? SymbolAt(*doc, at) : std::nullopt;
  if (!found) {
    out.Error = UnicodeString(kRenameNothing);
    return out;
  }
  TSymbol* s = found->Symbol;
  // Only what a script declares can be renamed: the system's and the host's
  // units are not the user's to edit.
  const std::optional<TInsightLocation> declared = DeclarationOf(*doc, s);
  if (!declared) {
    TSymbolPosition at = doc->Program->SymbolDictionary()->FirstPositionWith(s, ukDeclaration);
    out.Error = at && at->SourceFile ? Format(kRenameNoDocument, {s->Name(), at->SourceFile->FileName})
                                     : Format(kRenameNotScript, {s->Name()});
    return out;
  }
  if (KindOf(s) == ikUnit) {
    out.Error = Format(kRenameUnit, {s->Name()});
    return out;
  }
  if (!RenameIn(*doc, s, newName, out)) return out;
  // The other open documents that see the declaring one (a script using the
  // unit being edited) are renamed with it.
  for (const auto& [otherName, other] : documents_) {
    if (otherName == name || !other->Program || !Reads(*other, declared->Document)) continue;
    // Its compile may have stopped before it saw the symbol at all.
    if (other->Program->Msgs().ErrorsFound()) {
      out.Edits.clear();
      out.Error = UnicodeString(kRenameErrors);
      return out;
    }
    if (TSymbol* same = SymbolDeclaredAt(*other, *declared))
      if (!RenameIn(*other, same, newName, out)) return out;
  }
  std::stable_sort(out.Edits.begin(), out.Edits.end(), [](const TInsightEdit& a, const TInsightEdit& b) {
    return std::tie(a.Document, a.Range.Start.Line, a.Range.Start.Column) <
           std::tie(b.Document, b.Range.Start.Line, b.Range.Start.Column);
  });
  // A unit's places, seen from two documents, are edited once.
  out.Edits.erase(std::unique(out.Edits.begin(), out.Edits.end(),
                              [](const TInsightEdit& a, const TInsightEdit& b) {
                                return a.Document == b.Document && a.Range == b.Range;
                              }),
                  out.Edits.end());
  return out;
}

bool TzymCodeInsight::RenameIn(const TDocument& doc, TSymbol* s, const UnicodeString& newName,
                               TInsightRename& out) const {
  auto refuse = [&out](UnicodeString why) {
    out.Edits.clear();
    out.Error = std::move(why);
    return false;
  };
  if (doc.Program->Msgs().ErrorsFound()) return refuse(UnicodeString(kRenameErrors));
  TzymSymbolDictionary* dict = doc.Program->SymbolDictionary();
  TSymbolPositionList* list = dict->PositionsOf(s);
  if (!list) return true;
  // Where the new name already means another symbol, the renamed name
  // or that symbol's uses could refer to the wrong one of the two: refused
  // when that symbol is a script's, a value (a variable, a parameter,
  // Result) or is used by the compiled sources. A routine or type of the
  // system that no one uses may be shadowed.
  IzymProgram& program = *doc.Program;
  auto clashes = [&](TSymbol* other) {
    if (!other || other == s) return false;
    if (other->IsOfClass(TDataSymbol::StaticClass())) return true;
    TSymbolPositionList* uses = dict->PositionsOf(other);
    return uses && uses->Count() > 0;
  };
  if (!SameTextFast(newName.view(), s->Name().view()))
    for (int32_t i = 0; i < list->Count(); ++i) {
      const TSymbolPositionRec& rec = (*list)[i];
      if (rec.Kinds.Has(ukImplicit)) continue;
      for (TSymbolTable* scope : ScopesAt(program, rec.Pos()))
        if (TSymbol* other = scope->Lookup(newName.view())) {
          if (clashes(other)) return refuse(Format(kRenameTaken, {newName, s->Name()}));
          break;
        }
    }
  for (int32_t i = 0; i < list->Count(); ++i) {
    const TSymbolPositionRec& rec = (*list)[i];
    if (rec.Kinds.Has(ukImplicit)) continue;
    TInsightEdit edit;
    // A place in a source the host cannot edit would be left behind.
    if (!doc.DocumentOf(rec.SourceFile, edit.Document))
      return refuse(Format(kRenameNoDocument, {s->Name(), rec.SourceFile->FileName}));
    edit.Range = NameRange(rec.Line, rec.Column, s->Name().Length());
    edit.NewText = newName;
    out.Edits.push_back(std::move(edit));
  }
  return true;
}

std::optional<TInsightLocation> TzymCodeInsight::DeclarationOf(const TDocument& doc, TSymbol* s) const {
  TzymSymbolDictionary* dict = doc.Program->SymbolDictionary();
  TSymbolPosition to = dict->FirstPositionWith(s, ukDeclaration);
  if (!to) to = dict->FirstPositionWith(s, ukForward);
  TInsightLocation location;
  if (!to || !to->SourceFile || !doc.DocumentOf(to->SourceFile, location.Document)) return std::nullopt;
  location.Range = NameRange(to->Line, to->Column, s->Name().Length());
  return location;
}

TSymbol* TzymCodeInsight::SymbolDeclaredAt(const TDocument& doc, const TInsightLocation& declared) const {
  TzymSymbolDictionary* dict = doc.Program->SymbolDictionary();
  for (int32_t i = 0; dict && i < dict->Count(); ++i) {
    TSymbol* s = dict->Items(i)->Symbol();
    const std::optional<TInsightLocation> here = DeclarationOf(doc, s);
    if (here && here->Range == declared.Range && here->Document == declared.Document) return s;
  }
  return nullptr;
}

bool TzymCodeInsight::Reads(const TDocument& doc, const UnicodeString& document) const {
  return doc.Name == document || std::any_of(doc.Sources.begin(), doc.Sources.end(),
                                             [&](const auto& source) { return source.second == document; });
}

}  // namespace zym
