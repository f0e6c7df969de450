/*
 * Writes a list of GridSheet grids into an .xlsx workbook with libxlsxwriter. For each sheet,
 * writeXlsx adds a worksheet, writes an optional title, and sets the column widths. It then writes
 * each merge range with the text and format of its top-left cell, and every other cell as a
 * number, a blank or a string. Formats are shared through a cache keyed on a cell's visual fields.
 */
#include "office/gridsheet.h"

#include "store/timevalues.h"
#include "store/errors.h"

#include <QByteArray>
#include <QFile>
#include <QHash>

#include <xlsxwriter.h>

namespace calvenor {

// Allocates rows x columns default cells, so at() can reach any cell inside those bounds.
GridSheet::GridSheet(int rowCount, int columnCount)
    : rows(rowCount), columns(columnCount), cells(rowCount * columnCount)
{
}

namespace {

// Database colours are BGR; the workbook's are RGB.
lxw_color_t rgb(Colour c)
{
    // Swaps the low and high bytes and drops anything above them: database 0x0000FF becomes
    // workbook 0xFF0000.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Forbidden characters become spaces, and the result is trimmed and cut to 31 characters. A name
// left empty becomes Feuille plus the sheet's one-based position, so index 2 gives Feuille3.
QString sheetName(const QString &name, int index)
{
    QString s = name;
    for (QChar c : {QLatin1Char('['), QLatin1Char(']'), QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('?'),
                    QLatin1Char('/'), QLatin1Char('\\')})
        s.replace(c, QLatin1Char(' '));
    s = s.trimmed().left(31);
    if (s.isEmpty())
        s = QStringLiteral("Feuille%1").arg(index + 1);
    return s;
}

// Each workbook_add_format call adds another format to the workbook, so equal cells are given one
// cached format, owned by the workbook.
class Formats {
public:
    explicit Formats(lxw_workbook *wb) : m_wb(wb) {}
    lxw_format *of(const SheetCell &c)
    {
        // An absent colour counts as -1, which no 24-bit colour equals. The number format enters
        // the key only for number cells, the only ones that use it.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(c.background ? qint64(*c.background) : -1)
                                .arg(c.foreground ? qint64(*c.foreground) : -1)
                                .arg(int(c.bold))
                                .arg(int(c.centred))
                                .arg(int(c.border))
                                .arg(c.number ? c.numberFormat : QString());
        if (lxw_format *f = m_cache.value(key))
            return f;
        lxw_format *f = workbook_add_format(m_wb);
        if (c.background) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb(*c.background));
        }
        if (c.foreground)
            format_set_font_color(f, rgb(*c.foreground));
        if (c.bold)
            format_set_bold(f);
        format_set_align(f, c.centred ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (c.border)
            format_set_border(f, LXW_BORDER_THIN);
        format_set_font_size(f, 9);
        if (c.number) {
            format_set_num_format(f, c.numberFormat.toUtf8().constData());
            // Number cells are right-aligned whatever centred says, replacing the horizontal
            // alignment set above; the vertical one stays.
            format_set_align(f, LXW_ALIGN_RIGHT);
        }
        m_cache.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_wb;
    QHash<QString, lxw_format *> m_cache;
};

} // namespace

void writeXlsx(const QString &path, const QList<GridSheet> &sheets)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb)
        throw StoreError(ErrorCode::FileError, path);
    Formats formats(wb);
    lxw_format *titleFormat = workbook_add_format(wb);
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 11);

    for (int i = 0; i < sheets.size(); ++i) {
        const GridSheet &sheet = sheets.at(i);
        const QByteArray name = sheetName(sheet.name, i).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        // A worksheet the library refuses (for example a name already used) is skipped with all
        // its cells.
        if (!ws)
            continue;
        // The title takes row 0 and row 1 stays blank, so grid row r lands on workbook row r + 2.
        const int top = sheet.title.isEmpty() ? 0 : 2;
        if (top > 0) {
            const QByteArray title = sheet.title.toUtf8();
            worksheet_write_string(ws, 0, 0, title.constData(), titleFormat);
        }
        for (int c = 0; c < sheet.columnWidths.size(); ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), sheet.columnWidths.at(c), nullptr);

        // Cells covered by a merge are written by the merge.
        QVector<bool> merged(sheet.rows * sheet.columns, false);
        for (const SheetMerge &m : sheet.merges) {
            // Merges reaching outside the grid are dropped; their cells are then written one by
            // one.
            if (m.row < 0 || m.column < 0 || m.lastRow >= sheet.rows || m.lastColumn >= sheet.columns)
                continue;
            for (int r = m.row; r <= m.lastRow; ++r)
                for (int c = m.column; c <= m.lastColumn; ++c)
                    merged[r * sheet.columns + c] = true;
            const SheetCell &first = sheet.at(m.row, m.column);
            const QByteArray text = first.text.toUtf8();
            worksheet_merge_range(ws, lxw_row_t(m.row + top), lxw_col_t(m.column), lxw_row_t(m.lastRow + top),
                                  lxw_col_t(m.lastColumn), text.constData(), formats.of(first));
        }
        for (int r = 0; r < sheet.rows; ++r) {
            for (int c = 0; c < sheet.columns; ++c) {
                if (merged[r * sheet.columns + c])
                    continue;
                const SheetCell &cell = sheet.at(r, c);
                // A number wins over text. An empty text still gets a blank cell, so its
                // background and border show.
                if (cell.number)
                    worksheet_write_number(ws, lxw_row_t(r + top), lxw_col_t(c), *cell.number, formats.of(cell));
                else if (cell.text.isEmpty())
                    worksheet_write_blank(ws, lxw_row_t(r + top), lxw_col_t(c), formats.of(cell));
                else
                    worksheet_write_string(ws, lxw_row_t(r + top), lxw_col_t(c), cell.text.toUtf8().constData(),
                                           formats.of(cell));
            }
        }
    }
    // The library writes the file on close; a failure is reported as the path followed by the
    // library's message.
    const lxw_error error = workbook_close(wb);
    if (error != LXW_NO_ERROR)
        throw StoreError(ErrorCode::FileError, path + QStringLiteral(" : ") + QString::fromUtf8(lxw_strerror(error)));
}

} // namespace calvenor
