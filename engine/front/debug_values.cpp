/*
 * Turns script variables, constants and typed watch texts into named, typed display values for a
 * debugger. ValueOfSymbol finds a symbol's cell on the execution's stack through the frame bases
 * in the scope, and Describe wraps the access object in a TDebugValue whose text TextOf builds.
 * Locals, Globals and Expand return lists of such values. Evaluate reads a watch with TWatchReader
 * and TWatchEvaluator, which compute on scalars and hand results back through Describe. Failures
 * travel inside as Exception; the list methods and Evaluate turn them into values marked IsError,
 * while ValueOfSymbol can throw.
 */
#include "zym/front/debug_values.h"

#include <cstdlib>
#include <functional>
#include <span>

#include "zym/exec/data_exprs.h"
#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/exec/script_obj.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/floatconv.h"
#include "zym/util/format.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

// Whether a data symbol's cell holds a reference to the caller's data
// rather than the value (var and open-array parameters).
bool HoldsReference(TDataSymbol* sym) {
  // A by-reference parameter is known by its own class, an open array by its type, and the latter
  // only when the symbol is a parameter. ValueOfSymbol follows the reference when this is true;
  // reading the cell directly would show the reference itself.
  if (sym->IsOfClass(TByRefParamSymbol::StaticClass())) return true;
  TTypeSymbol* type = sym->SymType() ? sym->SymType()->BaseTypeOf() : nullptr;
  return type && sym->IsOfClass(TParamSymbol::StaticClass()) && type->IsOfClass(TOpenArraySymbol::StaticClass());
}

UnicodeString TypeNameOf(TTypeSymbol* type) {
  if (!type) return {};
  if (type->Name().Length() > 0) return type->Name();
  return type->DisplayText();
}

// Doubles inner quotes, so it's becomes 'it''s', the form TWatchReader::String reads back.
UnicodeString Quoted(const UnicodeString& s) {
  UnicodeString out(u"'");
  for (int32_t i = 0; i < s.Length(); ++i) {
    if (s[i] == u'\'') out.Append(u'\'');
    out.Append(s[i]);
  }
  out.Append(u'\'');
  return out;
}

UnicodeString IntText(int64_t v) { return Format(u"%d", {v}); }

// The field symbols of a record, or of a class and its ancestors (the
// ancestors' first), as the variable's type declares them.
std::vector<TFieldSymbol*> FieldsOf(TTypeSymbol* base) {
  std::vector<TFieldSymbol*> fields;
  std::vector<TCompositeTypeSymbol*> chain;
  // The cast is valid only for a record or a class, which the callers check first. The chain runs
  // from the type up to its root, so it is walked backwards below: for C derived from B derived
  // from A, the fields come out as A's, B's, C's.
  for (auto* c = static_cast<TCompositeTypeSymbol*>(base); c; c = c->Parent()) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!(*it)->Members()) continue;
    for (TSymbol* sym : *(*it)->Members())
      if (sym->IsOfClass(TFieldSymbol::StaticClass())) fields.push_back(static_cast<TFieldSymbol*>(sym));
  }
  return fields;
}

bool IsArray(TTypeSymbol* base) {
  return base->IsOfClass(TStaticArraySymbol::StaticClass()) || base->IsOfClass(TDynamicArraySymbol::StaticClass());
}

// The type a member access on a value of `type` yields: a field's or a
// property's type; the bounds of an array are Integers.
TTypeSymbol* MemberType(TTypeSymbol* type, std::u16string_view name, TTypeSymbol* integerType) {
  TTypeSymbol* base = type ? type->BaseTypeOf() : nullptr;
  if (!base) return nullptr;
  // Any name on an array gets the Integer type here; whether the name exists is left to the Member
  // call that follows in Path.
  if (IsArray(base)) return integerType;
  if (!base->IsOfClass(TCompositeTypeSymbol::StaticClass())) return nullptr;
  for (auto* c = static_cast<TCompositeTypeSymbol*>(base); c; c = c->Parent()) {
    if (!c->Members()) continue;
    if (TSymbol* sym = c->Members()->LookupHere(name)) return sym->SymType();
  }
  return nullptr;
}

