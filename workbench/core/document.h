// The editor's document as the main window tracks it: the Modified flag,
// the file it was last opened from or saved to, the window's title, the
// decision taken when the window is closed, and the list of recent files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumarc {

inline constexpr char kMainCaption[] = "lumarc";
inline constexpr char16_t kSaveChangesText[] = u"Save changes?";
inline constexpr char16_t kSaveChangesCaption[] = u"Save?";

/* Modified starts false, every edit sets it, opening and saving clear it.
   FileName is only shown (in the title, as the save dialog's proposal):
   every Save still asks where to write. */
class TDocumentState {
 public:
  bool Modified() const noexcept { return modified_; }
  void NoteEdited() noexcept { modified_ = true; }
  // After the text was loaded from `fileName` or fully written to it.
  void NoteOpenedOrSaved(std::string fileName) {
    fileName_ = std::move(fileName);
    modified_ = false;
  }
  const std::string& FileName() const noexcept { return fileName_; }

  // "lumarc" for an untouched new document; otherwise the file's name (no
  // folder) and " - lumarc", with "*" in front while modified.
  std::string Title() const;

 private:
  bool modified_ = false;
  std::string fileName_;
};

// The three answers of the "Save changes?" prompt.
enum class TSaveAnswer { Yes, No, Cancel };

// What closing needs of the window.
class ICloseSteps {
 public:
  virtual ~ICloseSteps() = default;
  virtual TSaveAnswer AskSaveChanges() = 0;
  // The Stop command.
  virtual void Stop() = 0;
  // Shows the save dialog and writes the file: true once it is written;
  // false when the dialog was cancelled or the write failed (and was
  // reported).
  virtual bool Save() = 0;
};

/* Whether the window closes. Unmodified: it does, without a prompt.
   Modified: Cancel keeps it; No stops the run and closes without saving;
   Yes stops the run and closes only once the file is written, so that a
   cancelled dialog or a failed write keeps the unsaved text on screen. */
bool DecideClose(bool modified, ICloseSteps& steps);

// The files opened or saved last, most recent first, without duplicates.
class TRecentFiles {
 public:
  static constexpr size_t kMaxCount = 8;

  const std::vector<std::string>& Items() const noexcept { return items_; }
  // Moves `fileName` to the front (adding it if new), dropping the oldest
  // beyond kMaxCount.
  void Add(const std::string& fileName);
  void Remove(const std::string& fileName);
  // Replaces the list (from stored settings), keeping the rules above.
  void Assign(const std::vector<std::string>& items);

 private:
  std::vector<std::string> items_;
};

}  // namespace lumarc
