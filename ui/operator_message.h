#pragma once
// Failures the operator must see and the status line cannot carry: a skin that cannot be loaded
// at set-up, settings that Exit could not save. Each is written to standard error (the program
// may run from a terminal, a script, or on a platform that shows nothing) and shown in a message
// box that does not hold the window thread: the box is opened and the caller acts on its
// finished() signal. Window thread only.

#include <QMessageBox>
#include <QStringList>

namespace orvix {

// `lines` are the box's text, one per line, the first one the failure and the next the path it
// concerns; `cause`, when not empty, is written to standard error only (the system's own words).
QMessageBox* TellOperator(QWidget* parent, const QStringList& lines, const QString& cause,
                          QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The same text on standard error alone.
void WriteToStandardError(const QStringList& lines, const QString& cause);

}  // namespace orvix
