// Routine items: parameters with their invariants and texts, and the
// generation of a unit function.
#include "zym/front/host_unit.h"
#include "zym/front/host_unit_callable.h"
#include "zym/symbols/symbol_table.h"
#include "zym/util/floatconv.h"
#include "zym/util/format.h"

namespace zym {

// ---------------------------------------------------------------- parameters

void TzymParameter::SetIsVarParam(bool v) noexcept {
  isVar_ = v;
  if (v) lazy_ = false;
  if (IsVarAndWritable()) hasDefault_ = false;
}

void TzymParameter::SetIsWritable(bool v) noexcept {
  writable_ = v;
  if (v) lazy_ = false;
  if (IsVarAndWritable()) hasDefault_ = false;
}

void TzymParameter::SetHasDefaultValue(bool v) noexcept { hasDefault_ = v && !IsVarAndWritable(); }

void TzymParameter::SetDefaultValue(const Variant& v) {
  default_ = v;
  if (!IsVarAndWritable()) hasDefault_ = true;
}

namespace {

UnicodeString DefaultText(const Variant& v) {
  switch (v.VType()) {
    case varEmpty:
      return UnicodeString(u"Unassigned");
    case varNull:
      return UnicodeString(u"Null");
    case varDate:
      return Format(u"DateTime(%f)", {v.ToDouble()});
    default:
      return v.ToString();
  }
}

// The one default cell of a parameter of `type`: an enumeration's element
// named by the value's text gives its ordinal; otherwise the value itself
// (as an integer, for an enumeration that has no such element).
TData DefaultCells(const TzymParameter& p, TTypeSymbol* type) {
  TData cells(1);
  TTypeSymbol* base = type->WithoutAlias();
  if (base && base->IsOfClass(TEnumerationSymbol::StaticClass())) {
    auto* e = static_cast<TEnumerationSymbol*>(base);
    const Variant& v = p.DefaultValue();
    TSymbol* element = v.IsString() ? e->Elements()->LookupHere(v.StringView()) : nullptr;
    if (element) {
      cells[0] = Variant::Int(static_cast<TElementSymbol*>(element)->Value());
    } else {
      cells[0] = Variant::Int(v.ToInt64());
    }
  } else {
    cells[0] = p.DefaultValue();
  }
  return cells;
}

}  // namespace

UnicodeString TzymParameter::DisplayText() const {
  UnicodeString text;
  if (isVar_) {
    text = writable_ ? UnicodeString(u"var ") : UnicodeString(u"const ");
  } else if (lazy_) {
    text = UnicodeString(u"lazy ");
  }
  text += Name() + u" : " + dataType_;
  if (hasDefault_) text += Format(u" = %s", {DefaultText(default_)});
  return text;
}

// ---------------------------------------------------------------- routine items

TzymFunctionSymbol::TzymFunctionSymbol(TzymUnit* unit)
    : TzymSymbol(unit), params_(unit), callable_(MakeRef<TzymHostCallable>()) {}

TzymFunctionSymbol::~TzymFunctionSymbol() = default;

const TzymEvalHandler& TzymFunctionSymbol::OnEval() const noexcept { return callable_->OnEval(); }

void TzymFunctionSymbol::SetOnEval(TzymEvalHandler handler) { callable_->SetOnEval(std::move(handler)); }

void TzymFunctionSymbol::AddParameters(std::initializer_list<TzymParamDecl> params) {
  for (const TzymParamDecl& decl : params) {
    TzymParameter& p = params_.Add(decl.Name);
    p.SetDataType(decl.DataType);
  }
}

UnicodeString TzymFunctionSymbol::ParamsText() const {
  if (params_.Count() == 0) return {};
  UnicodeString text(u"(");
  for (int32_t i = 0; i < params_.Count(); ++i) {
    if (i > 0) text += u"; ";
    text += params_[i].DisplayText();
  }
  return text + u")";
}

UnicodeString TzymFunctionSymbol::DisplayText() const {
  UnicodeString text = resultType_.IsEmpty() ? Format(u"procedure %s%s;", {Name(), ParamsText()})
                                             : Format(u"function %s%s : %s;", {Name(), ParamsText(), resultType_});
  if (!deprecated_.IsEmpty()) text += u" deprecated;";
  return text;
}

TParamArray TzymFunctionSymbol::DescribeParams(TSymbolTable& table) const {
  TParamArray params;
  params.reserve(size_t(params_.Count()));
  for (int32_t i = 0; i < params_.Count(); ++i) {
    const TzymParameter& p = params_[i];
    for (int32_t j = 0; j < i; ++j)
      if (SameTextFast(params_[j].Name().view(), p.Name().view()))
        throw EGenerationError(Format(kParameterNameExists, {p.Name()}));
    TTypeSymbol* type = ResolveType(table, p.DataType().view());
    TParamRec rec;
    rec.Name = p.Name();
    rec.TypeName = p.DataType();
    rec.ByRef = p.IsVarParam();
    rec.ReadOnly = p.IsVarParam() && !p.IsWritable();
    if (p.HasDefaultValue()) {
      rec.HasDefault = true;
      rec.DefaultCells = DefaultCells(p, type);
    }
    params.push_back(std::move(rec));
  }
  return params;
}

const TzymInitExprHandler& TzymFunction::OnInitExpr() const noexcept { return Callable().OnInitExpr(); }

void TzymFunction::SetOnInitExpr(TzymInitExprHandler h) { Callable().SetOnInitExpr(std::move(h)); }

TSymbol* TzymFunction::EmitSymbol(TSymbolTable& table) {
  BeginEmit(table);
  TTypeSymbol* resultType = ResultType().IsEmpty() ? nullptr : ResolveType(table, ResultType().view());

  // Parameters are checked and their types resolved (generating items as
  // needed) before the routine exists.
  std::vector<Ref<TParamSymbol>> params;
  params.reserve(size_t(Parameters().Count()));
  for (int32_t i = 0; i < Parameters().Count(); ++i) {
    const TzymParameter& p = Parameters()[i];
    for (int32_t j = 0; j < i; ++j)
      if (SameTextFast(Parameters()[j].Name().view(), p.Name().view()))
        throw EGenerationError(Format(kParameterNameExists, {p.Name()}));
    TTypeSymbol* type = ResolveType(table, p.DataType().view());
    Ref<TParamSymbol> param;
    if (p.HasDefaultValue()) {
      // A const parameter with a default is passed by value: it cannot be
      // written either way, and only a value parameter carries a default.
      param = MakeRef<TParamSymbolWithDefaultValue>(p.Name(), type, DefaultCells(p, type));
    } else if (p.IsVarAndWritable()) {
      param = MakeRef<TVarParamSymbol>(p.Name(), type);
    } else if (p.IsVarParam()) {
      param = MakeRef<TConstParamSymbol>(p.Name(), type);
    } else {
      param = MakeRef<TParamSymbol>(p.Name(), type);
    }
    params.push_back(std::move(param));
  }

  auto func = MakeRef<TFuncSymbol>(Name(), resultType ? rkFunction : rkProcedure, int16_t(1));
  if (resultType) func->SetResultType(resultType);
  for (const auto& param : params) func->AddParam(param.get());
  // The routine's scope sees the unit's symbols.
  func->Params()->AppendParent(&table);
  func->SetExecutable(&Callable());
  if (!Deprecated().IsEmpty()) func->SetDeprecationText(Deprecated());
  if (onInitSymbol_) onInitSymbol_(*func);
  table.AddSymbol(func.get());
  return func.get();
}

}  // namespace zym
