/*
 * Builds the skinned controls' notification events and queues them on the parent's event loop, all
 * under one shared event type.
 */
#include "ui/skin_notify_event.h"

#include <QCoreApplication>

namespace orvix {

SkinNotifyEvent::SkinNotifyEvent(int message, int controlId, int value)
    : QEvent(Type()), message_(message), controlId_(controlId), value_(value) {}

QEvent::Type SkinNotifyEvent::Type() {
  // A function-local static, so the type is registered on the first call only and every event
  // shares it.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void PostSkinNotify(const QWidget* control, int message, int controlId, int value) {
  if (QWidget* parent = control->parentWidget()) {
    QCoreApplication::postEvent(parent, new SkinNotifyEvent(message, controlId, value));
  }
}

}  // namespace orvix
