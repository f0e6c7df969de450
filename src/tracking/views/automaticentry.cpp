/*
 * Runs the start-up check for last week's actual-hours records. It counts the persons with no
 * record for the week before `today` and asks whether to generate those records. It then runs
 * generateWeekRecords under a window-modal progress dialog, whose callback drives both the dialog
 * and the window's status bar, and finally offers the year view. Each exit path fills an
 * AutomaticEntryResult. Refusals and store errors restore the status text and end in Failed, and
 * only a completed generation reaches the year-view question.
 */
#include "tracking/views/automaticentry.h"

#include "shell/refusal.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "tracking/actualhours.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>

namespace calvenor::tracking {

namespace {
// Procedure and module names handed to ErrorReporter, so that a store failure here is reported
// against this entry.
const QString kProcedure = QStringLiteral("Saisie_automatique_suivi_heures");
const QString kModule = QStringLiteral("Suivi_heure");

QString tr(const char *text)
{
    return QCoreApplication::translate("AutomaticEntry", text);
}
} // namespace

QString automaticEntryQuestion()
{
    return tr("La saisie automatique des heures réalisées pour la semaine précédente n'as pas été effectué.") + QStringLiteral("\r\n")
        + tr("Voulez la faire maintenant ?");
}

QString showYearViewQuestion()
{
    return tr("Souhaitez vous afficher le tableau annuel du suivi des heures ?");
}

AutomaticEntryResult Saisie_automatique_suivi_heures(Store &store, Workspace *window, const AskQuestion &ask,
                                                     const QDate &today)
{
    AutomaticEntryResult result;
    const PreviousWeek week = previousWeek(today);
    // Wraps the optional window, so every status update below can be made without its own null
    // check.
    const auto status = [window](const QString &text) {
        if (window)
            window->setStatusText(text);
    };
    try {
        const int missing = personsWithoutWeek(store, week.monday);
        // Nothing to do: the default result already says NothingMissing, and no question is asked.
        if (missing == 0)
            return result;
        if (!ask(tr("Saisie des heures"), automaticEntryQuestion())) {
            result.outcome = AutomaticEntryResult::Declined;
            return result;
        }
        GenerationCount count;
        {
            // This inner scope ends the wait cursor and destroys the progress dialog before the
            // status reset and the final question.
            WaitCursor wait;
            QProgressDialog progress(tr("Saisie automatique des heures réalisées de la semaine n°%1 du %2")
                                         .arg(week.weekNumber)
                                         .arg(week.monday.toString(QStringLiteral("dd/MM/yyyy"))),
                                     tr("Annuler"), 0, missing, window ? window->frameWidget() : nullptr);
            progress.setObjectName(QStringLiteral("Progression_saisie_automatique"));
            progress.setWindowTitle(tr("Saisie des heures"));
            progress.setWindowModality(Qt::WindowModal);
            // The dialog shows at once. With auto close and auto reset off, it stays up and keeps
            // its cancelled state when the value reaches the maximum.
            progress.setMinimumDuration(0);
            progress.setAutoClose(false);
            progress.setAutoReset(false);
            progress.setValue(0);
            count = generateWeekRecords(store, week.monday, std::nullopt, [&](int done, int total, const QString &name) {
                // The callback's total replaces the initial maximum of `missing`. The floor of one
                // keeps a zero total from giving QProgressDialog a 0..0 range, which it draws as a
                // busy indicator.
                progress.setMaximum(std::max(total, 1));
                progress.setValue(done);
                if (!name.isEmpty()) {
                    const QString text = tr("Recherche de l'horaire de la semaine pour : ") + name;
                    progress.setLabelText(text);
                    status(text);
                }
                // Lets the dialog repaint and receive the Cancel click while the generation runs
                // on this thread. Returning false asks generateWeekRecords to stop.
                QCoreApplication::processEvents();
                return !progress.wasCanceled();
            });
        }
        status(tr("Prêt"));
        // A cancelled run returns before the year-view question.
        if (count.cancelled) {
            result.outcome = AutomaticEntryResult::Cancelled;
            return result;
        }
        result.outcome = AutomaticEntryResult::Generated;
        result.persons = count.persons;
    } catch (const Refusal &r) {
        // A refusal is shown to the user, while a store error goes to the error reporter; both
        // restore "Prêt" and return Failed.
        status(tr("Prêt"));
        showRefusal(window ? window->frameWidget() : nullptr, r);
        result.outcome = AutomaticEntryResult::Failed;
        return result;
    } catch (const StoreError &e) {
        status(tr("Prêt"));
        ErrorReporter::report(e, kProcedure, kModule);
        result.outcome = AutomaticEntryResult::Failed;
        return result;
    }
    // Asked only after a successful generation. yearViewShown records a "yes" even when there is
    // no window or no "Saisie_heure" command to trigger.
    if (ask(tr("Saisie des heures réalisées"), showYearViewQuestion())) {
        result.yearViewShown = true;
        if (window)
            if (QAction *open = window->command(QStringLiteral("Saisie_heure")))
                open->trigger();
    }
    return result;
}

} // namespace calvenor::tracking
