// The automatic entry of last week's actual hours at start-up: when some
// person has no record for the previous week, the user is asked whether to
// generate it now; the generation shows its progress (status bar and a
// progress dialog that can be cancelled, which then writes nothing), and the
// user is offered the year view of the hours worked afterwards.
#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace calvenor {
class Workspace;
class Store;
}

namespace calvenor::tracking {

// A Yes/No question (title, text); true for "Oui".
using AskQuestion = std::function<bool(const QString &title, const QString &text)>;

struct AutomaticEntryResult {
    enum Outcome { NothingMissing, Declined, Generated, Cancelled, Failed };
    Outcome outcome = NothingMissing;
    int persons = 0; // week records written
    bool yearViewShown = false;
};

// The texts of the two questions.
QString automaticEntryQuestion();
QString showYearViewQuestion();

// `Saisie_automatique_suivi_heures`. `window` (may be null) gets the status
// texts and parents the progress dialog; "Oui" to the last question triggers
// its "Saisie des heures" command.
AutomaticEntryResult Saisie_automatique_suivi_heures(Store &store, Workspace *window, const AskQuestion &ask,
                                                     const QDate &today = QDate::currentDate());

} // namespace calvenor::tracking