// The reader of a watch text.
class TWatchReader {
 public:
  explicit TWatchReader(std::u16string_view text) : text_(text) {}

  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == u' ' || text_[at_] == u'\t')) ++at_;
  }
  bool AtEnd() {
    SkipBlanks();
    return at_ >= text_.size();
  }
  bool Accept(char16_t c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void Expect(char16_t c) {
    if (!Accept(c)) Fail();
  }
  static bool IsLetter(char16_t c) { return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
  static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
  std::u16string_view Name() {
    SkipBlanks();
    const size_t start = at_;
    if (at_ >= text_.size() || !IsLetter(text_[at_])) Fail();
    while (at_ < text_.size() && (IsLetter(text_[at_]) || IsDigit(text_[at_]))) ++at_;
    return text_.substr(start, at_ - start);
  }
  // The next character, past blanks; 0 at the end.
  char16_t Peek() {
    SkipBlanks();
    return at_ < text_.size() ? text_[at_] : u'\0';
  }
  // Skips no blanks itself: it is right only after Peek has put at_ on the current character. The
  // two-character operators must therefore be written without a gap.
  char16_t PeekAfter() const { return at_ + 1 < text_.size() ? text_[at_ + 1] : u'\0'; }
  // Whether the word `word` (ignoring case) comes next; takes it if so.
  bool AcceptWord(std::u16string_view word) {
    SkipBlanks();
    if (text_.size() - at_ < word.size() || !SameTextFast(text_.substr(at_, word.size()), word)) return false;
    const size_t end = at_ + word.size();
    // The word must end here, so div is not taken from the start of divisor.
    if (end < text_.size() && (IsLetter(text_[end]) || IsDigit(text_[end]))) return false;
    at_ = end;
    return true;
  }
  // A number literal, when one comes next: Integer, or Float with a
  // fraction or an exponent.
  bool Number(Variant& value) {
    if (!IsDigit(Peek())) return false;
    const size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    bool isFloat = false;
    // The point is taken only with a digit after it: 2.5 is a Float, while 2.x stops after the 2.
    if (at_ + 1 < text_.size() && text_[at_] == u'.' && IsDigit(text_[at_ + 1])) {
      isFloat = true;
      ++at_;
      while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    }
    if (at_ < text_.size() && (text_[at_] == u'e' || text_[at_] == u'E')) {
      // Looks ahead with p and moves at_ only once a digit is found. So 1e-3 is read whole, but 1e
      // yields the Integer 1 and leaves the e unread.
      size_t p = at_ + 1;
      if (p < text_.size() && (text_[p] == u'+' || text_[p] == u'-')) ++p;
      if (p < text_.size() && IsDigit(text_[p])) {
        isFloat = true;
        at_ = p;
        while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
      }
    }
    const std::u16string_view digits = text_.substr(start, at_ - start);
    if (isFloat) {
      std::string ascii(digits.begin(), digits.end());
      value = Variant::Float(std::strtod(ascii.c_str(), nullptr));
      return true;
    }
    uint64_t v = 0;
    for (char16_t c : digits) {
      // Checked before the step, so the result cannot pass INT64_MAX: v is at most
      // 922337203685477579 afterwards, which gives at most 9223372036854775799. Larger literals
      // fail as a syntax error.
      if (v > (uint64_t(INT64_MAX) - 9) / 10) Fail();
      v = v * 10 + uint64_t(c - u'0');
    }
    value = Variant::Int(int64_t(v));
    return true;
  }
  // A string literal in single quotes ('' stands for one quote).
  bool String(Variant& value) {
    if (Peek() != u'\'') return false;
    ++at_;
    UnicodeString s;
    for (;;) {
      if (at_ >= text_.size()) Fail();
      const char16_t c = text_[at_++];
      // A quote followed at once by another adds one quote and goes on; a lone one ends the text.
      // So '' is the empty string and '''' a single quote. Running out of text before the closing
      // quote is a syntax error.
      if (c == u'\'') {
        if (at_ < text_.size() && text_[at_] == u'\'') {
          ++at_;
        } else {
          break;
        }
      }
      s.Append(c);
    }
    value = Variant::Str(std::move(s));
    return true;
  }
  [[noreturn]] void Fail() const { throw Exception(Format(kDebugSyntax, {int64_t(at_ + 1)})); }

 private:
  std::u16string_view text_;
  size_t at_ = 0;
};

}  // namespace

TDebugInspector::TDebugInspector(TzymExecution& exec) : exec_(exec), info_(std::make_unique<TProgramInfo>(exec)) {
  info_->Bind(nullptr);
}

