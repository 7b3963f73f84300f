/*
 * Writes an operator failure to standard error as one block: "orvix: ", then the lines indented
 * two spaces each, then the cause in parentheses. TellOperator does this first, then opens a box
 * of the lines alone that deletes itself on close, and returns at once.
 */
#include "ui/operator_message.h"

#include <cstdio>

namespace orvix {

void WriteToStandardError(const QStringList& lines, const QString& cause) {
  QString text = QStringLiteral("orvix: ") + lines.join(QStringLiteral("\n  "));
  if (!cause.isEmpty()) text += QStringLiteral("\n  (") + cause + QLatin1Char(')');
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

QMessageBox* TellOperator(QWidget* parent, const QStringList& lines, const QString& cause,
                          QMessageBox::StandardButtons buttons) {
  WriteToStandardError(lines, cause);
  auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Orvix"), lines.join(QLatin1Char('\n')), buttons,
                              parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return box;
}

}  // namespace orvix
