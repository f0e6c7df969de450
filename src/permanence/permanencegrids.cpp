/*
 * Turns a loaded permanence table and an on-call table into PeriodTable grids for display,
 * printing and export. permanenceGridOptions gathers the shading colours and the public-holiday
 * dates. permanencePeriodTable lays out one row per person, in the order of table.persons, and one
 * column per day counted from range.first, with a last total column and a footer row.
 * permanenceCellToolTip maps a row and column back onto the same PermanenceTable by that same
 * layout, so the grid keeps shared looks instead of a tooltip or a value for each cell.
 */
#include "permanence/permanencegrids.h"

#include "calendar/publicholidays.h"
#include "store/timevalues.h"

#include <QCoreApplication>
#include <QLocale>

namespace calvenor::permanence {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::permanence::Grids", text);
}

// Built once on first use and shared by both grid builders, so month and day names are French
// whatever the system locale.
const QLocale &french()
{
    static const QLocale l(QLocale::French, QLocale::France);
    return l;
}

} // namespace

PermanenceGridOptions permanenceGridOptions(Store &store, bool detailed, const SharedValues &values)
{
    PermanenceGridOptions o;
    o.detailed = detailed;
    o.samediTravaille = values.Samedi_travaille;
    o.weekEnd = values.couleur_week_end;
    o.publicHoliday = values.couleur_ferie;
    o.day = values.Couleur_vacance;
    // Each date is kept as a julian day, so the column loop can test it with the same
    // toJulianDay() value.
    for (const calendar::SchoolHoliday &h : calendar::loadSchoolHolidays(store))
        o.publicHolidays.insert(h.date.toJulianDay());
    return o;
}

QString permanenceCellToolTip(const PermanenceTable &table, int row, int column)
{
    // A negative index, with no cell under the pointer, gives no text.
    if (row < 0 || column < 0)
        return {};
    // Rows past the persons are the footer: the count of persons on that column's day, singular
    // for 1. A count of 0, or the total column (which lies beyond perDay), gives nothing.
    if (row >= int(table.persons.size())) {
        if (column < int(table.perDay.size()) && table.perDay[std::size_t(column)] > 0)
            return table.perDay[std::size_t(column)] == 1 ? tr("1 personne de permanence")
                                                          : tr("%1 personnes de permanence").arg(table.perDay[std::size_t(column)]);
        return {};
    }
    const TablePerson &p = table.persons[std::size_t(row)];
    // Columns past the last day are the total column.
    if (column >= table.range.dayCount())
        return p.name + QStringLiteral(" : ") + totalText(p.dayCount, p.hours);
    // Column c is the date range.first + c; a date on which that person has no day gives no
    // tooltip.
    const TableDay *d = table.dayAt(row, table.range.first.addDays(column));
    if (!d)
        return {};
    return p.name + QLatin1Char('\n') + cellTooltip(*d);
}

QString totalText(int days, float hours)
{
    return QStringLiteral("%1 j - %2").arg(days).arg(dayHoursText(hours));
}