TDebugValue TDebugInspector::ValueOfSymbol(TSymbol* sym, const TDebugFrameScope& scope) {
  // Nothing is evaluated here: the value carries a fixed text and no Info or Type, so Expand finds
  // no children and a watch that operates on it is refused.
  if (sym->IsOfClass(TLazyParamSymbol::StaticClass())) {
    TDebugValue v;
    v.Name = sym->Name();
    v.TypeName = TypeNameOf(sym->SymType());
    v.Text = UnicodeString(kDebugLazy);
    return v;
  }
  if (sym->IsOfClass(TDataSymbol::StaticClass())) {
    auto* data = static_cast<TDataSymbol*>(sym);
    TStackMixIn& stack = exec_.Stack;
    const int32_t level = data->NestLevel();
    // Level 0 offsets are used as they stand, as absolute stack positions; the others are relative
    // to the base the scope gives for their level. Offset 3 with base 40 gives cell 43. A missing
    // or negative base means there is no frame to read.
    int64_t index = data->FrameOffset();
    if (level != 0) {
      if (level >= int32_t(scope.Bases.size()) || scope.Bases[size_t(level)] < 0)
        throw Exception(Format(kDebugFrameInactive, {sym->Name()}));
      index += scope.Bases[size_t(level)];
    }
    // The whole extent must lie below TopIndex: a symbol of Size 4 at cell 43 needs a TopIndex of
    // at least 47. A Size of 0 is counted as one cell.
    if (index < 0 || index + std::max<int32_t>(1, data->Size()) > stack.TopIndex)
      throw Exception(Format(kDebugFrameInactive, {sym->Name()}));
    Variant* cell = stack.Cells + index;
    TInfoCells cells(cell, nullptr);
    if (HoldsReference(data)) {
      // A reference parameter whose cell holds no reference has nothing to follow, so it is
      // reported as having no value.
      if (cell->vt != vkRefStack && cell->vt != vkRefBlock) throw Exception(Format(kDebugNoValue, {sym->Name()}));
      TDataPtr target = cells::RefTarget(*cell);
      cells = TInfoCells(target.p, target.owner);
    }
    return Describe(sym->Name(), data->SymType(), CreateInfoFor(*info_, data->SymType(), cells));
  }
  if (sym->IsOfClass(TConstSymbol::StaticClass())) {
    auto* c = static_cast<TConstSymbol*>(sym);
    return Describe(sym->Name(), c->SymType(), NewConstInfo(*info_, c->SymType(), c->Data()));
  }
  throw Exception(Format(kDebugNoValue, {sym->Name()}));
}

TDebugValue TDebugInspector::Describe(UnicodeString name, TTypeSymbol* type, Ref<IInfo> info) {
  TDebugValue v;
  v.Name = std::move(name);
  v.TypeName = TypeNameOf(type);
  v.Type = type;
  v.Info = std::move(info);
  TTypeSymbol* base = type ? type->BaseTypeOf() : nullptr;
  // Text and expandability are read under one handler, so a value that cannot be read keeps its
  // name and type and shows the message instead. Info stays set after such a failure, which is why
  // Path tests IsError and not Info alone.
  try {
    v.Text = TextOf(type, *v.Info, 0);
    if (base && base->IsOfClass(TRecordSymbol::StaticClass())) {
      v.Expandable = !FieldsOf(base).empty();
    } else if (base && IsArray(base)) {
      v.Expandable = v.Info->Member(u"length")->ValueAsInteger() > 0;
    } else if (base && base->IsOfClass(TClassSymbol::StaticClass())) {
      Ref<TScriptObj> obj = v.Info->Obj();
      v.Expandable = obj && !obj->Destroyed() && !FieldsOf(base).empty();
    }
  } catch (const Exception& e) {
    v.Text = e.Message();
    v.IsError = true;
    v.Expandable = false;
  }
  return v;
}

