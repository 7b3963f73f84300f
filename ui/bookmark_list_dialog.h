#pragma once
// The list of the recorder's bookmarks (Ctrl+B): each one's shown time, camera group and note,
// in the order of their moments, with "Go to" (playback shows that moment) and "Delete".
// Not modal: the video goes on meanwhile, and the list follows changes. Window thread only.

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include <functional>

#include "timeline/bookmarks.h"

namespace orvix {

class BookmarkListDialog : public QDialog {
 public:
  struct Actions {
    std::function<QString(const Bookmark&)> describe;  // the line shown for a bookmark
    std::function<void(size_t index)> goTo;
    std::function<void(size_t index)> remove;
  };

  BookmarkListDialog(QWidget* parent, Actions actions);
  // The bookmarks shown again (after a change), the same row chosen where it still is.
  void Show(const Bookmarks& bookmarks);

  QListWidget* list() const { return list_; }
  QPushButton* goToButton() const { return goTo_; }
  QPushButton* deleteButton() const { return delete_; }

 private:
  void ChosenChanged();

  Actions actions_;
  QListWidget* list_ = nullptr;
  QPushButton* goTo_ = nullptr;
  QPushButton* delete_ = nullptr;
};

}  // namespace orvix
