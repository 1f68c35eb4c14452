/*
 * Renders positions as message suffixes and keeps a program's list of sources, where a file is
 * registered once and found by a linear search that ignores ASCII case.
 */
#include "zym/lexer/script_pos.h"

#include "zym/util/format.h"

namespace zym {

namespace {

// Folds only a-z, so letters outside ASCII must match exactly.
bool SameTextAscii(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Puts `part` in front of `s`, separated by ", " when `s` is not empty.
void Prefix(UnicodeString& s, const UnicodeString& part) {
  if (s.IsEmpty()) {
    s = part;
  } else {
    s = part + u", " + s;
  }
}

}  // namespace

bool TScriptPos::InMainScript() const noexcept {
  return !SourceFile || SourceFile->FileName == std::u16string_view(kMainModuleName);
}

UnicodeString TScriptPos::LocationText() const {
  if (!SourceFile) return UnicodeString();
  UnicodeString s;
  if (!InMainScript()) s = Format(u"file: %s", {SourceFile->FileName});
  if (Column != 0) Prefix(s, Format(u"column: %d", {Column}));
  if (Line != 0) Prefix(s, Format(u"line: %d", {Line}));
  if (s.IsEmpty()) return s;
  return u" [" + s + u"]";
}

TSourceFile* TSourceList::Add(const UnicodeString& name, const UnicodeString& code,
                              TScriptSourceKind kind) {
  if (TSourceFile* existing = Find(name)) return existing;
  items_.push_back({MakeRef<TSourceFile>(name, code), kind});
  TSourceFile* file = items_.back().File.get();
  // A name already listed has returned above, so re-adding it as the main script leaves main_
  // unchanged.
  if (kind == skMainScript) main_ = file;
  return file;
}

TSourceFile* TSourceList::Find(std::u16string_view name) const {
  for (const Item& item : items_)
    if (SameTextAscii(item.File->FileName, name)) return item.File.get();
  return nullptr;
}

void TSourceList::Clear() noexcept {
  // Reset with the list, whose references keep this raw pointer valid.
  main_ = nullptr;
  items_.clear();
}

}  // namespace zym