// The depth counts the enclosing records and arrays; from 2 on, their contents are elided. A
// record whose field Items is an array of two records reads (Items: [(...), (...)]). An exception
// from a nested value is not caught here, so in Describe its message replaces the whole text.
UnicodeString TDebugInspector::TextOf(TTypeSymbol* type, IInfo& info, int32_t depth) {
  TTypeSymbol* base = type ? type->BaseTypeOf() : nullptr;
  if (!base) return UnicodeString(kDebugNotShown);
  if (base->IsOfClass(TRecordSymbol::StaticClass())) {
    if (depth >= 2) return UnicodeString(u"(...)");
    UnicodeString out(u"(");
    bool first = true;
    for (TFieldSymbol* f : FieldsOf(base)) {
      if (!first) out.Append(u"; ");
      first = false;
      out.Append(f->Name());
      out.Append(u": ");
      out.Append(TextOf(f->SymType(), *info.Member(f->Name()), depth + 1));
    }
    out.Append(u")");
    return out;
  }
  if (IsArray(base)) {
    const int64_t count = info.Member(u"length")->ValueAsInteger();
    if (count == 0) return UnicodeString(u"[]");
    if (depth >= 2) return UnicodeString(u"[...]");
    const int64_t low = info.Member(u"low")->ValueAsInteger();
    TTypeSymbol* element = static_cast<TArraySymbol*>(base)->ElementType();
    UnicodeString out(u"[");
    for (int64_t i = 0; i < count && i < kDebugTextElements; ++i) {
      if (i) out.Append(u", ");
      // Element is given the declared index, hence low + i: for bounds 5..7 it is asked for 5, 6
      // and 7.
      out.Append(TextOf(element, *info.Element({low + i}), depth + 1));
    }
    if (count > kDebugTextElements) out.Append(u", ...");
    out.Append(u"]");
    return out;
  }
  if (base->IsOfClass(TClassSymbol::StaticClass())) {
    // Shows the class name of the object itself, which may be a descendant of the declared type.
    // Fields are not followed, so objects that refer to each other cannot cause endless recursion.
    Ref<TScriptObj> obj = info.Obj();
    if (!obj) return UnicodeString(u"nil");
    if (obj->Destroyed()) return UnicodeString(u"destroyed object");
    return obj->ClassSymbol() ? obj->ClassSymbol()->Name() : TypeNameOf(type);
  }
  // An enumeration's base type is its Integer type.
  if (TTypeSymbol* plain = type->WithoutAlias(); plain && plain->IsOfClass(TEnumerationSymbol::StaticClass())) {
    const int64_t value = info.ValueAsInteger();
    // This has to run before the Integer test below, which an enumeration would also pass. The
    // table is searched in order, so of elements with equal values the first is named; a value
    // that no element has is shown as a number.
    if (TUnSortedSymbolTable* elements = static_cast<TEnumerationSymbol*>(plain)->Elements()) {
      for (TSymbol* e : *elements)
        if (e->IsOfClass(TElementSymbol::StaticClass()) && static_cast<TElementSymbol*>(e)->Value() == value)
          return e->Name();
    }
    return IntText(value);
  }
  if (base->IsOfClass(TClassOfSymbol::StaticClass())) {
    const Variant v = info.Value();
    TClassSymbol* cls = v.vt == varInt64 ? ClassOfRef(v.u.i) : nullptr;
    return cls ? cls->Name() : UnicodeString(u"nil");
  }
  if (base->IsOfClass(TFuncSymbol::StaticClass())) {
    const Variant v = info.Value();
    const bool none = v.vt == varEmpty || v.vt == varNull || (v.managed && !v.u.obj);
    return UnicodeString(none ? u"nil" : u"(routine)");
  }
  if (base->IsOfClass(TBaseStringSymbol::StaticClass())) return Quoted(info.ValueAsString());
  if (base->IsOfClass(TBaseFloatSymbol::StaticClass())) return FloatToStrGeneral(info.ValueAsFloat());
  if (base->IsOfClass(TBaseBooleanSymbol::StaticClass()))
    return UnicodeString(info.ValueAsBoolean() ? u"True" : u"False");
  if (base->IsOfClass(TBaseIntegerSymbol::StaticClass())) return IntText(info.ValueAsInteger());
  // What is left is judged by the value it holds now. Strings are quoted, so the text '5' can be
  // told from the number 5.
  const Variant v = info.Value();
  if (v.vt == varString) return Quoted(v.AsString());
  if (v.vt == varEmpty) return UnicodeString(u"Unassigned");
  if (v.vt == varNull) return UnicodeString(u"Null");
  return v.ToString();
}

