// Writing the authorities' workbooks: the program's built-in form (a new
// workbook drawn in code) and the export's folder and template rules.
#include "reports/workbooks.h"

#include "reports/workbookform.h"
#include "reports/xlsxstream.h"
#include "shell/refusal.h"
#include "store/errors.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace calvenor::reports {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::reports::Workbooks", text);
}

quint32 rgb(weeks::Colour c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The looks of the cells as entries of the workbook's style table.
class Formats {
public:
    explicit Formats(xlsx::WorkbookStream &wb) : m_wb(wb) {}
    // 0: the default look.
    int of(const std::optional<WorkbookLook> &look, bool wrap)
    {
        if (!look && !wrap)
            return 0;
        xlsx::CellStyle s;
        if (look) {
            if (look->fill)
                s.fill = rgb(*look->fill);
            if (look->font)
                s.font = rgb(*look->font);
            s.bold = look->bold;
            s.border = look->border;
            s.numberFormat = look->numberFormat;
        }
        s.wrap = wrap;
        return m_wb.style(s);
    }

private:
    xlsx::WorkbookStream &m_wb;
};

bool multiLine(const WorkbookCell &cell)
{
    return cell.text.contains(QLatin1Char('\n'));
}

bool hasValue(const WorkbookCell &cell)
{
    return !cell.formula.isEmpty() || cell.number || !cell.text.isEmpty();
}

// One cell as it will be written: a value (or a blank with a look).
struct Put {
    int row;
    int column;
    int order;
    const WorkbookCell *cell; // null: blank
    int style;
};

// A sheet's rows, each with its height and cells by column, streamed into
// the workbook. A merge gives every cell of its range its look (a band's
// fill and borders), its first cell keeps its value; the other cells of the
// merge's first row are not written. Where two writes meet on one cell the
// later one holds: the merges of a row, then its cells.
void writeSheet(xlsx::WorkbookStream &wb, Formats &formats, const WorkbookSheet &sheet, const QString &name)
{
    // Two merges sharing a cell would damage the workbook: the later is dropped.
    std::vector<const WorkbookMerge *> merges;
    for (const WorkbookMerge &m : sheet.merges)
        if (std::none_of(merges.begin(), merges.end(), [&](const WorkbookMerge *o) { return overlaps(m, *o); }))
            merges.push_back(&m);
    std::stable_sort(merges.begin(), merges.end(), [](const WorkbookMerge *a, const WorkbookMerge *b) { return a->row < b->row; });

    std::vector<Put> puts;
    puts.reserve(sheet.cells.size() + 64);
    int order = 0;
    const auto put = [&](int row, int column, const WorkbookCell *cell, int style) {
        if (cell && !hasValue(*cell))
            cell = nullptr;
        if ((!cell && style == 0) || row < 1 || column < 1)
            return; // a blank without a look is no cell
        puts.push_back({row, column, order++, cell, style});
    };
    std::vector<std::pair<int, int>> covered; // column ranges of this row's merges
    auto m = merges.cbegin();
    auto cell = sheet.cells.cbegin();
    while (m != merges.cend() || cell != sheet.cells.cend()) {
        const int row = std::min(m != merges.cend() ? (*m)->row : INT_MAX, cell != sheet.cells.cend() ? cell->first.first : INT_MAX);
        covered.clear();
        for (; m != merges.cend() && (*m)->row == row; ++m) {
            const WorkbookMerge &range = **m;
            const WorkbookCell *first = sheet.find(range.row, range.column);
            const int style = formats.of(range.look, first && multiLine(*first));
            for (int r = range.row; r <= range.lastRow; ++r)
                for (int c = range.column; c <= range.lastColumn; ++c)
                    put(r, c, nullptr, style);
            if (first)
                put(range.row, range.column, first, style);
            covered.emplace_back(range.column, range.lastColumn);
        }
        for (; cell != sheet.cells.cend() && cell->first.first == row; ++cell) {
            const int column = cell->first.second;
            if (std::none_of(covered.begin(), covered.end(), [&](const auto &c) { return column >= c.first && column <= c.second; }))
                put(row, column, &cell->second, formats.of(cell->second.look, multiLine(cell->second)));
        }
    }
    std::sort(puts.begin(), puts.end(), [](const Put &a, const Put &b) {
        return a.row != b.row ? a.row < b.row : a.column != b.column ? a.column < b.column : a.order < b.order;
    });

    wb.beginSheet(name, sheet.columnWidths);
    auto height = sheet.rowHeights.lower_bound(1);
    std::size_t i = 0;
    while (i < puts.size() || height != sheet.rowHeights.cend()) {
        const int row = std::min(i < puts.size() ? puts[i].row : INT_MAX, height != sheet.rowHeights.cend() ? height->first : INT_MAX);
        std::optional<double> h;
        if (height != sheet.rowHeights.cend() && height->first == row)
            h = (height++)->second;
        wb.beginRow(row, h);
        for (; i < puts.size() && puts[i].row == row; ++i) {
            if (i + 1 < puts.size() && puts[i + 1].row == row && puts[i + 1].column == puts[i].column)
                continue; // a later write to the same cell holds
            const Put &p = puts[i];
            if (!p.cell)
                wb.blank(p.column, p.style);
            else if (!p.cell->formula.isEmpty())
                wb.formula(p.column, p.cell->formula, p.cell->number.value_or(0), p.style);
            else if (p.cell->number)
                wb.number(p.column, *p.cell->number, p.style);
            else
                wb.text(p.column, p.cell->text, p.style);
        }
    }
    std::vector<xlsx::MergedRange> ranges;
    ranges.reserve(merges.size());
    for (const WorkbookMerge *r : merges)
        ranges.push_back({r->row, r->column, r->lastRow, r->lastColumn});
    wb.endSheet(ranges);
}

} // namespace

