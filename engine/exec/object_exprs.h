// Object, class-reference and interface operators: `is`, the `as` casts,
// `implements`, identity comparisons, the class of an object and the
// Assigned tests.
//
// Objects and interface values are read with EvaluateObject (variables and
// constants straight from their cells), class
// references (a class symbol's identity as an Integer, 0 for none; see
// ClassRefOf) with EvaluateInteger. Cast failures raise EClassCast at the
// node's position; nothing else here raises on its own.
#pragma once

#include "zym/exec/op_exprs.h"
#include "zym/exec/script_obj.h"

namespace zym {

class TClassSymbol;
class TInterfaceSymbol;

// Whether `cls` is `ancestor` or descends from it (false for a missing
// class).
bool ClassInheritsFrom(const TClassSymbol* cls, const TClassSymbol* ancestor) noexcept;

// ---------------------------------------------------------------- type tests

// object is TClass: false for nil, else whether the object's class is the
// right operand's class or descends from it. The right operand (a class
// reference whose type names the class) is not evaluated.
class TIsOpExpr final : public TBooleanBinOpExpr {
  ZYM_CLASS(TIsOpExpr, TBooleanBinOpExpr)
 public:
  TIsOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
  bool EvaluateBoolean(TzymExecution& exec) const override;
  // A constant nil object still answers false without the right operand.
  bool HasConstantValue() const override { return Left->HasConstantValue(); }
  TClassSymbol* TargetClass() const noexcept { return target_; }

 private:
  TClassSymbol* target_;
  const TDataExpr* direct_;  // Left when it is a variable or constant
};

// object implements IIntf: false for nil, else whether the object's class
// implements the interface the right operand's type names (not evaluated).
class TImplementsIntfOpExpr final : public TBooleanBinOpExpr {
  ZYM_CLASS(TImplementsIntfOpExpr, TBooleanBinOpExpr)
 public:
  TImplementsIntfOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
  bool EvaluateBoolean(TzymExecution& exec) const override;
  bool HasConstantValue() const override { return Left->HasConstantValue(); }

 private:
  TInterfaceSymbol* intf_;
  const TDataExpr* direct_;
};

// The same on a class reference: false for 0.
class TClassImplementsIntfOpExpr final : public TBooleanBinOpExpr {
  ZYM_CLASS(TClassImplementsIntfOpExpr, TBooleanBinOpExpr)
 public:
  TClassImplementsIntfOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
  bool EvaluateBoolean(TzymExecution& exec) const override;
  bool HasConstantValue() const override { return Left->HasConstantValue(); }

 private:
  TInterfaceSymbol* intf_;
};

// ---------------------------------------------------------------- casts

// x as T. The node's type is the target type; Pos is the operator's
// position, where a failed cast is reported.
class TAsCastExpr : public TUnaryOpExpr {
  ZYM_CLASS(TAsCastExpr, TUnaryOpExpr)
 public:
  TAsCastExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> operand, TTypeSymbol* target);
  TScriptPos Position() const override { return Pos; }
  TScriptPos Pos;

 protected:
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseCast(TzymExecution& exec, std::u16string_view format,
                                                          const UnicodeString& from, const UnicodeString& to) const;
};

// A cast whose result is an object or interface value.
class TObjectCastExpr : public TAsCastExpr {
  ZYM_CLASS(TObjectCastExpr, TAsCastExpr)
 public:
  using TAsCastExpr::TAsCastExpr;
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const final;
};

// object as TClass: nil stays nil; the object's class must be the target
// class or descend from it, else "Can't cast instance of type \"%s\" to
// class \"%s\"". The result is the same reference.
class TObjAsClassExpr final : public TObjectCastExpr {
  ZYM_CLASS(TObjAsClassExpr, TObjectCastExpr)
 public:
  static constexpr const char16_t* kCantCastInstance = u"Can't cast instance of type \"%s\" to class \"%s\"";
  TObjAsClassExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> operand, TClassSymbol* target);
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
};

// object as IIntf: nil stays nil; the object's class must implement the
// interface, else "Class \"%s\" does not implement interface \"%s\"". The
// result is a new interface value over the object.
class TObjAsIntfExpr final : public TObjectCastExpr {
  ZYM_CLASS(TObjAsIntfExpr, TObjectCastExpr)
 public:
  static constexpr const char16_t* kDoesNotImplement = u"Class \"%s\" does not implement interface \"%s\"";
  TObjAsIntfExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> operand, TInterfaceSymbol* target);
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
};

// interface as IOther: nil stays nil; the class of the instance behind the
// value must implement the target, else "Can't cast interface of \"%s\" to
// interface \"%s\"". The result is a new interface value over that
// instance.
class TIntfAsIntfExpr final : public TObjectCastExpr {
  ZYM_CLASS(TIntfAsIntfExpr, TObjectCastExpr)
 public:
  static constexpr const char16_t* kCantCastIntfToIntf = u"Can't cast interface of \"%s\" to interface \"%s\"";
  TIntfAsIntfExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> operand, TInterfaceSymbol* target);
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
};

