// The selections of the printed statements of hours: the hours statement of
// one person or everybody over one month or the whole school year, and the
// day lists of one person by month or by week. The dialogs that choose them
// are tracking/views/statementdialogs.h; the statements themselves are
// printed by the report catalogue.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace calvenor::tracking {

struct HoursStatementSelection {
    std::optional<qint64> person; // nothing: everybody ("Tout le monde")
    int month = 0;                // 0: the whole school year ("Toute l'année"), else 1 to 12
    // The days of the period: the month (September to December in the school
    // year's first calendar year, January to August in the next), or
    // 1 September to 31 August.
    QDate from;
    QDate to;
    // Week numbers of the month's first and last day (0 for the whole year).
    int firstWeek = 0;
    int lastWeek = 0;
    // The record selection in the statement's own formula language:
    // "{Personnel.Code personnel}=12 AND {Horaire_reel.Numero semaine}>=36 AND
    // {Horaire_reel.Numero semaine}<=40". Week numbers do not order the weeks
    // of a January that starts in the previous year's last week; a report
    // selects by `from` and `to` (the Mondays of the week records) instead.
    QString formula;
    // The Mondays of the week records the period covers: from the Monday of
    // `from`'s week to the Monday of `to`'s week.
    QDate firstMonday() const;
    QDate lastMonday() const;
};

// schoolYear: the calendar year in which the school year begins.
HoursStatementSelection hoursStatementSelection(std::optional<qint64> person, int month, int schoolYear);

enum class DayListOrder { ByMonth, ByWeek };

struct DayListRequest {
    qint64 person = 0;
    DayListOrder order = DayListOrder::ByMonth;
    bool recount = false; // recompute the person's counts before printing
    // "liste des heures de la journée par mois" / "... par semaine".
    QString title() const;
};

} // namespace calvenor::tracking
