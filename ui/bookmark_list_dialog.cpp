/*
 * Builds a non-modal bookmark list with Go to, Delete and Close buttons and hands the chosen row's
 * index to the caller's goTo and remove callbacks; the dialog holds no bookmarks itself. Show
 * rebuilds the rows through describe, and ChosenChanged enables both action buttons only while a
 * row is chosen.
 */
#include "ui/bookmark_list_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvix {

BookmarkListDialog::BookmarkListDialog(QWidget* parent, Actions actions) : QDialog(parent), actions_(std::move(actions)) {
  setWindowTitle(QStringLiteral("Bookmarks"));
  setObjectName(QStringLiteral("BOOKMARKS"));
  list_ = new QListWidget(this);
  list_->setMinimumWidth(420);
  goTo_ = new QPushButton(QStringLiteral("Go to"), this);
  delete_ = new QPushButton(QStringLiteral("Delete"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(goTo_);
  buttons->addWidget(delete_);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  connect(list_, &QListWidget::currentRowChanged, this, [this] { ChosenChanged(); });
  // A double click goes through the Go to button, so it does nothing while that button is
  // disabled.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { goTo_->click(); });
  connect(goTo_, &QPushButton::clicked, this, [this] {
    // With no row chosen, currentRow is -1, and the guard keeps that out of the size_t cast.
    if (list_->currentRow() >= 0) actions_.goTo(static_cast<size_t>(list_->currentRow()));
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    if (list_->currentRow() >= 0) actions_.remove(static_cast<size_t>(list_->currentRow()));
  });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // The list starts empty, so both buttons start disabled.
  ChosenChanged();
}

void BookmarkListDialog::Show(const Bookmarks& bookmarks) {
  const int row = list_->currentRow();
  list_->clear();
  for (const Bookmark& b : bookmarks.all()) list_->addItem(actions_.describe(b));
  // The earlier row is kept but clamped: row 5 with three rows left chooses row 2, and no earlier
  // row (-1) chooses row 0.
  if (list_->count() > 0) list_->setCurrentRow(std::min(std::max(row, 0), list_->count() - 1));
  ChosenChanged();
}

void BookmarkListDialog::ChosenChanged() {
  const bool chosen = list_->currentRow() >= 0;
  goTo_->setEnabled(chosen);
  delete_->setEnabled(chosen);
}

}  // namespace orvix