std::vector<TDebugValue> TDebugInspector::Locals(const TDebugFrameScope& scope) {
  std::vector<TDebugValue> out;
  const TzymProgram* prog = scope.Prog;
  if (!prog) return out;
  auto add = [&](TSymbol* sym) {
    try {
      out.push_back(ValueOfSymbol(sym, scope));
    } catch (const Exception& e) {
      TDebugValue v;
      v.Name = sym->Name();
      v.TypeName = TypeNameOf(sym->SymType());
      v.Text = e.Message();
      v.IsError = true;
      out.push_back(std::move(v));
    }
  };
  const bool isRoutine = prog->Class().InheritsFrom(TzymProcedure::StaticClass());
  if (isRoutine) {
    if (TFuncSymbol* routine = static_cast<const TzymProcedure*>(prog)->Routine()) {
      if (routine->Params())
        for (TSymbol* sym : *routine->Params())
          if (sym->IsOfClass(TDataSymbol::StaticClass())) add(sym);
      if (routine->ImplicitParams())
        for (TSymbol* sym : *routine->ImplicitParams())
          if (sym->IsOfClass(TDataSymbol::StaticClass())) add(sym);
    }
  }
  // The tables from the body's down to the running block; a block table
  // that does not lead to the body's belongs to another frame.
  std::vector<TSymbolTable*> chain;
  TSymbolTable* body = prog->BaseTable.get();
  // With block B2 inside B1 inside the body, the chain becomes B2, B1, body; the loop further down
  // walks it backwards, so outer declarations are listed before inner ones.
  for (TSymbolTable* t = scope.Innermost; t; t = t->ParentTotal() ? t->Parents(0) : nullptr) {
    chain.push_back(t);
    if (t == body) break;
  }
  // Falls back to the body's table alone. This also leaves at least one entry in the chain, which
  // the pop_back below needs.
  if (chain.empty() || chain.back() != body) chain.assign(1, body);
  // The main program's own table holds the globals, listed by Globals.
  if (!isRoutine) chain.pop_back();
  // Hiding is applied from this position on, so a parameter stays listed even when a block
  // declares the same name.
  const size_t first = out.size();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (TSymbol* sym : **it) {
      if (!sym->IsOfClass(TDataSymbol::StaticClass()) || sym->IsOfClass(TParamSymbol::StaticClass())) continue;
      if (static_cast<TDataSymbol*>(sym)->NestLevel() != prog->NestingLevel()) continue;
      // An inner declaration hides an outer one of the same name.
      for (size_t i = first; i < out.size(); ++i) {
        if (SameTextFast(out[i].Name, sym->Name())) {
          out.erase(out.begin() + ptrdiff_t(i));
          break;
        }
      }
      add(sym);
    }
  }
  return out;
}

std::vector<TDebugValue> TDebugInspector::Globals(TzymMainProgram& program) {
  std::vector<TDebugValue> out;
  TDebugFrameScope scope;
  scope.Prog = &program;
  scope.Bases.assign(1, 0);
  auto collect = [&](TSymbolTable* table) {
    if (!table) return;
    for (TSymbol* sym : *table) {
      // Only symbols of level 0 sit at absolute offsets, so they can be read whatever routine is
      // active.
      if (!sym->IsOfClass(TDataSymbol::StaticClass()) || static_cast<TDataSymbol*>(sym)->NestLevel() != 0) continue;
      try {
        out.push_back(ValueOfSymbol(sym, scope));
      } catch (const Exception& e) {
        TDebugValue v;
        v.Name = sym->Name();
        v.Text = e.Message();
        v.IsError = true;
        out.push_back(std::move(v));
      }
    }
  };
  collect(program.BaseTable.get());
  for (int32_t i = 0; i < program.UnitMainList().Count(); ++i) {
    TUnitMainSymbol* unit = program.UnitMainList().Items(i);
    collect(unit->Table());
    // Where one table serves both sections, collecting it twice would list its variables twice.
    if (unit->ImplementationTable() != unit->Table()) collect(unit->ImplementationTable());
  }
  return out;
}

std::vector<TDebugValue> TDebugInspector::Expand(const TDebugValue& value) {
  std::vector<TDebugValue> out;
  if (!value.Info || !value.Type) return out;
  TTypeSymbol* base = value.Type->BaseTypeOf();
  if (!base) return out;
  // The access runs inside the try, so a failing member or element yields an error row and the
  // others still appear. The name is copied into Describe because the handler may need it
  // afterwards.
  auto child = [&](UnicodeString name, TTypeSymbol* type, auto&& access) {
    try {
      out.push_back(Describe(name, type, access()));
    } catch (const Exception& e) {
      TDebugValue v;
      v.Name = std::move(name);
      v.TypeName = TypeNameOf(type);
      v.Text = e.Message();
      v.IsError = true;
      out.push_back(std::move(v));
    }
  };
  if (base->IsOfClass(TRecordSymbol::StaticClass()) || base->IsOfClass(TClassSymbol::StaticClass())) {
    if (base->IsOfClass(TClassSymbol::StaticClass())) {
      Ref<TScriptObj> obj = value.Info->Obj();
      if (!obj || obj->Destroyed()) return out;
    }
    for (TFieldSymbol* f : FieldsOf(base))
      child(f->Name(), f->SymType(), [&] { return value.Info->Member(f->Name()); });
  } else if (IsArray(base)) {
    const int64_t count = value.Info->Member(u"length")->ValueAsInteger();
    const int64_t low = value.Info->Member(u"low")->ValueAsInteger();
    TTypeSymbol* element = static_cast<TArraySymbol*>(base)->ElementType();
    for (int64_t i = 0; i < count && i < kDebugMaxElements; ++i)
      child(u"[" + IntText(low + i) + u"]", element, [&] { return value.Info->Element({low + i}); });
  }
  return out;
}

