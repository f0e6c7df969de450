// The error boxes of the desktop program: failures reported through
// ErrorReporter appear as message boxes.
//
// A box says in plain French what happened and what to do; the technical part
// (error number, procedure, module, the engine's own text) is kept in the
// box's "Détails", for the person who will look into it.
#pragma once

#include "store/errors.h"

#include <QMessageBox>
#include <QString>

class QWidget;

namespace calvenor {

// Routes every ErrorReporter report to a modal message box over the active
// window: the standard box (warning icon, title "Erreur n°NNNN") or the short
// box (no icon, the program's title).
void installMessageBoxErrorSink();

// The box for one report, not yet shown (used by the sink; tests inspect it).
QMessageBox *createErrorBox(const ErrorReport &report, QWidget *parent = nullptr);

// What the user can do about a failure of that kind (one sentence), shown
// under the message.
QString errorAdvice(ErrorCode code);

// An error phrased by the caller: a short title, the message, and the
// technical text in "Détails" (none when empty).
void showError(QWidget *parent, const QString &title, const QString &message, const QString &details = {},
               QMessageBox::Icon icon = QMessageBox::Warning);

} // namespace calvenor
