#include "render/display_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "render/display_manager.h"

namespace orvix {

DisplayWidget::DisplayWidget(DisplayManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName(QStringLiteral("DISPLAY"));
  // The picture covers the whole window, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

DisplayWidget::~DisplayWidget() { manager_.WindowDestroyed(); }

void DisplayWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  manager_.Paint(painter);
}

// Accepted, so Qt does not hand them on to the parent form.
void DisplayWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DisplayWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void DisplayWidget::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// Full screen and back: the picture is composed again at the new size.
void DisplayWidget::resizeEvent(QResizeEvent* event) {
  manager_.WindowResized(event->size().width(), event->size().height(), devicePixelRatioF());
}

}  // namespace orvix
