// Source filters: transform the main source text before it is compiled.
// A filter may hand its result on to a sub-filter, forming a chain.
#pragma once

#include <vector>

#include "zym/front/component.h"
#include "zym/util/ustring.h"

namespace zym {

class TzymMessageList;

class TzymFilter : public TzymComponent {
  ZYM_CLASS(TzymFilter, TzymComponent)
 public:
  explicit TzymFilter(TzymComponent* owner = nullptr) : TzymComponent(owner) {}

  // The filter that gets this filter's output; cleared when it is destroyed.
  TzymFilter* SubFilter() const noexcept { return subFilter_; }
  // Setting a filter that already is in the chain below (or this filter)
  // would make the chain a loop; such a filter is refused with an exception.
  void SetSubFilter(TzymFilter* filter);

  // Units this filter needs.
  std::vector<UnicodeString>& Dependencies() noexcept { return dependencies_; }
  const std::vector<UnicodeString>& Dependencies() const noexcept { return dependencies_; }
  // This filter's dependencies followed by those of its sub-filter chain.
  std::vector<UnicodeString> AllDependencies() const;

  // The base hands the text to the sub-filter when there is one and
  // otherwise answers it unchanged. Overrides may record messages.
  virtual UnicodeString FilterText(const UnicodeString& source, TzymMessageList& messages);

 protected:
  void Notification(TzymComponent* component, TzymOperation operation) noexcept override;

 private:
  TzymFilter* subFilter_ = nullptr;
  std::vector<UnicodeString> dependencies_;
};

}  // namespace zym
