// Result types: what a configuration uses to make each run's result object
// and to declare the routines that write to it. The default result type
// collects text and declares "Print" and "PrintLn".
#pragma once

#include "zym/exec/program.h"
#include "zym/front/component.h"

namespace zym {

// A result type that is a component, the kind a configuration refers to.
class TzymResultTypeComponent : public TzymComponent, public TzymResultType {
  ZYM_CLASS(TzymResultTypeComponent, TzymComponent)
 public:
  explicit TzymResultTypeComponent(TzymComponent* owner = nullptr) : TzymComponent(owner) {}
};

// A run's text. Appending is amortised O(1): the buffer is held uniquely
// and grows in place.
class TzymDefaultResult final : public TzymResult {
  ZYM_CLASS(TzymDefaultResult, TzymResult)
 public:
  explicit TzymDefaultResult(TzymResultType* type) noexcept : TzymResult(type) {}

  void AppendText(const UnicodeString& text) { text_ += text; }
  void Clear() noexcept { text_.Clear(); }

  // TzymResult
  void AddString(const UnicodeString& text) override { AppendText(text); }
  UnicodeString ToString() const override { return text_; }

 private:
  UnicodeString text_;
};

class TzymDefaultResultType : public TzymResultTypeComponent {
  ZYM_CLASS(TzymDefaultResultType, TzymResultTypeComponent)
 public:
  using TzymResultTypeComponent::TzymResultTypeComponent;

  // Adds the procedures "Print" and "PrintLn", each with the one parameter
  // "v" of type "Variant", to `table`; the type must be visible from it.
  void DeclareOutputRoutines(TSymbolTable& table) override;
  // A new, empty TzymDefaultResult.
  Ref<TzymResult> NewOutput() override;
};

class TzymCustomFileSystem;

// The link that clears `program`'s result type, and its run-time file
// system, when their component goes before the program; the program keeps
// it in ResultTypeLink. Null when there is no component to follow.
Ref<TRefCountedObject> LinkResultType(TzymMainProgram& program, TzymResultTypeComponent* type,
                                      TzymCustomFileSystem* runtimeFileSystem = nullptr);

}  // namespace zym
