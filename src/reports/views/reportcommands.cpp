#include "reports/views/reportcommands.h"

#include "reports/views/reportpreview.h"
#include "reports/views/timetableview.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "tracking/daycount.h"
#include "tracking/views/statementdialogs.h"

#include <QDate>

namespace calvenor::reports {


ReportPreview *printHoursStatement(Store &store, const tracking::HoursStatementSelection &s, QWidget *parent)
{
    ReportSelection selection;
    selection.person = s.person;
    selection.from = s.from;
    selection.to = s.to;
    return showReport(store, 4, selection, {}, parent);
}

ReportPreview *printDayList(Store &store, const tracking::DayListRequest &request, QWidget *parent)
{
    // The person's contract period within the school year.
    ReportSelection selection;
    selection.person = request.person;
    try {
        const std::optional<tracking::CountedPerson> person = tracking::readCountedPerson(store, request.person);
        if (!person) {
            showRefusal(parent, Refusal(tracking::countRefusalTitle(), tracking::unknownPersonText(request.person)));
            return nullptr;
        }
        const int year = shared().Annee_scolaire > 0 ? shared().Annee_scolaire : QDate::currentDate().year();
        std::tie(selection.from, selection.to) = tracking::contractPeriod(*person, year);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("apercu"));
        return nullptr;
    }
    ReportContext context;
    // The list by week keeps the form last chosen from the annual planning.
    context.detailFlag = dayListDetailFlag();
    return showReport(store, request.order == tracking::DayListOrder::ByWeek ? 23 : 18, selection, context, parent);
}

void connectReportCommands(Workspace &window, Store &store)
{
    // Each lists the staff of the categories the user may see.
    const struct {
        const char *command;
        int report;
    } commands[] = {
        {"M_visite_medicale", 2},
        {"M_suivi_registre_absence", 19},
        {"M_suivi_registre_autorisation", 20},
        {"M_suivi_registre_formation", 21},
    };
    Workspace *w = &window;
    Store *s = &store;
    for (const auto &c : commands) {
        const int number = c.report;
        window.setCommand(QString::fromLatin1(c.command), [w, s, number] { showReport(*s, number, {}, {}, w->frameWidget()); });
    }
    // "Planning journalier": the timetable of the staff for one day.
    window.setCommand(QStringLiteral("mnuPersonnelPlanningJournalier"), [w, s] { openTimetableView(w, *s); });

    // The statements of the actual hours, through their dialogs.
    tracking::setHoursStatementPrinter([s](const tracking::HoursStatementSelection &selection, QWidget *parent) {
        printHoursStatement(*s, selection, parent);
    });
    tracking::setDayListPrinter([s](const tracking::DayListRequest &request, QWidget *parent) { printDayList(*s, request, parent); });
    window.setCommand(QStringLiteral("releve_heure"), [w, s] {
        tracking::chooseHoursStatement(*s, shared().Annee_scolaire > 0 ? shared().Annee_scolaire : QDate::currentDate().year(), w->frameWidget());
    });
    // "Relevé des heures par semaine ou par mois" stays hidden and disabled,
    // as it always was; the day lists are printed from the annual planning
    // (and by chooseDayList() for whoever offers its dialog).
}

} // namespace calvenor::reports
