// The printed week: the weekly grid drawn for the printer (vector drawing at
// the printer's own resolution, no picture in between), with the page header,
// the title line, a last row "Total de la semaine", optionally the detailed
// listing of the activities, and the page footer on every page. The same
// drawing feeds the print preview and the PDF file.
#pragma once

#include "weeks/weekgrid.h"

#include <QDate>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace calvenor::weeks {

struct WeekPrintJob {
    QString header;   // page header, Arial 12 bold: the template's name
    QString title;    // title line above the grid, Arial 9 italic: its description
    QString footer;   // page footer, Verdana 8: "&P" page, "&N" page count, "&D" date
    WeekGrid grid;    // filled
    ColourSource source = ColourSource::ActivitySector;
    QString weekTotal; // the text of the week total
    bool detailed = true; // with the listing of the activities
    int zoom = 100;       // percent
    QDate date = QDate::currentDate();
};

// A4 landscape, 10 mm margins.
void setUpWeekPage(QPrinter &printer);

// Draws every page of the job on the printer; returns the page count.
int printWeek(const WeekPrintJob &job, QPrinter *printer);

// The print preview (opened at 100 %), from which the user prints or saves
// the pages as a PDF file.
void showWeekPrintPreview(const WeekPrintJob &job, QWidget *parent);

// Writes the pages to a PDF file; throws StoreError FileError when it cannot.
// Returns the page count.
int saveWeekPdf(const WeekPrintJob &job, const QString &path);

} // namespace calvenor::weeks