namespace {

bool IsIntegerValue(const Variant& v) { return v.vt == varInt64; }
bool IsNumberValue(const Variant& v) { return v.vt == varInt64 || v.vt == varDouble; }
double AsDouble(const Variant& v) { return v.vt == varInt64 ? double(v.u.i) : v.u.d; }

// The reading of a watch: a comparison of sums of products of factors;
// a factor is a literal, a path (a name in scope, then members and
// indices), a parenthesised watch or a negated factor. Computed values
// are one-cell constants, so they are shown like any other value.
class TWatchEvaluator {
 public:
  TWatchEvaluator(TDebugInspector& inspector, const TDebugFrameScope& scope, TWatchReader& reader)
      : inspector_(inspector), scope_(scope), r_(reader) {}

  // Reads at most one comparison: a < b < c leaves the second < unread, and the end check in
  // Evaluate rejects it. Parentheses let results be compared, as in (a < b) = (c < d).
  TDebugValue Comparison() {
    Enter guard(*this);
    TDebugValue left = Sum();
    static constexpr std::u16string_view kOps[] = {u"<=", u">=", u"<>", u"=", u"<", u">"};
    for (std::u16string_view op : kOps) {
      const char16_t first = r_.Peek();
      if (first != op[0] || (op.size() == 2 && r_.PeekAfter() != op[1])) continue;
      // "<" is not "<=" or "<>": the longer operators are tried first.
      r_.Accept(op[0]);
      if (op.size() == 2) r_.Accept(op[1]);
      const Variant a = ScalarOf(left), b = ScalarOf(Sum());
      return Computed(Variant::Bool(Compare(op, a, b)));
    }
    return left;
  }

 private:
  // Nesting is bounded: the reader recurses for parentheses and indices.
  struct Enter {
    // Comparison and Factor each hold a guard, so a pair of parentheses costs two levels: (1)
    // reaches depth 4. Repeated minus signs are counted as well, through Factor.
    explicit Enter(TWatchEvaluator& e) : e_(e) {
      if (++e_.depth_ > kDebugMaxWatchNesting) throw Exception(UnicodeString(kDebugWatchTooDeep));
    }
    ~Enter() { --e_.depth_; }
    TWatchEvaluator& e_;
  };

