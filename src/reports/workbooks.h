// The local authorities' workbooks: the staff timetables laid out on the
// spreadsheet forms of two councils.
//
// - "Conseil général de l'Orvanne", theoretical: a summary sheet
//   "Recapitulatif global" (the planned hours of every employee of the
//   authority by activity sector, their shares, the total and the full-time
//   equivalent) and one sheet per employee (identity, up to three week
//   templates or the fixed weekly planning drawn as bands on the quarter-hour
//   grid with day, week and year totals, the permanence days, the balance of
//   the year).
// - Orvanne, realised for one month: one sheet per person whose actual hours
//   differ from the planned hours in a week of the month, each such week drawn
//   from the record of actual hours.
// - "Conseil général de l'Ambrevale", theoretical: the Orvanne form with its
//   own columns and totals.
//
// The values of every sheet are computed here as plain data (cells, bands,
// merges), in the coordinates of the authority's form: column letters and row
// numbers of its model sheet. A person sheet repeats one block of the model
// (a permanence line, a realised week) once per item; the rows below the block
// move down accordingly. The same data is then written either into a copy of
// the authority's own template (.xlsx in the folder "Extraction" beside the
// database) or into the program's built-in form.
#pragma once

#include "weeks/activity.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::reports {

enum class WorkbookKind { OrvanneTheoretical, OrvanneRealised, AmbrevaleTheoretical };

// The look of a cell or a band. A cell without a look keeps the template's.
struct WorkbookLook {
    std::optional<weeks::Colour> fill; // database colours (blue * 65536 + green * 256 + red)
    std::optional<weeks::Colour> font;
    bool bold = false;
    bool border = false; // thin black borders all round
    QString numberFormat; // "# ##0.00", "0.00%"; empty: general
    bool operator==(const WorkbookLook &) const = default;
};

struct WorkbookCell {
    QString text;
    std::optional<double> number;
    QString formula; // A1 notation without "=", with `number` as its cached value
    std::optional<WorkbookLook> look;
};

// Merged range (1-based, inclusive) with the look of every cell in it.
struct WorkbookMerge {
    int row = 0;
    int column = 0;
    int lastRow = 0;
    int lastColumn = 0;
    std::optional<WorkbookLook> look;
};

struct WorkbookSheet {
    QString name; // wished name; made valid and unique when written
    std::map<std::pair<int, int>, WorkbookCell> cells; // (row, column), 1-based
    std::vector<WorkbookMerge> merges;
    std::map<int, double> rowHeights;
    std::map<int, double> columnWidths;
    // A person sheet: the model's rows blockFirst..blockFirst+blockRows-1
    // are repeated blockCopies times one under the other (0: removed); the
    // model rows below them move by blockRows * (blockCopies - 1).
    bool personSheet = false;
    int blockFirst = 0;
    int blockRows = 0;
    int blockCopies = 1;

    WorkbookCell &at(int row, int column) { return cells[{row, column}]; }
    const WorkbookCell *find(int row, int column) const;
    // Where a model row lands on this sheet (rows inside the block: their
    // place in the first copy).
    int modelRow(int row) const;
};

// Writing helpers in the form's coordinates.
int columnNumber(const QString &letters);    // "AB" -> 28
QString columnLetters(int column);           // 28 -> "AB"
QString cellName(int row, int column);       // (105, 28) -> "AB105"
// The quarter-hour column of a time: 5 + 4 * (hh - 6) + mm / 15.
int quarterColumn(const QTime &t);
// The columns of a band from `start` to `end` clamped to E..BH (5..60), or
// nothing when the period lies outside the grid. A period ending at or before
// its start runs to midnight.
std::optional<std::pair<int, int>> bandColumns(const QTime &start, const QTime &end);

struct Workbook {
    WorkbookKind kind = WorkbookKind::OrvanneTheoretical;
    QString templateBase;  // "Extraction_cgorvanne", ...
    QString copyName;      // the safe file name of the copy (".xlsx")
    bool keepModel = true; // the model sheet stays in the workbook
    std::optional<WorkbookSheet> summary; // first sheet, before the model
    std::vector<WorkbookSheet> persons;   // after the model, in this order
    QStringList notices;                  // messages shown to the user once the workbook is written
    // Sheets made (also those handed to a sink instead of being kept).
    bool summaryMade = false;
    int personsMade = 0;
};

