/*
 * Translates between the editor's requests and the engine's insight service. Compile hands over
 * the text under the name Document() gives, and the queries use that same name and convert the
 * answers to the editor's types. scriptFile_ determines both that name and the folder where units
 * and include files are sought. text_ holds the text of the last compile that was not cancelled,
 * because building the outline needs to look at its lines.
 */
#include "core/engine_insight.h"

#include <algorithm>
#include <filesystem>

#include "core/code_words.h"
#include "core/source_file.h"

namespace lumarc {

namespace {

// The name of a script that was never saved.
constexpr char16_t kUntitled[] = u"untitled.pas";

TSourceRange RangeOf(const zym::TInsightRange& r) {
  return {r.Start.Line, r.Start.Column, r.End.Line, r.End.Column};
}

// The editor has fewer kinds: parameters count as variables and enumerations as types. A value not
// listed falls through to Other.
TInsightKind KindOf(zym::TInsightKind k) {
  switch (k) {
    case zym::ikVariable:
    case zym::ikParameter:
      return TInsightKind::Variable;
    case zym::ikConstant:
      return TInsightKind::Constant;
    case zym::ikField:
      return TInsightKind::Field;
    case zym::ikProperty:
      return TInsightKind::Property;
    case zym::ikType:
    case zym::ikEnumeration:
      return TInsightKind::Type;
    case zym::ikClass:
      return TInsightKind::Class;
    case zym::ikRecord:
      return TInsightKind::Record;
    case zym::ikInterface:
      return TInsightKind::Interface;
    case zym::ikFunction:
      return TInsightKind::Routine;
    case zym::ikMethod:
      return TInsightKind::Method;
    case zym::ikConstructor:
      return TInsightKind::Constructor;
    case zym::ikDestructor:
      return TInsightKind::Destructor;
    case zym::ikUnit:
      return TInsightKind::Unit;
  }
  return TInsightKind::Other;
}

// The 1-based line of a text, without its line break.
std::u16string_view LineOf(std::u16string_view text, int line) {
  size_t start = 0;
  for (int i = 1; i < line; ++i) {
    start = text.find(u'\n', start);
    if (start == std::u16string_view::npos) return {};
    ++start;
  }
  // On the last line find returns npos, which min turns into the end of the text.
  const size_t end = std::min(text.find(u'\n', start), text.size());
  std::u16string_view s = text.substr(start, end - start);
  if (!s.empty() && s.back() == u'\r') s.remove_suffix(1);
  return s;
}

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return s;
}

// The file in `folder` whose name is `name` ignoring case (unit names are
// not case-sensitive, file names are), or none.
std::optional<std::filesystem::path> FileIn(const std::filesystem::path& folder, const std::u16string& name) {
  std::error_code ec;
  const std::filesystem::path exact = folder / std::filesystem::path(name);
  // The exact spelling wins over a neighbour that differs only in case, and saves reading the
  // folder.
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  const std::u16string wanted = Lower(name);
  // With `ec`, a folder that cannot be opened yields no entries instead of an exception. If
  // several names match, the first in directory order is taken, and that order is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && Lower(entry.path().filename().u16string()) == wanted) return entry.path();
  return std::nullopt;
}

}  // namespace

TEngineInsight::TEngineInsight()
    : functions_(TCustomFunctionsHost{}), unit_(zym::MakeRef<zym::TzymUnit>()) {
  service_.Engine().Config().SetCompileTimeoutMilliseconds(kCompileTimeoutMs);
  // The routines are declared and never called: nothing here runs.
  unit_->SetUnitName(zym::UnicodeString(kCustomFunctionsUnitName));
  unit_->SetScript(&service_.Engine());
  functions_.Declare(*unit_);
  // The reader captures `this` and looks at scriptFile_ on each request, so a change of script
  // file takes effect without installing it again. An unsaved script has no folder to search.
  service_.SetReader([this](const zym::TInsightRequest& request) -> std::optional<zym::TInsightSource> {
    if (scriptFile_.empty()) return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(scriptFile_).parent_path();
    std::u16string name(request.Name.view());
    // A request for unit "Shapes" looks for "Shapes.pas"; other names are used as they are given.
    if (request.IsUnit) name += u".pas";
    // A bare file name such as "a.pas" has an empty parent path, which stands for the current
    // folder.
    const auto file = FileIn(folder.empty() ? std::filesystem::path(".") : folder, name);
    if (!file) return std::nullopt;
    try {
      TSourceText source = LoadSourceFile(*file);
      return zym::TInsightSource{zym::UnicodeString(file->u16string()), zym::UnicodeString(source.Text)};
    } catch (const ESourceFileError&) {
      // The engine's own search then says the unit is missing.
      return std::nullopt;
    }
  });
}

