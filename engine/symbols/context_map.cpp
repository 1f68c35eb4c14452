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

void TzymSourceContextMap::EndEnclosing(TzymSourceContext* context, const TScriptPos& end) {
  TzymSourceContext* top = current_;
  while (top && top->Parent != context) top = top->Parent;
  ZYM_ASSERT(top && context, "zymExprs");
  // The region begun last inside `context` is the one on the current chain.
  Ref<TzymSourceContext> moved = context->TakeLastSubContext();
  ZYM_ASSERT(moved.get() == top, "zymExprs");
  top->Parent = context->Parent;
  if (context->Parent)
    context->Parent->AddSubContext(std::move(moved));
  else
    contexts_.push_back(std::move(moved));
  context->EndPos = end;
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

namespace {
// The deepest region under `c` (itself included) that holds `pos`; of two
// at one depth, the later. Regions that do not hold it are searched too:
// the regions of a unit or an included file stand under those of another
// file.
void FindDeepest(TzymSourceContext* c, const TScriptPos& pos, int32_t depth, TzymSourceContext*& found,
                 int32_t& foundDepth) {
  if (depth >= foundDepth && c->Contains(pos)) {
    found = c;
    foundDepth = depth;
  }
  for (int32_t i = 0; i < c->SubContextCount(); ++i) FindDeepest(c->SubContext(i), pos, depth + 1, found, foundDepth);
}
}  // namespace

TzymSourceContext* TzymSourceContextMap::FindContext(const TScriptPos& pos) const {
  TzymSourceContext* found = nullptr;
  int32_t depth = -1;
  for (const auto& c : contexts_) FindDeepest(c.get(), pos, 0, found, depth);
  return found;
}

}  // namespace zym
