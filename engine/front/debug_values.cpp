#include "front/debug_values.h"

#include <functional>
#include <span>

#include "exec/data_exprs.h"
#include "exec/execution.h"
#include "exec/program.h"
#include "exec/script_obj.h"
#include "symbols/class_symbols.h"
#include "symbols/func_symbols.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "symbols/unit_symbols.h"
#include "util/floatconv.h"
#include "util/format.h"
#include "util/textcompare.h"

namespace zym {

namespace {

// Whether a data symbol's cell holds a reference to the caller's data
// rather than the value (var and open-array parameters).
bool HoldsReference(TDataSymbol* sym) {
  if (sym->IsOfClass(TByRefParamSymbol::StaticClass())) return true;
  TTypeSymbol* type = sym->SymType() ? sym->SymType()->BaseTypeOf() : nullptr;
  return type && sym->IsOfClass(TParamSymbol::StaticClass()) && type->IsOfClass(TOpenArraySymbol::StaticClass());
}

UnicodeString TypeNameOf(TTypeSymbol* type) {
  if (!type) return {};
  if (type->Name().Length() > 0) return type->Name();
  return type->DisplayText();
}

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
  std::u16string_view Name() {
    SkipBlanks();
    const size_t start = at_;
    auto letter = [](char16_t c) { return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (at_ >= text_.size() || !letter(text_[at_])) Fail();
    while (at_ < text_.size() && (letter(text_[at_]) || (text_[at_] >= u'0' && text_[at_] <= u'9'))) ++at_;
    return text_.substr(start, at_ - start);
  }
  // An integer literal, when one comes next.
  bool Integer(int64_t& value) {
    SkipBlanks();
    size_t p = at_;
    bool negative = false;
    if (p < text_.size() && text_[p] == u'-') {
      negative = true;
      ++p;
    }
    if (p >= text_.size() || text_[p] < u'0' || text_[p] > u'9') return false;
    uint64_t v = 0;
    while (p < text_.size() && text_[p] >= u'0' && text_[p] <= u'9') {
      if (v > (uint64_t(INT64_MAX) - 9) / 10) Fail();
      v = v * 10 + uint64_t(text_[p] - u'0');
      ++p;
    }
    at_ = p;
    value = negative ? -int64_t(v) : int64_t(v);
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
    int64_t index = data->FrameOffset();
    if (level != 0) {
      if (level >= int32_t(scope.Bases.size()) || scope.Bases[size_t(level)] < 0)
        throw Exception(Format(kDebugFrameInactive, {sym->Name()}));
      index += scope.Bases[size_t(level)];
    }
    if (index < 0 || index + std::max<int32_t>(1, data->Size()) > stack.TopIndex)
      throw Exception(Format(kDebugFrameInactive, {sym->Name()}));
    Variant* cell = stack.Cells + index;
    TInfoCells cells(cell, nullptr);
    if (HoldsReference(data)) {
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
      out.Append(TextOf(element, *info.Element({low + i}), depth + 1));
    }
    if (count > kDebugTextElements) out.Append(u", ...");
    out.Append(u"]");
    return out;
  }
  if (base->IsOfClass(TClassSymbol::StaticClass())) {
    Ref<TScriptObj> obj = info.Obj();
    if (!obj) return UnicodeString(u"nil");
    if (obj->Destroyed()) return UnicodeString(u"destroyed object");
    return obj->ClassSymbol() ? obj->ClassSymbol()->Name() : TypeNameOf(type);
  }
  // An enumeration's base type is its Integer type.
  if (TTypeSymbol* plain = type->WithoutAlias(); plain && plain->IsOfClass(TEnumerationSymbol::StaticClass())) {
    const int64_t value = info.ValueAsInteger();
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
  for (TSymbolTable* t = scope.Innermost; t; t = t->ParentTotal() ? t->Parents(0) : nullptr) {
    chain.push_back(t);
    if (t == body) break;
  }
  if (chain.empty() || chain.back() != body) chain.assign(1, body);
  // The main program's own table holds the globals, listed by Globals.
  if (!isRoutine) chain.pop_back();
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
    if (unit->ImplementationTable() != unit->Table()) collect(unit->ImplementationTable());
  }
  return out;
}

std::vector<TDebugValue> TDebugInspector::Expand(const TDebugValue& value) {
  std::vector<TDebugValue> out;
  if (!value.Info || !value.Type) return out;
  TTypeSymbol* base = value.Type->BaseTypeOf();
  if (!base) return out;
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

TDebugValue TDebugInspector::Evaluate(std::u16string_view text, const TDebugFrameScope& scope) {
  TTypeSymbol* integerType = scope.Prog ? scope.Prog->TypInteger : nullptr;
  // A path: a name in scope, then members and indices.
  std::function<TDebugValue(TWatchReader&)> path = [&](TWatchReader& r) -> TDebugValue {
    const std::u16string_view name = r.Name();
    TSymbol* sym = scope.Innermost ? scope.Innermost->Lookup(name) : nullptr;
    if (!sym) throw Exception(Format(kDebugNotInScope, {UnicodeString(name)}));
    TDebugValue v;
    if (sym->IsOfClass(TFieldSymbol::StaticClass())) {
      // A bare field name inside a method is a member of Self.
      TSymbol* self = scope.Innermost->Lookup(u"Self");
      if (!self || !self->IsOfClass(TDataSymbol::StaticClass()))
        throw Exception(Format(kDebugNoValue, {UnicodeString(name)}));
      TDebugValue owner = ValueOfSymbol(self, scope);
      if (owner.IsError || !owner.Info) throw Exception(owner.Text);
      v = Describe(sym->Name(), sym->SymType(), owner.Info->Member(name));
    } else {
      v = ValueOfSymbol(sym, scope);
    }
    if (v.IsError) throw Exception(v.Text);
    for (;;) {
      if (r.Accept(u'.')) {
        const std::u16string_view member = r.Name();
        if (!v.Info) throw Exception(Format(kDebugNoValue, {v.Name}));
        TTypeSymbol* type = MemberType(v.Type, member, integerType);
        if (!type) throw Exception(Format(kDebugNotInScope, {UnicodeString(member)}));
        v = Describe(UnicodeString(member), type, v.Info->Member(member));
      } else if (r.Accept(u'[')) {
        std::vector<int64_t> indices;
        do {
          int64_t index;
          if (!r.Integer(index)) {
            TDebugValue iv = path(r);
            TTypeSymbol* ib = iv.Type ? iv.Type->BaseTypeOf() : nullptr;
            if (!iv.Info || !ib ||
                !(ib->IsOfClass(TBaseIntegerSymbol::StaticClass()) || ib->IsOfClass(TEnumerationSymbol::StaticClass())))
              throw Exception(UnicodeString(kDebugNotAnIndex));
            index = iv.Info->ValueAsInteger();
          }
          indices.push_back(index);
        } while (r.Accept(u','));
        r.Expect(u']');
        if (!v.Info) throw Exception(Format(kDebugNoValue, {v.Name}));
        TTypeSymbol* type = v.Type;
        for (size_t i = 0; i < indices.size(); ++i) {
          TTypeSymbol* b = type ? type->BaseTypeOf() : nullptr;
          if (!b || !IsArray(b)) throw Exception(UnicodeString(kTooManyIndices));
          type = static_cast<TArraySymbol*>(b)->ElementType();
        }
        v = Describe(UnicodeString(), type, v.Info->Element(std::span<const int64_t>(indices)));
      } else {
        return v;
      }
      if (v.IsError) throw Exception(v.Text);
    }
  };
  try {
    TWatchReader reader(text);
    TDebugValue v = path(reader);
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
