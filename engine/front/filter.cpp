#include "zym/front/filter.h"

#include "zym/util/exceptions.h"

namespace zym {

namespace {
constexpr char16_t kCircularSubFilter[] = u"Circular sub-filter chain";
}

void TzymFilter::SetSubFilter(TzymFilter* filter) {
  if (filter == subFilter_) return;
  for (TzymFilter* f = filter; f; f = f->subFilter_)
    if (f == this) throw Exception(UnicodeString(kCircularSubFilter));
  TzymFilter* old = subFilter_;
  subFilter_ = filter;
  if (old) RemoveFreeNotification(old);
  if (filter) FreeNotification(filter);
}

std::vector<UnicodeString> TzymFilter::AllDependencies() const {
  std::vector<UnicodeString> all;
  for (const TzymFilter* f = this; f; f = f->subFilter_)
    all.insert(all.end(), f->dependencies_.begin(), f->dependencies_.end());
  return all;
}

UnicodeString TzymFilter::FilterText(const UnicodeString& source, TzymMessageList& messages) {
  if (subFilter_) return subFilter_->FilterText(source, messages);
  return source;
}

void TzymFilter::Notification(TzymComponent* component, TzymOperation operation) noexcept {
  TzymComponent::Notification(component, operation);
  if (operation == opRemove && component == subFilter_) subFilter_ = nullptr;
}

}  // namespace zym