  TDebugValue Sum() {
    TDebugValue left = Product();
    for (;;) {
      const char16_t op = r_.Peek();
      if (op != u'+' && op != u'-') return left;
      r_.Accept(op);
      // Folding each result into left makes the operators group from the left: 10 - 4 - 3 gives 3.
      left = Computed(Arith(op, ScalarOf(left), ScalarOf(Product())));
    }
  }
  TDebugValue Product() {
    TDebugValue left = Factor();
    for (;;) {
      char16_t op = r_.Peek();
      if (op == u'*' || op == u'/') {
        r_.Accept(op);
      } else if (r_.AcceptWord(u"div")) {
        op = u'd';
      } else if (r_.AcceptWord(u"mod")) {
        op = u'm';
      } else {
        return left;
      }
      left = Computed(Arith(op, ScalarOf(left), ScalarOf(Factor())));
    }
  }
  TDebugValue Factor() {
    Enter guard(*this);
    Variant literal;
    if (r_.Number(literal) || r_.String(literal)) return Computed(literal);
    if (r_.Accept(u'-')) {
      const Variant v = ScalarOf(Factor());
      // Negated as unsigned, since negating INT64_MIN as a signed value would overflow, which is
      // undefined in C++; here it wraps back to itself. The sign binds tighter than the operators,
      // so -7 mod 2 negates the 7 first.
      if (v.vt == varInt64) return Computed(Variant::Int(int64_t(0 - uint64_t(v.u.i))));
      if (v.vt == varDouble) return Computed(Variant::Float(-v.u.d));
      throw Exception(Format(kDebugBadOperands, {UnicodeString(u"-")}));
    }
    if (r_.Accept(u'(')) {
      TDebugValue v = Comparison();
      r_.Expect(u')');
      return v;
    }
    if (r_.AcceptWord(u"True")) return Computed(Variant::Bool(true));
    if (r_.AcceptWord(u"False")) return Computed(Variant::Bool(false));
    return Path();
  }
  TDebugValue Path() {
    const std::u16string_view name = r_.Name();
    TSymbol* sym = scope_.Innermost ? scope_.Innermost->Lookup(name) : nullptr;
    if (!sym) throw Exception(Format(kDebugNotInScope, {UnicodeString(name)}));
    TDebugValue v;
    if (sym->IsOfClass(TFieldSymbol::StaticClass())) {
      // A bare field name inside a method is a member of Self.
      TSymbol* self = scope_.Innermost->Lookup(u"Self");
      if (!self || !self->IsOfClass(TDataSymbol::StaticClass()))
        throw Exception(Format(kDebugNoValue, {UnicodeString(name)}));
      TDebugValue owner = inspector_.ValueOfSymbol(self, scope_);
      if (owner.IsError || !owner.Info) throw Exception(owner.Text);
      v = inspector_.Describe(sym->Name(), sym->SymType(), owner.Info->Member(name));
    } else {
      v = inspector_.ValueOfSymbol(sym, scope_);
    }
    if (v.IsError) throw Exception(v.Text);
    TTypeSymbol* integerType = scope_.Prog ? scope_.Prog->TypInteger : nullptr;
    for (;;) {
      if (r_.Accept(u'.')) {
        const std::u16string_view member = r_.Name();
        if (!v.Info) throw Exception(Format(kDebugNoValue, {v.Name}));
        TTypeSymbol* type = MemberType(v.Type, member, integerType);
        if (!type) throw Exception(Format(kDebugNotInScope, {UnicodeString(member)}));
        v = inspector_.Describe(UnicodeString(member), type, v.Info->Member(member));
      } else if (r_.Accept(u'[')) {
        // a[1, 2] gathers both indices for one Element call, and the type loop below goes down one
        // array level per index. a[1][2] takes two rounds of the outer loop, with a value
        // described after each. An index may be a whole watch of its own, but must yield an
        // Integer, which an enumeration value does too.
        std::vector<int64_t> indices;
        do {
          const Variant index = ScalarOf(Comparison());
          if (!IsIntegerValue(index)) throw Exception(UnicodeString(kDebugNotAnIndex));
          indices.push_back(index.u.i);
        } while (r_.Accept(u','));
        r_.Expect(u']');
        if (!v.Info) throw Exception(Format(kDebugNoValue, {v.Name}));
        TTypeSymbol* type = v.Type;
        for (size_t i = 0; i < indices.size(); ++i) {
          TTypeSymbol* b = type ? type->BaseTypeOf() : nullptr;
          if (!b || !IsArray(b)) throw Exception(UnicodeString(kTooManyIndices));
          type = static_cast<TArraySymbol*>(b)->ElementType();
        }
        v = inspector_.Describe(UnicodeString(), type, v.Info->Element(std::span<const int64_t>(indices)));
      } else {
        return v;
      }
      if (v.IsError) throw Exception(v.Text);
    }
  }