// interface as TClass: nil stays nil; the instance behind the value, whose
// class must be the target or descend from it, else "Can't cast interface
// of \"%s\" to class \"%s\"".
class TIntfAsClassExpr final : public TObjectCastExpr {
  ZYM_CLASS(TIntfAsClassExpr, TObjectCastExpr)
 public:
  static constexpr const char16_t* kCantCastIntfToClass = u"Can't cast interface of \"%s\" to class \"%s\"";
  TIntfAsClassExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> operand, TClassSymbol* target);
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
};

// classRef as TClassOfType: 0 stays 0; the node's type must accept the
// class's meta type, else "Can't cast \"%s\" to class \"%s\"" (the class,
// the node's type name). The result is the same reference.
class TClassAsClassExpr final : public TAsCastExpr {
  ZYM_CLASS(TClassAsClassExpr, TAsCastExpr)
 public:
  static constexpr const char16_t* kCantCastClass = u"Can't cast \"%s\" to class \"%s\"";
  using TAsCastExpr::TAsCastExpr;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  Variant Evaluate(TzymExecution& exec) const override { return Variant::Int(EvaluateInteger(exec)); }
  double EvaluateFloat(TzymExecution& exec) const override { return double(EvaluateInteger(exec)); }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override { out.SetInt(EvaluateInteger(exec)); }
};

// The class reference of an object, 0 for nil; typed as the class's meta
// type.
class TObjToClassTypeExpr final : public TUnaryOpIntExpr {
  ZYM_CLASS(TObjToClassTypeExpr, TUnaryOpIntExpr)
 public:
  // `metaType` is the class-of type of the operand's class.
  TObjToClassTypeExpr(TzymProgram& prog, Ref<TTypedExpr> operand, TTypeSymbol* metaType);
  int64_t EvaluateInteger(TzymExecution& exec) const override;

 private:
  const TDataExpr* direct_;
};

// ---------------------------------------------------------------- comparisons

// Identity of two references: objects, or interface values (two values
// made by separate casts of one object are different). Variables and
// constants are read in place, without counting.
class TObjectCompareExpr : public TBooleanBinOpExpr {
  ZYM_CLASS(TObjectCompareExpr, TBooleanBinOpExpr)
 public:
  TObjectCompareExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);

 protected:
  bool SameObjects(TzymExecution& exec) const;

 private:
  const TDataExpr* leftCell_;   // Left when it is a variable or constant
  const TDataExpr* rightCell_;
};

class TObjCmpEqualExpr final : public TObjectCompareExpr {
  ZYM_CLASS(TObjCmpEqualExpr, TObjectCompareExpr)
 public:
  using TObjectCompareExpr::TObjectCompareExpr;
  bool EvaluateBoolean(TzymExecution& exec) const override;
};

class TObjCmpNotEqualExpr final : public TObjectCompareExpr {
  ZYM_CLASS(TObjCmpNotEqualExpr, TObjectCompareExpr)
 public:
  using TObjectCompareExpr::TObjectCompareExpr;
  bool EvaluateBoolean(TzymExecution& exec) const override;
};

// Interface values or nil; `<>` is this node under a not.
class TIntfCmpExpr final : public TObjectCompareExpr {
  ZYM_CLASS(TIntfCmpExpr, TObjectCompareExpr)
 public:
  using TObjectCompareExpr::TObjectCompareExpr;
  bool EvaluateBoolean(TzymExecution& exec) const override;
};

// ---------------------------------------------------------------- Assigned

// The object or interface reference is not nil.
class TAssignedInstanceExpr final : public TUnaryOpBoolExpr {
  ZYM_CLASS(TAssignedInstanceExpr, TUnaryOpBoolExpr)
 public:
  TAssignedInstanceExpr(TzymProgram& prog, Ref<TTypedExpr> operand);
  bool EvaluateBoolean(TzymExecution& exec) const override;

 private:
  const TDataExpr* direct_;
};

// The class reference is not 0.
class TAssignedMetaClassExpr final : public TUnaryOpBoolExpr {
  ZYM_CLASS(TAssignedMetaClassExpr, TUnaryOpBoolExpr)
 public:
  using TUnaryOpBoolExpr::TUnaryOpBoolExpr;
  bool EvaluateBoolean(TzymExecution& exec) const override;
};

// The routine value, as an interface reference, is not nil.
class TAssignedFuncPtrExpr final : public TUnaryOpBoolExpr {
  ZYM_CLASS(TAssignedFuncPtrExpr, TUnaryOpBoolExpr)
 public:
  using TUnaryOpBoolExpr::TUnaryOpBoolExpr;
  bool EvaluateBoolean(TzymExecution& exec) const override;
};

}  // namespace zym
