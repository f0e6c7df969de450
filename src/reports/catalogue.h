// The catalogue of printed reports. A command that prints asks for a report
// by its number with a selection (typed filters: a person, a period, a week,
// an authorisation, never text assembled from values); loadReport() reads
// what the report shows from the database, as plain values; the drawing side
// (reports/print) lays those values out on A4 pages for the printer, the
// preview and PDF files.
//
//   number  report                                      selection it needs
//   1       staff file                                   person
//   2       next medical visits                          -
//   4       hours statement (actual hours)               period (a person: optional)
//   5       annual planning                              person
//   6       weekly planning of fixed-hours staff         person
//   9       absence authorisation request                authorisation (or person: the latest)
//   17      modified week                                person and week
//   18      hours of each day, by month                  person and period
//   19      register of absences                         -
//   20      register of absence authorisations           -
//   21      register of training                         -
//   23      hours of each day, by week                   person and period
#pragma once

#include "reports/listreport.h"
#include "shell/refusal.h"
#include "shell/reportrequest.h"
#include "shell/sharedvalues.h"
#include "staff/annualplanning.h"
#include "staff/authorisationform.h"
#include "staff/hourcount.h"
#include "store/store.h"
#include "weeks/weekgrid.h"

#include <QDate>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace calvenor::reports {

// What a report needs in its selection.
enum Need : unsigned {
    NeedsNothing = 0,
    NeedsPerson = 1,
    NeedsPeriod = 2,        // --from / --to
    NeedsWeek = 4,          // a Monday
    NeedsAuthorisation = 8, // an authorisation, or a person (then the latest one)
};

struct ReportInfo {
    int number = 0;
    QString windowTitle;   // the preview window's title
    QString documentTitle; // the title printed and given to the PDF file
    unsigned needs = NeedsNothing;
    bool available = false; // false: its data is not part of this version yet
    QString openedBy;       // the command that prints it
};

// The twelve reports in the order of their numbers.
const std::vector<ReportInfo> &catalogue();
// Null for a number that is not in the catalogue.
const ReportInfo *findReport(int number);

// The request of a printing command (shell/reportrequest.h).
using calvenor::ReportContext;
using calvenor::ReportSelection;

// Report 5: the annual planning of one person, as the staff view lays it out.
struct PlanningReport {
    QString title; // "Prénom Nom - Planning du dd/MM/yyyy au dd/MM/yyyy"
    staff::PlanningLayout layout;
    staff::PlanningSettings settings;
    staff::HourCountLabels labels;
    bool showElapsed = true;
    // The count block names the RTT days taken (some authorities only).
    bool printsRttDays = false;
    // Three boxes: caption line(s) and name.
    QStringList signatures;
};

// Reports 6 and 17: a week's grid of activities drawn at the device's
// resolution, its total, then the listing of the activities (and for report
// 6 the signature boxes).
struct WeekGridReport {
    QString title;    // report 6: as report 5; report 17: "Semaine modifiée du ... au ... pour Prénom Nom"
    QString subtitle; // the comment of the week, if any
    weeks::WeekGrid grid;
    QList<int> rows;       // the grid rows printed (1 to 7), in order
    QString weekTotal;     // "Total semaine : 35:00"
    ListReport details;    // the listing of the activities (sections only)
    QStringList signatures; // three boxes (report 6), none (report 17)
};

using ReportBody = std::variant<ListReport, PlanningReport, staff::AuthorisationForm, WeekGridReport>;

struct Report {
    int number = 0;
    QString windowTitle;
    QString documentTitle;
    // The page footer: the school's label (`Libelle` of `Etablissement`);
    // report 9 has none.
    bool hasFooter = true;
    QString footer;
    QDate printed; // the date printed on the pages
    ReportBody body;
};

// Reads report `number` for the selection. Refusal (title "Impression")
// for a number outside the catalogue, a report not available yet, a
// selection the report needs and did not get, or an unknown person or
// authorisation; StoreError when the database fails.
Report loadReport(Store &store, int number, const ReportSelection &selection, const ReportContext &context = {},
                  const SharedValues &values = shared());

// The pieces, for the views and the benchmarks.
ListReport staffFileReport(Store &store, qint64 person);
ListReport medicalVisitsReport(Store &store, const QDate &today, const SharedValues &values = shared());
ListReport absenceRegister(Store &store, const SharedValues &values = shared());
ListReport authorisationRegister(Store &store, const SharedValues &values = shared());
ListReport trainingRegister(Store &store, const SharedValues &values = shared());
PlanningReport planningReport(Store &store, qint64 person, const ReportContext &context);
// Report 4: the week records whose Monday lies in the weeks of from..to, of
// one person or of every person the user may see, with their detail rows.
ListReport hoursStatementReport(Store &store, std::optional<qint64> person, const QDate &from, const QDate &to,
                                const SharedValues &values = shared());
// Reports 18 and 23: the day-by-day count of the person over from..to, by
// month or by week, with the annual count of the staff record at the end.
ListReport dayListReport(Store &store, qint64 person, const QDate &from, const QDate &to, bool byWeek, bool detailed);
// Report 6: the person's fixed weekly planning.
WeekGridReport weeklyPlanningReport(Store &store, qint64 person, const SharedValues &values = shared());
// Report 17: the person's modified week starting on `monday` (Refusal when
// the person has none that week).
WeekGridReport modifiedWeekReport(Store &store, qint64 person, const QDate &monday, const SharedValues &values = shared());

// The authorities whose printed planning names the RTT days taken.
bool printsRttDays(const QString &authority);

} // namespace calvenor::reports