// Detaches the unit while the engine inside service_ still exists; members are destroyed only
// after this body.
TEngineInsight::~TEngineInsight() { unit_->SetScript(nullptr); }

// This name is the key for each service call, so Compile and the queries after it must see the
// same scriptFile_.
zym::UnicodeString TEngineInsight::Document() const {
  return scriptFile_.empty() ? zym::UnicodeString(kUntitled)
                             : zym::UnicodeString(std::filesystem::path(scriptFile_).u16string());
}

void TEngineInsight::SetScriptFile(const std::string& path) {
  if (path == scriptFile_) return;
  // Must run before the assignment, because Document() derives the old name from scriptFile_.
  // Setting the same path again returns earlier and leaves the document open.
  service_.Close(Document());
  scriptFile_ = path;
}

bool TEngineInsight::Compile(const std::u16string& text) {
  // After a cancelled compile text_ keeps the earlier text, which is the one the queries still
  // answer about.
  if (!service_.Update(Document(), zym::UnicodeString(text))) return false;
  text_ = text;
  return true;
}

// Converts an item and, by recursion, its children. A method whose name comes without its class
// gets the class from the source line: in "procedure TFoo.Bar;" the name starts at column 16, a
// dot stands before it, and the item becomes "TFoo.Bar".
TInsightOutlineItem TEngineInsight::ItemOf(const zym::TInsightOutlineItem& item) const {
  TInsightOutlineItem out;
  out.Name = std::u16string(item.Name.view());
  out.Kind = KindOf(item.Kind);
  // A jump goes to the name, not to the keyword before it.
  out.Range = RangeOf(item.NameRange);
  if ((out.Kind == TInsightKind::Method || out.Kind == TInsightKind::Constructor ||
       out.Kind == TInsightKind::Destructor) &&
      out.Name.find(u'.') == std::u16string::npos) {
    const std::u16string_view line = LineOf(text_, out.Range.Line);
    // The clamp keeps the index inside the line even when LineOf returned an empty one.
    size_t end = size_t(std::clamp(out.Range.Column - 1, 0, int(line.size())));
    if (end > 0 && line[end - 1] == u'.') {
      // `end` now points at the dot. Only the name directly before it is taken, so
      // "TOuter.TInner.Run" is shown as "TInner.Run".
      size_t start = --end;
      while (start > 0 && IsNameChar(line[start - 1])) --start;
      // Equal indexes mean that no name precedes the dot, and the item's name is left alone.
      if (start < end) out.Name = std::u16string(line.substr(start, end - start + 1)) + out.Name;
    }
  }
  for (const zym::TInsightOutlineItem& child : item.Children) out.Children.push_back(ItemOf(child));
  return out;
}

std::vector<TInsightMessage> TEngineInsight::Messages() const {
  std::vector<TInsightMessage> out;
  const zym::UnicodeString document = Document();
  for (const zym::TInsightDiagnostic& d : service_.Diagnostics(document)) {
    // A unit's messages stand in a text the editor does not show.
    if (d.Document != document) continue;
    // Information messages are shown as hints, the editor having no such level; a severity not
    // tested below stays an error.
    TInsightSeverity severity = TInsightSeverity::Error;
    if (d.Severity == zym::isWarning) severity = TInsightSeverity::Warning;
    if (d.Severity == zym::isHint || d.Severity == zym::isInfo) severity = TInsightSeverity::Hint;
    out.push_back({severity, RangeOf(d.Range), std::u16string(d.Text.view())});
  }
  return out;
}