PeriodTable permanencePeriodTable(const PermanenceTable &table, const PermanenceGridOptions &o)
{
    PeriodTable t;
    t.title = o.title;
    t.corner = tr("Personnel");
    t.setHeaderRowCount(3);
    // Only the weekday and day rows are set unmerged here; the month row keeps the table's
    // default.
    t.setHeaderRowMerged(1, false);
    t.setHeaderRowMerged(2, false);
    t.labelWidth = 200;
    t.columnWidth = o.detailed ? 118 : 35;
    t.rowHeight = o.detailed ? 34 : 18;
    t.stretchColumns = true; // a holiday of two weeks fills the window
    // With no valid range the table keeps its title, headers and sizes but gets no rows or
    // columns.
    if (!table.range.isValid())
        return t;

    QVector<PeriodColumn> columns;
    columns.reserve(table.range.dayCount() + 1);
    // The French names, taken once (a school year has 365 columns).
    QStringList months, longDays, shortDays;
    for (int m = 1; m <= 12; ++m)
        months << french().monthName(m, QLocale::LongFormat);
    for (int w = 1; w <= 7; ++w) {
        longDays << french().dayName(w, QLocale::LongFormat);
        shortDays << french().dayName(w, QLocale::ShortFormat);
    }
    // two(5) gives "05"; it serves for the day and for the two-digit year.
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (QDate d = table.range.first; d <= table.range.last; d = d.addDays(1)) {
        const QString day = two(d.day());
        const QString month = months[d.month() - 1];
        // For 1 November 2024 the headers are the month name followed by "24", the short weekday
        // and "01". The tooltip is the long weekday, "01", the month name and 2024.
        PeriodColumn c(d, {month + QLatin1Char(' ') + two(d.year() % 100), shortDays[d.dayOfWeek() - 1], day},
                                longDays[d.dayOfWeek() - 1] + QLatin1Char(' ') + day + QLatin1Char(' ') + month + QLatin1Char(' ')
                                    + QString::number(d.year()));
        // A public holiday's shade wins over a week-end's. Sunday is always shaded; Saturday only
        // when Saturdays are not worked.
        if (o.publicHolidays.contains(d.toJulianDay())) {
            c.shade = o.publicHoliday;
            c.toolTip += tr(" - jour férié");
        } else if (d.dayOfWeek() == 7 || (d.dayOfWeek() == 6 && !o.samediTravaille)) {
            c.shade = o.weekEnd;
        }
        columns.push_back(std::move(c));
    }
    // The total column has no date and a fixed width of its own.
    PeriodColumn total(QDate(), {tr("Total"), QString(), QString()}, tr("Journées de permanence et heures de la période"));
    total.width = 90;
    columns.push_back(total);

    // The rows first, then the columns: the cells are made once, in one piece.
    for (const TablePerson &p : table.persons) {
        PeriodRow row(p.code, p.name);
        row.readOnly = p.level != AccessLevel::Ecriture;
        row.toolTip = personToolTip(p.name, p.categoryName, p.debut, p.fin);
        t.addRow(row);
    }
    // The persons of each day.
    PeriodRow footer(0, tr("Total"));
    footer.readOnly = true;
    footer.bold = true;
    // The footer is added after every person, so its row index equals persons.size(), the same
    // test permanenceCellToolTip uses.
    const int footerRow = t.addRow(footer);
    t.setColumns(std::move(columns));
    const int totalColumn = t.columnCount() - 1;

    int days = 0;
    float hours = 0;
    for (std::size_t i = 0; i < table.persons.size(); ++i) {
        const TablePerson &p = table.persons[i];
        // r is the person's row because the rows were added in table.persons order.
        const int r = int(i);
        for (const TableDay &d : table.days[i]) {
            // The tooltip is composed when asked (permanenceCellToolTip): the
            // looks stay few and shared however many days the table holds.
            CellLook look(cellText(d, o.detailed), o.day);
            look.centred = !o.detailed;
            // The day itself is found again in the table's data (PermanenceTable::dayAt):
            // no value per cell, which would double the table's memory.
            t.setLook(r, int(table.range.first.daysTo(d.jour)), t.lookId(look));
        }
        CellLook sum(totalText(p.dayCount, p.hours));
        sum.centred = true;
        t.setCell(r, totalColumn, PeriodCell(sum));
        days += p.dayCount;
        hours += p.hours;
    }
    const int r = footerRow;
    // perDay has one entry per day column, so c is also the grid column; a day with nobody leaves
    // the footer cell blank.
    for (std::size_t c = 0; c < table.perDay.size(); ++c) {
        if (table.perDay[c] == 0)
            continue;
        CellLook look(QString::number(table.perDay[c]));
        look.centred = true;
        look.bold = true;
        t.setCell(r, int(c), PeriodCell(look));
    }
    // The grand total adds every person's day count and hours.
    CellLook sum(totalText(days, hours));
    sum.centred = true;
    sum.bold = true;
    t.setCell(r, totalColumn, PeriodCell(sum));
    return t;
}

PeriodTable onCallPeriodTable(const OnCallTable &table, ColourValue onCallColour)
{
    PeriodTable t;
    t.title = tr("Planning des astreintes");
    t.corner = tr("Personnel");
    t.setHeaderRowCount(2);
    t.setHeaderRowMerged(1, false);
    // A school year's 52 weekends and the total fit a 1366-pixel screen.
    t.labelWidth = 165;
    t.columnWidth = 21;
    t.rowHeight = 18;
    t.stretchColumns = true;
    QVector<PeriodColumn> columns;
    // One column per Saturday. The headers show the month with its year and the ISO week number,
    // and the tooltip covers the Saturday and the Sunday after it.
    for (const QDate &s : table.saturdays)
        columns.push_back(PeriodColumn(
            s, {french().toString(s, QStringLiteral("MMM yyyy")), QStringLiteral("%1").arg(isoWeekNumber(s), 2, 10, QLatin1Char('0'))},
            tr("Week-end du %1 au %2").arg(s.toString(QStringLiteral("dd/MM/yyyy")), s.addDays(1).toString(QStringLiteral("dd/MM/yyyy")))));
    PeriodColumn total(QDate(), {tr("Total"), QString()}, tr("Week-ends d'astreinte de l'année scolaire"));
    total.width = 48;
    columns.push_back(total);
    t.setColumns(std::move(columns));
    const int totalColumn = t.columnCount() - 1;
    // Unlike the permanence grid, the columns are set first here, and each row's index comes back
    // from addRow.
    for (std::size_t i = 0; i < table.persons.size(); ++i) {
        const OnCallPerson &p = table.persons[i];
        PeriodRow row(p.code, p.name);
        row.readOnly = p.level != AccessLevel::Ecriture;
        row.toolTip = p.toolTip;
        const int r = t.addRow(row);
        // marks[i] holds indexes into saturdays. They are also grid column numbers, because the
        // Saturday columns come before the total.
        for (int c : table.marks[i]) {
            const QDate &s = table.saturdays[std::size_t(c)];
            CellLook look(QStringLiteral(" X"), onCallColour,
                                   tr("%1 - astreinte du week-end du %2").arg(p.name, s.toString(QStringLiteral("dd/MM/yyyy"))));
            look.centred = true;
            // The value 1 marks the weekend as on call.
            t.setCell(r, c, PeriodCell(look, 1));
        }
        CellLook sum(QString::number(p.count));
        sum.centred = true;
        sum.bold = true;
        t.setCell(r, totalColumn, PeriodCell(sum));
    }
    return t;
}

} // namespace calvenor::permanence
