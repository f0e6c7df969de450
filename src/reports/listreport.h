// The content of a printed statement made of labelled values and tables (the
// staff file, the medical visits, the registers, and the hour statements to
// come), as plain values: what is printed, in which order, under which
// headings. The drawing side lays it out on pages (headers, page breaks,
// repeated table headings, page numbers).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace calvenor::reports {

enum class Align { Left, Center, Right };

struct Field {
    QString label;
    QString value;
};

struct TableColumn {
    QString caption;
    double weight = 1; // share of the table's width
    Align align = Align::Left;
};

struct TableRow {
    QStringList cells;
    bool emphasis = false; // totals: bold
};

// Rows under a heading (a person, a month ...), with closing rows (totals).
struct TableGroup {
    QString heading;         // empty: no heading line
    QList<TableRow> rows;
    QList<TableRow> closing;
};

struct Table {
    QList<TableColumn> columns;
    QList<TableGroup> groups;
    QString emptyText; // printed when there is no row at all

    int rowCount() const;
};

// One part of a statement: a heading, then labelled values (in one or two
// columns), a free text and a table, each optional.
struct ReportSection {
    QString heading;
    QList<Field> fields;
    int fieldColumns = 2;
    double labelWidth = 0; // millimetres of the labels in one column; 0: the usual share
    QString text;
    bool hasTable = false;
    Table table;
    // Labelled values printed after the table (a count block).
    QList<Field> closingFields;
};

struct ListReport {
    QString title;     // printed at the top of the first page
    QString subtitle;  // under the title (the person, the period ...)
    QStringList notes; // small lines under the subtitle
    QList<ReportSection> sections;
    bool landscape = false;
};

// French forms of dates and times, whatever the workstation's language.
QString dateText(const QDate &date);             // "06/10/2025"; empty for none
QString dateTimeText(const QDateTime &dateTime); // "06/10/2025 08:00"
QString longDateText(const QDate &date);         // "6 octobre 2025"
QString yesNo(bool value);                       // "Oui", "Non"

} // namespace calvenor::reports
