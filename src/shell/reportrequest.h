// What a printing command asks of the report preview: the number of the
// report, the typed filters of the catalogue's reports (a person, a period,
// a week, an authorisation), and what the opening view shows that the
// database does not hold. Any view may ask for a report through the
// workspace (widgets/workspace.h); the catalogue reads and prints it.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace calvenor {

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
    // Report 23: "1" prints each day under its week, "0" the weeks' totals
    // only; empty (nobody answered yet) prints as "0".
    QString detailFlag;
};

// The detail flag of the list of the hours of each day by week: "1" for the
// detailed form, "0" for the weeks' totals, empty before anybody answered.
// Set by the annual planning's question for the whole run; the day-list
// dialog leaves it.
QString &dayListDetailFlag();

} // namespace calvenor