  // The value of an operand: Integers (and enumerations), Floats,
  // Strings and Booleans take part in operations.
  Variant ScalarOf(const TDebugValue& v) {
    TTypeSymbol* base = v.Type ? v.Type->BaseTypeOf() : nullptr;
    // A value without Info, such as a lazy parameter's, stops here too. Variants are refused even
    // when they hold a number at the moment.
    if (!v.Info || !base || !base->IsOfClass(TBaseSymbol::StaticClass()) ||
        base->IsOfClass(TBaseVariantSymbol::StaticClass()))
      throw Exception(Format(kDebugNotSimple, {v.Name}));
    Variant value = v.Info->Value();
    if (base->IsOfClass(TBaseIntegerSymbol::StaticClass())) return Variant::Int(v.Info->ValueAsInteger());
    if (base->IsOfClass(TBaseFloatSymbol::StaticClass())) return Variant::Float(v.Info->ValueAsFloat());
    if (base->IsOfClass(TBaseBooleanSymbol::StaticClass())) return Variant::Bool(v.Info->ValueAsBoolean());
    if (base->IsOfClass(TBaseStringSymbol::StaticClass())) return Variant::Str(v.Info->ValueAsString());
    return value;
  }
  TDebugValue Computed(const Variant& v) {
    TTypeSymbol* type = nullptr;
    if (const TzymProgram* prog = scope_.Prog) {
      // Literals and operations yield Integer, Float, Boolean or String, so the last branch stands
      // for String. The types come from the program in the scope; without one, even 1 + 1 fails as
      // not running.
      type = v.vt == varInt64 ? prog->TypInteger
             : v.vt == varDouble ? prog->TypFloat
             : v.vt == varBoolean ? prog->TypBoolean
                                  : prog->TypString;
    }
    if (!type) throw Exception(UnicodeString(kDebugNotRunning));
    TData cell(1);
    cell[0] = v;
    return inspector_.Describe(UnicodeString(), type, NewConstInfo(inspector_.Info(), type, cell));
  }
  static Variant Arith(char16_t op, const Variant& a, const Variant& b) {
    const UnicodeString name(op == u'd' ? u"div" : op == u'm' ? u"mod" : std::u16string_view(&op, 1));
    // Plus is the only arithmetic on Strings and needs one on both sides; 'a' + 1 goes on to the
    // bad operands error.
    if (op == u'+' && a.vt == varString && b.vt == varString) return Variant::Str(a.AsString() + b.AsString());
    if (!IsNumberValue(a) || !IsNumberValue(b)) throw Exception(Format(kDebugBadOperands, {name}));
    if (op == u'd' || op == u'm') {
      if (!IsIntegerValue(a) || !IsIntegerValue(b)) throw Exception(Format(kDebugBadOperands, {name}));
      if (b.u.i == 0) throw Exception(UnicodeString(kDebugDivisionByZero));
      // This quotient does not fit in 64 bits and the C++ division would be undefined, so the
      // wrapped result is given directly: INT64_MIN for div, 0 for mod.
      if (a.u.i == INT64_MIN && b.u.i == -1) return Variant::Int(op == u'd' ? INT64_MIN : 0);
      // Both round toward zero, so -7 div 2 gives -3 and -7 mod 2 gives -1.
      return Variant::Int(op == u'd' ? a.u.i / b.u.i : a.u.i % b.u.i);
    }
    if (op != u'/' && IsIntegerValue(a) && IsIntegerValue(b)) {
      // Wrapping, as the script's own Integer operations do.
      const uint64_t x = uint64_t(a.u.i), y = uint64_t(b.u.i);
      return Variant::Int(int64_t(op == u'+' ? x + y : op == u'-' ? x - y : x * y));
    }
    // Reached by / or when a side is a Float: 7 / 2 gives 3.5, where 7 div 2 gives 3.
    const double x = AsDouble(a), y = AsDouble(b);
    return Variant::Float(op == u'+' ? x + y : op == u'-' ? x - y : op == u'*' ? x * y : x / y);
  }
  static bool Compare(std::u16string_view op, const Variant& a, const Variant& b) {
    int order;
    if (IsNumberValue(a) && IsNumberValue(b)) {
      if (IsIntegerValue(a) && IsIntegerValue(b))
        order = a.u.i < b.u.i ? -1 : a.u.i > b.u.i ? 1 : 0;
      else
        order = AsDouble(a) < AsDouble(b) ? -1 : AsDouble(a) > AsDouble(b) ? 1 : 0;
    } else if (a.vt == varString && b.vt == varString) {
      // Strings are ordered by UTF-16 code units, so case counts and 'Z' < 'a' is True.
      const std::u16string_view x = a.AsString(), y = b.AsString();
      order = x < y ? -1 : x > y ? 1 : 0;
    } else if (a.vt == varBoolean && b.vt == varBoolean && (op == u"=" || op == u"<>")) {
      // Booleans have no order here; 1 only means different, which is enough since = and <> are
      // the only operators let in.
      order = a.u.b == b.u.b ? 0 : 1;
    } else {
      throw Exception(Format(kDebugBadOperands, {UnicodeString(op)}));
    }
    if (op == u"=") return order == 0;
    if (op == u"<>") return order != 0;
    if (op == u"<") return order < 0;
    if (op == u">") return order > 0;
    if (op == u"<=") return order <= 0;
    return order >= 0;
  }

  TDebugInspector& inspector_;
  const TDebugFrameScope& scope_;
  TWatchReader& r_;
  int32_t depth_ = 0;
};

}  // namespace

// The reader, the evaluator and its depth count are made anew for each call, so a failed watch
// leaves no state behind for the next. A failure comes back as a value under the typed text, with
// the message as its Text.
TDebugValue TDebugInspector::Evaluate(std::u16string_view text, const TDebugFrameScope& scope) {
  try {
    TWatchReader reader(text);
    TWatchEvaluator evaluator(*this, scope, reader);
    TDebugValue v = evaluator.Comparison();
    // Without this check, 1 2 would show as 1; instead it fails at position 3.
    if (!reader.AtEnd()) reader.Fail();
    v.Name = UnicodeString(text);
    return v;
  } catch (const Exception& e) {
    TDebugValue v;
    v.Name = UnicodeString(text);
    v.Text = e.Message();
    v.IsError = true;
    return v;
  }
}

}  // namespace zym
