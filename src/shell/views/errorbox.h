// The error boxes of the desktop program: failures reported through
// ErrorReporter appear as message boxes.
#pragma once

#include "store/errors.h"

class QMessageBox;
class QWidget;

namespace calvenor {

// Routes every ErrorReporter report to a modal message box over the active
// window: the standard box (warning icon, title "Erreur n°NNNN", three lines of
// text) or the short box (no icon, the program's title, one line).
void installMessageBoxErrorSink();

// The box for one report, not yet shown (used by the sink; tests inspect it).
QMessageBox *createErrorBox(const ErrorReport &report, QWidget *parent = nullptr);

} // namespace calvenor
