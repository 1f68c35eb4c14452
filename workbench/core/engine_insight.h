// The editor's code insight from the engine's language service: the
// script compiled with "CustomFunctions" declared as a run sees it, units
// and include files read from beside the script's file, and the answers
// turned into the editor's terms (a unit's declaration names its file; a
// rename that would reach into another file is refused, as the editor
// holds only the script).
#pragma once

#include <memory>

#include <zym/zym.h>

#include "core/code_insight_client.h"
#include "core/custom_functions.h"

namespace lumarc {

class TEngineInsight final : public ICodeInsight {
 public:
  // A compile that takes longer (a pathological script) stops with a
  // message at the place it reached.
  static constexpr int32_t kCompileTimeoutMs = 2000;

  TEngineInsight();
  ~TEngineInsight() override;

  bool Compile(const std::u16string& text) override;
  void Cancel() noexcept override { service_.Cancel(); }
  std::vector<TInsightMessage> Messages() const override;
  std::optional<TInsightLocation> Definition(int line, int column) const override;
  std::u16string Hover(int line, int column) const override;
  std::vector<TInsightCompletion> Completions(int line, int column) const override;
  std::vector<TInsightOutlineItem> Outline() const override;
  TInsightRename Rename(int line, int column, const std::u16string& newName) const override;
  std::optional<TInsightSignature> Signature(int line, int column) const override;
  void SetScriptFile(const std::string& path) override;

 private:
  // The document name the service knows the script by.
  zym::UnicodeString Document() const;
  // An outline entry in the editor's terms; a method's body written
  // Type.Method is named so.
  TInsightOutlineItem ItemOf(const zym::TInsightOutlineItem& item) const;

  zym::TzymCodeInsight service_;
  TCustomFunctions functions_;
  zym::Ref<zym::TzymUnit> unit_;
  std::string scriptFile_;
  // The text of the last compile.
  std::u16string text_;
};

}  // namespace lumarc