// Progress per person: done, count, "Prénom Nom"; false stops (nothing made).
using WorkbookProgress = std::function<bool(int done, int count, const QString &name)>;

struct WorkbookRequest {
    WorkbookKind kind = WorkbookKind::OrvanneTheoretical;
    QDate month; // realised: any day of the month
    // The staff categories the user may see; nothing: every category.
    std::optional<QList<qint64>> categories;
    QDate today = QDate::currentDate();
    // When set, each sheet is handed over as soon as it is made (the summary
    // first, then the persons in order) instead of being kept in the
    // workbook: a writer that streams keeps one sheet in memory at a time.
    std::function<void(WorkbookSheet &&sheet, bool summary)> sink;
};

// Computes the workbook. Throws StoreError on a database failure; `cancelled`
// is set (and the workbook empty) when the progress stopped it.
Workbook buildWorkbook(Store &store, const WorkbookRequest &request, const WorkbookProgress &progress = {},
                       bool *cancelled = nullptr);

// The built-in form of the kind's model sheet (labels, grid, widths), in the
// same coordinates as the authority's form.
WorkbookSheet builtInModel(WorkbookKind kind);

// Texts.
QString workbookTitle(WorkbookKind kind);        // the command's caption
QString templateBaseName(WorkbookKind kind);     // "Extraction_cgorvanne", ...
QString nothingToExportText();                   // "Aucun emploi du temps à extraire pour cette période."
QString summarySheetName();                      // "Recapitulatif global"
// The file name made safe: `/ \ : * ? " < > |`, control characters and
// leading dots become "_"; an empty name becomes "_".
QString safeFileName(const QString &name);
// The copy's name: town + "_" + school label (+ "_" + month + "_" + year) +
// ".xlsx", made safe.
QString copyFileName(WorkbookKind kind, const QString &town, const QString &school, const QDate &month = {});
// A valid sheet name not yet in `used` (compared without regard to case):
// `[ ] : * ? / \` and control characters removed, cut to 31 characters (a
// character of two UTF-16 halves never cut in two), " (2)", " (3)"... added
// to a name already taken. The name is added to `used`.
QString uniqueSheetName(const QString &wished, QStringList &used);

// ---------------------------------------------------------------------------
// Writing.

// Writes the workbook in the program's built-in form at `path` (replacing a
// file there). Throws StoreError FileError.
void writeBuiltInWorkbook(const QString &path, const Workbook &workbook);

// Fills a copy of the template workbook (the bytes of an .xlsx whose first
// sheet is the model) and returns the bytes of the filled workbook. Throws
// Refusal when the template cannot be read as a workbook.
QByteArray fillTemplateWorkbook(const QByteArray &templateBytes, const Workbook &workbook);

// The sheet count of the written workbook.
int writtenSheetCount(const Workbook &workbook, int templateSheets = 1);

// ---------------------------------------------------------------------------
// The whole export: the extraction folder, the template rule, the copy.

// "Extraction" beside the database file (beside the program's data folder for
// a database on a server).
QString extractionFolder(Store &store);

struct ExportRequest {
    WorkbookRequest workbook;
    QString outputFolder;      // where the copy goes; must exist
    QString templateFolder;    // where the templates are looked for
    // Asked when the copy exists already; no answer (null) refuses.
    std::function<bool(const QString &path)> overwrite;
};

struct ExportResult {
    enum Status { Written, NothingToExport, Cancelled, NotOverwritten };
    Status status = Written;
    QString file;
    int sheets = 0;
    bool fromTemplate = false;
    QStringList notices;
};

// Makes the workbook and writes it whole (through a temporary file in the
// output folder, renamed at the end: an interrupted export leaves nothing).
// Throws Refusal (missing folder, template left as .xls, unreadable
// template), StoreError on a database or file failure.
ExportResult exportWorkbook(Store &store, const ExportRequest &request, const WorkbookProgress &progress = {});

// The refusals' title ("Extraction des données").
QString exportRefusalTitle();

} // namespace calvenor::reports
