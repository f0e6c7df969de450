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
//   4       hours statement (actual hours)               (not available yet)
//   5       annual planning                              person
//   6       weekly planning of fixed-hours staff         (not available yet)
//   9       absence authorisation request                authorisation (or person: the latest)
//   17      modified week                                (not available yet)
//   18      hours of each day, by month                  (not available yet)
//   19      register of absences                         -
//   20      register of absence authorisations           -
//   21      register of training                         -
//   23      hours of each day, by week                   (not available yet)
#pragma once

#include "reports/listreport.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "staff/annualplanning.h"
#include "staff/authorisationform.h"
#include "staff/hourcount.h"
#include "store/store.h"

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

// Typed filters of a report.
struct ReportSelection {
    std::optional<qint64> person;
    QDate from;
    QDate to;
    QDate week; // a Monday
    std::optional<qint64> authorisation;
};

// What the opening view shows that the database does not hold.
struct ReportContext {
    QDate today = QDate::currentDate();
    // Report 9: the record's theoretical hours as shown ("1607:00"); by
    // default the stored `Total_heure_theorique`.
    std::optional<QString> annualHoursText;
    // Report 9: the logo file; by default the workstation's setting.
    std::optional<QString> logoPath;
    // Report 5: "Afficher les semaines écoulées".
    bool showElapsed = true;
};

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

using ReportBody = std::variant<ListReport, PlanningReport, staff::AuthorisationForm>;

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

// The authorities whose printed planning names the RTT days taken.
bool printsRttDays(const QString &authority);

} // namespace calvenor::reports
