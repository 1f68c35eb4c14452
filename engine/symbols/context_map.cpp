#include "zym/symbols/context_map.h"

#include "zym/util/exceptions.h"

namespace zym {

namespace {
bool Before(const TScriptPos& a, const TScriptPos& b) {
  return a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column);
}
}  // namespace

bool TzymSourceContext::Contains(const TScriptPos& pos) const noexcept {
  if (pos.SourceFile != StartPos.SourceFile) return false;
  if (Before(pos, StartPos)) return false;
  if (EndPos.Line == 0 || EndPos.SourceFile != StartPos.SourceFile) return true;
  return Before(pos, EndPos);
}

TzymSourceContext* TzymSourceContextMap::BeginContext(const TScriptPos& start, TSymbol* symbol, TTokenType token) {
  auto context = MakeRef<TzymSourceContext>(current_, start, symbol, token);
  TzymSourceContext* made = context.get();
  if (current_)
    current_->AddSubContext(std::move(context));
  else
    contexts_.push_back(std::move(context));
  current_ = made;
  return made;
}

void TzymSourceContextMap::EndContext(const TScriptPos& end, TTokenType token) {
  ZYM_ASSERT(current_, "zymExprs");
  if (token != ttNone && token != current_->Token) return;
  current_->EndPos = end;
  current_ = current_->Parent;
}

void TzymSourceContextMap::EndAllContexts(const TScriptPos& end) {
  while (current_) EndContext(end);
}

TzymSourceContext* TzymSourceContextMap::DetachCurrent() noexcept {
  TzymSourceContext* c = current_;
  current_ = nullptr;
  return c;
}

void TzymSourceContextMap::AttachCurrent(TzymSourceContext* context) {
  ZYM_ASSERT(!current_, "zymExprs");
  current_ = context;
}

TzymSourceContext* TzymSourceContextMap::FindContext(const TScriptPos& pos) const {
  TzymSourceContext* found = nullptr;
  for (const auto& c : contexts_)
    if (c->Contains(pos)) found = c.get();
  // The last sub-context holding the position is the innermost at each level.
  while (found) {
    TzymSourceContext* child = nullptr;
    for (int32_t i = 0; i < found->SubContextCount(); ++i)
      if (found->SubContext(i)->Contains(pos)) child = found->SubContext(i);
    if (!child) break;
    found = child;
  }
  return found;
}

}  // namespace zym
