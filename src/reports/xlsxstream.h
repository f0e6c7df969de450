// Writing an .xlsx workbook as a stream: each worksheet is turned into XML
// while its rows come and deflated straight into the zip file, so that a
// workbook of thousands of sheets never sits in memory. Only what the end of
// the file needs stays until then: the zip's directory entries, the table of
// cell looks (styles.xml) and the sheet names (workbook.xml).
//
// Strings are written inline in the cells rather than through a table of
// shared strings: the table would have to stay in memory to the end (small
// for the authorities' workbooks, whose 440,000 texts on 2,000 sheets hold
// about 4,800 distinct ones, but unbounded in general), for a file only a
// little smaller once deflated. Texts keep every character: the control
// characters XML cannot carry are written as the spreadsheets' _xHHHH_
// codes. Rows must come in ascending order and the cells of a row by
// ascending column, as the file format requires.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace calvenor::reports::xlsx {

// ---------------------------------------------------------------------------
// A zip archive written entry by entry into a file, each entry deflated as
// its bytes come. Throws StoreError FileError on any failure (the file is
// then incomplete: the caller removes it).
class ZipWriter {
public:
    explicit ZipWriter(const QString &path);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    void beginEntry(const QString &name);
    void write(const char *data, qsizetype size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    void endEntry();
    void addEntry(const QString &name, const QByteArray &bytes);
    // The central directory; the file is closed.
    void finish();

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint32 packed = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };
    void deflateInput(const char *data, qsizetype size, bool last);
    void put(const char *data, qsizetype size);
    void flushOut();
    [[noreturn]] void fail(const QString &what) const;
    quint64 position() const { return m_written + quint64(m_out.size()); }

    QString m_path;
    QFile m_file;
    QByteArray m_out;     // bytes waiting for the file
    quint64 m_written = 0; // bytes already in the file
    struct Deflater;
    std::unique_ptr<Deflater> m_deflater;
    std::vector<Entry> m_entries;
    bool m_inEntry = false;
    bool m_finished = false;
    quint16 m_time = 0;
    quint16 m_date = 0;
};

// ---------------------------------------------------------------------------
// The look of a cell. Colours as 0xRRGGBB.
struct CellStyle {
    std::optional<quint32> fill; // solid background
    std::optional<quint32> font; // font colour
    bool bold = false;
    bool border = false;    // thin black borders all round
    QString numberFormat;   // "#,##0.00", "0.00%"; empty: general
    bool wrap = false;      // wrapped text, aligned at the top
    bool operator==(const CellStyle &) const = default;
};

// A merged range, 1-based and inclusive.
struct MergedRange {
    int row = 0;
    int column = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

// Column widths in characters, as a spreadsheet shows them.
using ColumnWidths = std::map<int, double>;

class WorkbookStream {
public:
    // Creates (or replaces) the file. Throws StoreError FileError.
    explicit WorkbookStream(const QString &path);
    ~WorkbookStream();

    // The index of a look in the style table (0: the default look).
    int style(const CellStyle &look);

    // A new sheet; its name must be valid and unique (see uniqueSheetName).
    void beginSheet(const QString &name, const ColumnWidths &widths = {});
    // Rows ascending, 1-based; a height in points, or the default.
    void beginRow(int row, std::optional<double> height = {});
    // Cells of the current row, columns ascending (1-based).
    void text(int column, QStringView text, int style = 0);
    void number(int column, double value, int style = 0);
    void formula(int column, QStringView formula, double cached, int style = 0); // A1 notation, no "="
    void blank(int column, int style);
    // Ranges of one cell are left out.
    void endSheet(const std::vector<MergedRange> &merges = {});

    // The workbook's own parts; the file is complete.
    void close();

    int sheetCount() const { return int(m_sheets.size()); }

private:
    void cellStart(int column, int style, const char *type);
    void closeRow();
    void spill();
    QByteArray stylesXml() const;
    QByteArray workbookXml() const;

    ZipWriter m_zip;
    QByteArray m_buf; // the current sheet's XML not yet deflated
    QStringList m_sheets;
    bool m_inSheet = false;
    int m_row = 0;     // current row, 0 before the first
    bool m_rowOpen = false;
    int m_column = 0;  // last column written in the row

    struct Tables;
    std::unique_ptr<Tables> m_tables;
};

} // namespace calvenor::reports::xlsx