std::optional<TInsightLocation> TEngineInsight::Definition(int line, int column) const {
  const zym::UnicodeString document = Document();
  const auto at = service_.Definition(document, {line, column});
  if (!at) return std::nullopt;
  TInsightLocation out;
  if (at->Document != document) out.File = std::u16string(at->Document.view());
  out.Range = RangeOf(at->Range);
  return out;
}

std::u16string TEngineInsight::Hover(int line, int column) const {
  const auto hover = service_.Hover(Document(), {line, column});
  if (!hover) return {};
  std::u16string text(hover->Declaration.view());
  // The type goes on its own line unless the declaration already ends with it.
  const std::u16string_view type = hover->Type.view();
  // A plain comparison of endings: "x: Integer" with type "Integer" stays as it is, while "x" with
  // that type gets a second line, "Type: Integer".
  if (!type.empty() && !(text.size() >= type.size() && text.ends_with(type))) {
    if (!text.empty()) text += u'\n';
    text += u"Type: ";
    text += type;
  }
  return text;
}

std::vector<TInsightCompletion> TEngineInsight::Completions(int line, int column) const {
  std::vector<TInsightCompletion> out;
  // Passed on in the service's order, neither filtered nor sorted. That order matters to
  // FilterCompletions, which keeps the first of equal names.
  for (const zym::TInsightCompletion& c : service_.Completion(Document(), {line, column}))
    out.push_back({std::u16string(c.Name.view()), KindOf(c.Kind), std::u16string(c.Detail.view())});
  return out;
}

std::vector<TInsightOutlineItem> TEngineInsight::Outline() const {
  std::vector<TInsightOutlineItem> out;
  for (const zym::TInsightOutlineItem& item : service_.Outline(Document())) out.push_back(ItemOf(item));
  return out;
}

TInsightRename TEngineInsight::Rename(int line, int column, const std::u16string& newName) const {
  const zym::UnicodeString document = Document();
  const zym::TInsightRename rename = service_.Rename(document, {line, column}, zym::UnicodeString(newName));
  TInsightRename out;
  // A refusal by the service leaves Places empty, so a caller finds either places or a reason.
  if (!rename.Error.IsEmpty()) {
    out.Error = std::u16string(rename.Error.view());
    return out;
  }
  // All or nothing: a single edit in another document discards the places gathered so far.
  for (const zym::TInsightEdit& edit : rename.Edits) {
    if (edit.Document != document) {
      // The other file's places would be left with the old name.
      out.Places.clear();
      out.Error = u"The name is also written in " + std::u16string(edit.Document.view()) +
                  u"; the editor renames only within the script it shows.";
      return out;
    }
    out.Places.push_back(RangeOf(edit.Range));
  }
  return out;
}

std::optional<TInsightSignature> TEngineInsight::Signature(int line, int column) const {
  const auto help = service_.SignatureHelp(Document(), {line, column});
  if (!help || help->Signatures.empty()) return std::nullopt;
  // An index out of range is moved to the nearest signature: of three, -1 selects the first and 5
  // the last. The upper bound needs the check for an empty list above.
  const size_t active = size_t(std::clamp<int32_t>(help->ActiveSignature, 0, int32_t(help->Signatures.size()) - 1));
  const zym::TInsightSignature& signature = help->Signatures[active];
  TInsightSignature out;
  out.Label = std::u16string(signature.Label.view());
  out.Overloads = int(help->Signatures.size());
  // Otherwise both ends stay 0, the equal pair that marks an argument without a parameter.
  if (help->ActiveParameter >= 0 && size_t(help->ActiveParameter) < signature.Parameters.size()) {
    const zym::TInsightParameter& p = signature.Parameters[size_t(help->ActiveParameter)];
    out.ParameterStart = p.Start;
    out.ParameterEnd = p.End;
  }
  return out;
}

}  // namespace lumarc
