// The permanence table and the on-call planning as persons x periods tables
// (office/periodtable.h), ready for the table widget, the printer and the
// workbook export.
#pragma once

#include "permanence/oncall.h"
#include "permanence/permanencetable.h"
#include "office/periodtable.h"
#include "shell/sharedvalues.h"

#include <QSet>
#include <QString>

namespace calvenor::permanence {

struct PermanenceGridOptions {
    bool detailed = false;                    // "Affichage détaillé"
    bool samediTravaille = true;              // `Samedi_travaille`: Saturdays are not shaded
    ColourValue weekEnd = 0x8000000Fu;        // `couleur_week_end`
    ColourValue publicHoliday = 65280u;       // `couleur ferie`
    ColourValue day = 12632319u;              // a permanence day: `Couleur_vacance`, as the annual planning shows it
    QSet<qint64> publicHolidays;              // julian days of the school's public holidays
    QString title;                            // page header and sheet title
};
// The options from the program-wide values and the school's public holidays.
PermanenceGridOptions permanenceGridOptions(Store &store, bool detailed, const SharedValues &values = shared());

// One row per person (key `Code personnel`, read-only for "Lecture"), one
// column per day of the range (three header rows: month, weekday, day; the
// week-ends and public holidays shaded), a last column of each person's days
// and hours, and a last row (key 0, read-only) counting the persons of each
// day. A day's cell carries its `Numero jour` as value.
PeriodTable permanencePeriodTable(const PermanenceTable &table, const PermanenceGridOptions &options);

// The tooltip and status text of a cell of that table: the person, the day's
// type, times, hours and comment; a total's text; the persons of a day.
QString permanenceCellToolTip(const PermanenceTable &table, int row, int column);

// The text of a person's total: "2 j - 15:00".
QString totalText(int days, float hours);

// One row per person who may be on call, one column per Saturday (two header
// rows: month, week number; the Saturday's date as tooltip), a last column
// "Total"; a weekend on call shows " X" in `onCallColour`, value 1.
PeriodTable onCallPeriodTable(const OnCallTable &table, ColourValue onCallColour);

} // namespace calvenor::permanence
