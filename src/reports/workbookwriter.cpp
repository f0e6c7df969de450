// Writing the authorities' workbooks: the program's built-in form (a new
// workbook drawn in code) and the export's folder and template rules.
#include "reports/workbooks.h"

#include "reports/workbookform.h"
#include "shell/refusal.h"
#include "store/errors.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <map>
#include <set>

namespace calvenor::reports {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::reports::Workbooks", text);
}

lxw_color_t rgb(weeks::Colour c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

class Formats {
public:
    explicit Formats(lxw_workbook *wb) : m_wb(wb) {}
    lxw_format *of(const std::optional<WorkbookLook> &look, bool wrap)
    {
        if (!look && !wrap)
            return nullptr;
        const WorkbookLook l = look.value_or(WorkbookLook{});
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(l.fill ? qint64(*l.fill) : -1)
                                .arg(l.font ? qint64(*l.font) : -1)
                                .arg(int(l.bold))
                                .arg(int(l.border))
                                .arg(l.numberFormat)
                                .arg(int(wrap));
        if (lxw_format *f = m_cache.value(key))
            return f;
        lxw_format *f = workbook_add_format(m_wb);
        if (l.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb(*l.fill));
        }
        if (l.font)
            format_set_font_color(f, rgb(*l.font));
        if (l.bold)
            format_set_bold(f);
        if (l.border) {
            format_set_border(f, LXW_BORDER_THIN);
            format_set_border_color(f, 0x000000);
        }
        if (!l.numberFormat.isEmpty())
            format_set_num_format(f, l.numberFormat.toUtf8().constData());
        if (wrap) {
            format_set_text_wrap(f);
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        }
        m_cache.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_wb;
    QHash<QString, lxw_format *> m_cache;
};

void writeCell(lxw_worksheet *ws, int row, int column, const WorkbookCell &cell, lxw_format *format)
{
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    if (!cell.formula.isEmpty())
        worksheet_write_formula_num(ws, r, c, cell.formula.toUtf8().constData(), format, cell.number.value_or(0));
    else if (cell.number)
        worksheet_write_number(ws, r, c, *cell.number, format);
    else if (!cell.text.isEmpty())
        worksheet_write_string(ws, r, c, cell.text.toUtf8().constData(), format);
    else
        worksheet_write_blank(ws, r, c, format);
}

// Written row by row (the workbook keeps only the current row of each sheet
// in memory): a row's height, the merges that start on it, its other cells.
void writeSheet(lxw_workbook *wb, Formats &formats, const WorkbookSheet &sheet, const QString &name)
{
    const QByteArray n = name.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, n.constData());
    if (!ws)
        throw StoreError(ErrorCode::FileError, name);
    for (const auto &[column, width] : sheet.columnWidths)
        worksheet_set_column(ws, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr);
    std::map<int, std::vector<const WorkbookMerge *>> mergesByRow;
    std::set<int> rows;
    for (const WorkbookMerge &m : sheet.merges) {
        mergesByRow[m.row].push_back(&m);
        rows.insert(m.row);
    }
    for (const auto &[at, cell] : sheet.cells)
        rows.insert(at.first);
    for (const auto &[row, height] : sheet.rowHeights)
        rows.insert(row);
    auto cellIt = sheet.cells.cbegin();
    std::vector<std::pair<int, int>> covered; // column ranges of this row's merges
    for (int row : rows) {
        if (const auto h = sheet.rowHeights.find(row); h != sheet.rowHeights.end())
            worksheet_set_row(ws, lxw_row_t(row - 1), h->second, nullptr);
        covered.clear();
        if (const auto ms = mergesByRow.find(row); ms != mergesByRow.end()) {
            for (const WorkbookMerge *m : ms->second) {
                const WorkbookCell *first = sheet.find(m->row, m->column);
                const bool wrap = first && first->text.contains(QLatin1Char('\n'));
                lxw_format *format = formats.of(m->look, wrap);
                worksheet_merge_range(ws, lxw_row_t(m->row - 1), lxw_col_t(m->column - 1), lxw_row_t(m->lastRow - 1),
                                      lxw_col_t(m->lastColumn - 1), "", format);
                if (first)
                    writeCell(ws, m->row, m->column, *first, format);
                covered.emplace_back(m->column, m->lastColumn);
            }
        }
        for (; cellIt != sheet.cells.cend() && cellIt->first.first == row; ++cellIt) {
            const int column = cellIt->first.second;
            const bool inMerge = std::any_of(covered.begin(), covered.end(),
                                             [&](const auto &c) { return column >= c.first && column <= c.second; });
            if (!inMerge)
                writeCell(ws, row, column, cellIt->second, formats.of(cellIt->second.look, cellIt->second.text.contains(QLatin1Char('\n'))));
        }
    }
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

// The built-in form written sheet by sheet as the sheets come.
class BuiltInWriter {
public:
    BuiltInWriter(const QString &path, WorkbookKind kind, bool keepModel)
        : m_path(path), m_model(builtInModel(kind)), m_keepModel(keepModel)
    {
        const QByteArray file = QFile::encodeName(path);
        // The library's row-by-row mode (`constant_memory`) was measured no
        // smaller here, and slower, for thousands of sheets.
        m_wb = workbook_new(file.constData());
        if (!m_wb)
            throw StoreError(ErrorCode::FileError, path);
        m_formats = std::make_unique<Formats>(m_wb);
    }
    ~BuiltInWriter()
    {
        if (m_wb) // abandoned: let the library free it, the caller removes the file
            workbook_close(m_wb);
    }
    void add(WorkbookSheet &&sheet, bool summary)
    {
        if (summary) {
            writeSheet(m_wb, *m_formats, sheet, uniqueSheetName(sheet.name, m_used));
            return;
        }
        writeModel();
        writeSheet(m_wb, *m_formats, composeSheet(m_model, sheet), uniqueSheetName(sheet.name, m_used));
    }
    void close()
    {
        writeModel();
        const lxw_error error = workbook_close(m_wb);
        m_wb = nullptr;
        if (error != LXW_NO_ERROR)
            throw StoreError(ErrorCode::FileError, m_path + QStringLiteral(" : ") + QString::fromUtf8(lxw_strerror(error)));
    }
private:
    void writeModel()
    {
        if (m_modelDone)
            return;
        m_modelDone = true;
        if (m_keepModel)
            writeSheet(m_wb, *m_formats, m_model, uniqueSheetName(modelSheetName(), m_used));
    }
    QString m_path;
    WorkbookSheet m_model;
    bool m_keepModel = true;
    bool m_modelDone = false;
    lxw_workbook *m_wb = nullptr;
    std::unique_ptr<Formats> m_formats;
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
