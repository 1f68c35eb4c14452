// The source context map: the nesting of source regions (the script or a
// unit, its sections, routines, blocks, type declarations, properties,
// uses clauses, included files) with their bounds, symbols and local
// tables. Filled only when the compile asks for it.
#pragma once

#include <cstdint>
#include <vector>

#include "zym/lexer/script_pos.h"
#include "zym/lexer/tokens.h"
#include "zym/symbols/symbol.h"
#include "zym/symbols/symbol_table.h"
#include "zym/util/refcount.h"

namespace zym {

class TzymSourceContext : public TRefCountedObject {
  ZYM_CLASS(TzymSourceContext, TRefCountedObject)
 public:
  TzymSourceContext(TzymSourceContext* parent, const TScriptPos& start, TSymbol* symbol, TTokenType token)
      : Parent(parent), StartPos(start), Token(token), symbol_(symbol) {}

  TzymSourceContext* Parent;  // the context current when this one began
  TScriptPos EndPos = NullPos;  // NullPos until the context ends
  TScriptPos StartPos;
  TTokenType Token;

  TSymbol* Symbol() const noexcept { return symbol_.get(); }
  void SetSymbol(TSymbol* s) noexcept { symbol_ = Ref<TSymbol>(s); }
  TSymbolTable* LocalTable() const noexcept { return table_.get(); }
  void SetLocalTable(TSymbolTable* t) noexcept { table_ = Ref<TSymbolTable>(t); }

  int32_t SubContextCount() const noexcept { return int32_t(sub_.size()); }
  TzymSourceContext* SubContext(int32_t i) const { return sub_[size_t(i)].get(); }
  void AddSubContext(Ref<TzymSourceContext> c) { sub_.push_back(std::move(c)); }
  // Takes the last sub-context out (none when there is none).
  Ref<TzymSourceContext> TakeLastSubContext() {
    if (sub_.empty()) return {};
    Ref<TzymSourceContext> last = std::move(sub_.back());
    sub_.pop_back();
    return last;
  }

  // Whether `pos` lies in [StartPos, EndPos) of the same file; an open
  // context reaches to the end of its file.
  bool Contains(const TScriptPos& pos) const noexcept;

 private:
  // Counted, like the dictionary's lists, so that a map never points at a
  // symbol or table released after a fault.
  Ref<TSymbol> symbol_;
  Ref<TSymbolTable> table_;
  std::vector<Ref<TzymSourceContext>> sub_;
};

class TzymSourceContextMap {
 public:
  static constexpr const char16_t* kAssertUnit = u"zymExprs";

  // A new context under the current one (top-level when none), made current.
  TzymSourceContext* BeginContext(const TScriptPos& start, TSymbol* symbol, TTokenType token);
  // Ends the current context, unless `token` is set and is not its token.
  void EndContext(const TScriptPos& end, TTokenType token = ttNone);
  void EndAllContexts(const TScriptPos& end);
  // Ends `context`, an ancestor of the current one, at `end`: the regions
  // between, begun inside it since, move to its parent (the last of its
  // parent's sub-contexts) and the current one stays current.
  void EndEnclosing(TzymSourceContext* context, const TScriptPos& end);
  // Parks the current context (none is current afterwards) and brings a
  // parked one back (none may be current then).
  TzymSourceContext* DetachCurrent() noexcept;
  void AttachCurrent(TzymSourceContext* context);

  TzymSourceContext* Current() const noexcept { return current_; }
  int32_t Count() const noexcept { return int32_t(contexts_.size()); }
  TzymSourceContext* Context(int32_t i) const { return contexts_[size_t(i)].get(); }
  // The innermost context that contains `pos` (of its file), or none.
  TzymSourceContext* FindContext(const TScriptPos& pos) const;
  void Clear() noexcept {
    contexts_.clear();
    current_ = nullptr;
  }

 private:
  std::vector<Ref<TzymSourceContext>> contexts_;
  TzymSourceContext* current_ = nullptr;
};

}  // namespace zym
