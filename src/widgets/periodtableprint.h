// The persons x periods table on paper and in a workbook.
//
// Printing draws the table for the printer (vectors at the printer's own
// resolution, no picture in between), A4 landscape: the page header, the
// header rows and the label column on every page, the rows cut into pages
// down and the periods across when they do not fit one page's width, an
// optional legend, and the page footer. The same drawing feeds the print
// preview and the PDF file.
#pragma once

#include "office/periodtable.h"

#include <QDate>
#include <QList>
#include <QString>

class QPrinter;
class QWidget;

namespace calvenor {

struct LegendItem {
    QString caption;
    Colour colour = white;
};

struct PeriodPrintJob {
    PeriodTable table;
    QString header;   // page header, Arial 12 bold (lines after a line feed: Arial 9); empty: the table's title
    QString footer;   // page footer, Verdana 8: "&P" page, "&N" page count, "&D" date
    QList<LegendItem> legend; // under the table on every page; empty: none
    QDate date = QDate::currentDate();
};

// How the table is cut into pages: strips of rows down and of columns across.
struct PeriodPageSlice {
    int firstRow = 0;    // indexes into the visible rows
    int lastRow = -1;
    int firstColumn = 0;
    int lastColumn = -1;
};

// The pages of a job on a printer, in order (down first, then across).
QList<PeriodPageSlice> periodPages(const PeriodPrintJob &job, QPrinter *printer);

// Draws every page of the job on the printer; returns the page count.
int printPeriodTable(const PeriodPrintJob &job, QPrinter *printer);

// The print preview (at 100 %), with its "Enregistrer en PDF..." command;
// a failure names `procedure` of `module`.
void showPeriodTablePrintPreview(const PeriodPrintJob &job, QWidget *parent, const QString &procedure,
                                 const QString &module);

// Writes the pages to a PDF file; throws StoreError FileError when it cannot.
// Returns the page count.
int savePeriodTablePdf(const PeriodPrintJob &job, const QString &path);

// Asks for a workbook file (proposing `defaultName`.xlsx) and writes the
// table into it as the sheet `sheetName`. A failure is reported (standard
// error box naming `procedure` of `module`). True when the file was written;
// false when the user cancelled or the write failed.
bool exportPeriodTable(QWidget *parent, const PeriodTable &table, const QString &defaultName, const QString &sheetName,
                       const QString &procedure, const QString &module);

// Writes the table into the workbook `path` (".xlsx" added when missing) as
// the sheet `sheetName`; a failure is reported as above. True when written.
bool writePeriodTable(QString path, const PeriodTable &table, const QString &sheetName, const QString &procedure,
                      const QString &module);

} // namespace calvenor
