/*
 * Composes the window title, decides whether a window may close, and maintains the recent files,
 * where Add does the work for Assign too.
 */
#include "core/document.h"

#include <algorithm>
#include <filesystem>

namespace lumarc {

std::string TDocumentState::Title() const {
  // A modified "/a/b.pas" becomes "*b.pas - lumarc".
  std::string title = kMainCaption;
  if (!fileName_.empty()) title = std::filesystem::path(fileName_).filename().string() + " - " + title;
  if (modified_) title = "*" + title;
  return title;
}

bool DecideClose(bool modified, ICloseSteps& steps) {
  if (!modified) return true;
  switch (steps.AskSaveChanges()) {
    case TSaveAnswer::Cancel:
      return false;
    case TSaveAnswer::No:
      steps.Stop();
      return true;
    case TSaveAnswer::Yes:
      steps.Stop();
      return steps.Save();
  }
  // Reached only for a value outside the enum; the window then stays open.
  return false;
}

void TRecentFiles::Add(const std::string& fileName) {
  if (fileName.empty()) return;
  Remove(fileName);
  items_.insert(items_.begin(), fileName);
  if (items_.size() > kMaxCount) items_.resize(kMaxCount);
}

void TRecentFiles::Remove(const std::string& fileName) {
  items_.erase(std::remove(items_.begin(), items_.end(), fileName), items_.end());
}

void TRecentFiles::Assign(const std::vector<std::string>& items) {
  items_.clear();
  // Add puts each item in front, so the stored list is walked backwards: A, B, C is added as C, B,
  // A and keeps its order.
  for (auto it = items.rbegin(); it != items.rend(); ++it) Add(*it);
}

}  // namespace lumarc