// ---------------------------------------------------------------------------

bool overlaps(const WorkbookMerge &a, const WorkbookMerge &b)
{
    return a.row <= b.lastRow && b.row <= a.lastRow && a.column <= b.lastColumn && b.column <= a.lastColumn;
}

WorkbookSheet composeSheet(const WorkbookSheet &model, const WorkbookSheet &values)
{
    WorkbookSheet s;
    s.name = values.name;
    const auto place = [&](int row, const std::function<void(int)> &at) {
        if (!values.personSheet || row < values.blockFirst) {
            at(row);
        } else if (row < values.blockFirst + values.blockRows) {
            for (int k = 0; k < values.blockCopies; ++k)
                at(row + values.blockRows * k);
        } else {
            at(row + values.blockRows * (values.blockCopies - 1));
        }
    };
    for (const auto &[at, cell] : model.cells)
        place(at.first, [&, c = at.second](int r) { s.cells[{r, c}] = cell; });
    for (const auto &[row, h] : model.rowHeights)
        place(row, [&, h = h](int r) { s.rowHeights[r] = h; });
    s.columnWidths = model.columnWidths;
    std::vector<WorkbookMerge> merges;
    for (const WorkbookMerge &m : values.merges) {
        bool clash = false;
        for (const WorkbookMerge &o : merges)
            clash = clash || overlaps(m, o);
        if (!clash)
            merges.push_back(m);
    }
    const std::size_t own = merges.size();
    for (const WorkbookMerge &m : model.merges)
        place(m.row, [&](int r) {
            WorkbookMerge moved = m;
            moved.lastRow += r - m.row;
            moved.row = r;
            bool clash = false;
            for (std::size_t i = 0; i < own && !clash; ++i)
                clash = overlaps(moved, merges[i]);
            if (!clash)
                merges.push_back(moved);
        });
    s.merges = std::move(merges);
    for (const auto &[at, cell] : values.cells) {
        WorkbookCell &target = s.cells[at];
        const std::optional<WorkbookLook> look = cell.look ? cell.look : target.look;
        target = cell;
        target.look = look;
    }
    for (const auto &[row, h] : values.rowHeights)
        s.rowHeights[row] = h;
    for (const auto &[column, w] : values.columnWidths)
        s.columnWidths[column] = w;
    return s;
}

// The built-in form written sheet by sheet as the sheets come: each sheet's
// XML is deflated into the file and forgotten; only the style table, the
// sheet names and the zip directory stay until the workbook is closed.
// (libxlsxwriter, used for the other exports, keeps every cell of every sheet
// until it closes the file: far too much for a workbook of the whole staff.)
class BuiltInWriter {
public:
    BuiltInWriter(const QString &path, WorkbookKind kind, bool keepModel)
        : m_stream(path), m_formats(m_stream), m_model(builtInModel(kind)), m_keepModel(keepModel)
    {
    }
    void add(WorkbookSheet &&sheet, bool summary)
    {
        if (summary) {
            writeSheet(m_stream, m_formats, sheet, uniqueSheetName(sheet.name, m_used));
            return;
        }
        writeModel();
        writeSheet(m_stream, m_formats, composeSheet(m_model, sheet), uniqueSheetName(sheet.name, m_used));
    }
    void close()
    {
        writeModel();
        m_stream.close();
    }
private:
    void writeModel()
    {
        if (m_modelDone)
            return;
        m_modelDone = true;
        if (m_keepModel)
            writeSheet(m_stream, m_formats, m_model, uniqueSheetName(modelSheetName(), m_used));
    }
    xlsx::WorkbookStream m_stream;
    Formats m_formats;
    WorkbookSheet m_model;
    bool m_keepModel = true;
    bool m_modelDone = false;
    QStringList m_used;
};

void writeBuiltInWorkbook(const QString &path, const Workbook &workbook)
{
    BuiltInWriter writer(path, workbook.kind, workbook.keepModel);
    if (workbook.summary)
        writer.add(WorkbookSheet(*workbook.summary), true);
    for (const WorkbookSheet &person : workbook.persons)
        writer.add(WorkbookSheet(person), false);
    writer.close();
}

// ---------------------------------------------------------------------------

QString extractionFolder(Store &store)
{
    QString base;
    if (store.engine() == Engine::SQLite)
        base = QFileInfo(store.config().file).absolutePath();
    else
        base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(base).filePath(QStringLiteral("Extraction"));
}

ExportResult exportWorkbook(Store &store, const ExportRequest &request, const WorkbookProgress &progress)
{
    const WorkbookKind kind = request.workbook.kind;
    if (request.outputFolder.isEmpty() || !QFileInfo(request.outputFolder).isDir())
        throw Refusal(exportRefusalTitle(), tr("Le dossier « %1 » n'existe pas.").arg(QDir::toNativeSeparators(request.outputFolder)));
    // The template rule: the authority's form as .xlsx when present; a form
    // left in the old binary format is refused; none: the built-in form.
    const QDir templates(request.templateFolder);
    const QString base = templateBaseName(kind);
    QString templatePath;
    if (!request.templateFolder.isEmpty()) {
        const QStringList names = templates.entryList(QDir::Files);
        QString xls;
        for (const QString &n : names) {
            if (n.compare(base + QStringLiteral(".xlsx"), Qt::CaseInsensitive) == 0)
                templatePath = templates.filePath(n);
            else if (n.compare(base + QStringLiteral(".xls"), Qt::CaseInsensitive) == 0)
                xls = templates.filePath(n);
        }
        if (templatePath.isEmpty() && !xls.isEmpty())
            throw Refusal(exportRefusalTitle(),
                          tr("Le modèle « %1 » est enregistré dans l'ancien format .xls.").arg(QDir::toNativeSeparators(xls))
                              + QLatin1Char('\n')
                              + tr("Ouvrez-le dans votre tableur et enregistrez-le au format .xlsx (%1.xlsx) dans le même dossier.")
                                    .arg(base));
    }
    QByteArray templateBytes;
    if (!templatePath.isEmpty()) {
        QFile f(templatePath);
        if (!f.open(QIODevice::ReadOnly))
            throw StoreError(ErrorCode::FileError, templatePath);
        templateBytes = f.readAll();
    }

    // The built-in form is written while the sheets are made, into a
    // temporary file of the output folder renamed when whole; a template is
    // filled once every sheet is made.
    std::unique_ptr<QTemporaryFile> temp;
    std::unique_ptr<BuiltInWriter> writer;
    WorkbookRequest workbookRequest = request.workbook;
    if (templateBytes.isEmpty()) {
        temp = std::make_unique<QTemporaryFile>(QDir(request.outputFolder).filePath(QStringLiteral(".calvenor-XXXXXX.xlsx")));
        if (!temp->open())
            throw StoreError(ErrorCode::FileError, request.outputFolder);
        temp->close();
        writer = std::make_unique<BuiltInWriter>(temp->fileName(), kind, kind != WorkbookKind::AmbrevaleTheoretical);
        workbookRequest.sink = [&writer](WorkbookSheet &&sheet, bool summary) { writer->add(std::move(sheet), summary); };
    }
    bool cancelled = false;
    Workbook wb = buildWorkbook(store, workbookRequest, progress, &cancelled);
    ExportResult result;
    result.notices = wb.notices;
    if (cancelled) {
        result.status = ExportResult::Cancelled;
        return result;
    }
    if (kind == WorkbookKind::OrvanneRealised && wb.personsMade == 0) {
        result.status = ExportResult::NothingToExport;
        return result;
    }
    const QString path = QDir(request.outputFolder).filePath(wb.copyName);
    result.file = path;
    if (QFileInfo::exists(path) && !(request.overwrite && request.overwrite(path))) {
        result.status = ExportResult::NotOverwritten;
        return result;
    }
    if (!templateBytes.isEmpty()) {
        const QByteArray bytes = fillTemplateWorkbook(templateBytes, wb);
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw StoreError(ErrorCode::FileError, path);
        result.fromTemplate = true;
        result.sheets = writtenSheetCount(wb, templateSheetCount(templateBytes));
    } else {
        writer->close();
        QFile::remove(path);
        if (!temp->rename(path))
            throw StoreError(ErrorCode::FileError, path);
        temp->setAutoRemove(false);
        // A temporary file is private to its owner; the copy is an ordinary document.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        result.sheets = writtenSheetCount(wb, 1);
    }
    return result;
}

} // namespace calvenor::reports
