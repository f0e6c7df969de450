/*
 * Writes an .xlsx workbook to disk as it is produced. WorkbookStream turns sheets, rows and cells
 * into SpreadsheetML XML and hands it in pieces to ZipWriter, which deflates each zip entry
 * straight into the file. Callers run beginSheet, then beginRow and cell calls with strictly
 * ascending rows and columns, then endSheet, once per sheet, and finally close. close adds the
 * styles, workbook, relationship, content-type and property parts, then the zip's central
 * directory. Cell looks are registered through style(), which dedupes them into a table that is
 * only written out at close.
 */
#include "reports/xlsxstream.h"

#include "store/errors.h"

#include <QDateTime>
#include <QHash>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace calvenor::reports::xlsx {

namespace {

// Compressed bytes are handed to the file in blocks of this size.
constexpr qsizetype kOutBlock = 1 << 20;
// A sheet's XML is deflated in pieces of about this size.
constexpr qsizetype kSheetPiece = 1 << 16;
// A quick deflate: the sheets' XML is very repetitive and compresses well
// at any level (the export of 2,000 sheets, 55 MB of XML: 9.3 MB in about
// 1.2 s at level 1, 8.1 MB in about 1.9 s at the default level 6).
constexpr int kLevel = 1;

// Zip fields are little-endian, low byte first: 0x1234 is stored as the bytes 34 12.
void putLe16(char *p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

void putLe32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

void appendLe16(QByteArray &b, quint16 v)
{
    char p[2];
    putLe16(p, v);
    b.append(p, 2);
}

void appendLe32(QByteArray &b, quint32 v)
{
    char p[4];
    putLe32(p, v);
    b.append(p, 4);
}

// std::to_chars gives plain decimal text with no locale; 24 bytes hold any 64-bit value with its
// sign.
void appendInt(QByteArray &b, qint64 v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    b.append(buf, r.ptr - buf);
}

// The shortest text that reads back as the same double.
void appendDouble(QByteArray &b, double v)
{
    char buf[40];
    // With no format or precision, to_chars gives the round-trip form and always uses '.' as the
    // decimal point, whatever the locale.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    b.append(buf, r.ptr - buf);
}

// Columns are bijective base 26, letters built last-first and then reversed. Column 28: (27 % 26)
// gives 'B', then c becomes 1 and gives 'A', so row 3 reads "AB3". Column 26 gives only 'Z'. A
// column below 1 gives no letters.
void appendCellName(QByteArray &b, int row, int column)
{
    char letters[8];
    int n = 0;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters[n++] = char('A' + (c - 1) % 26);
    while (n > 0)
        b.append(letters[--n]);
    appendInt(b, row);
}

QString hex6(quint32 rgb)
{
    // Keeps the low 24 bits, zero-padded to six upper-case hex digits: 0xFF gives "0000FF".
    return QStringLiteral("%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// Characters XML 1.0 cannot carry (tab, line feed and carriage return can).
bool forbiddenInXml(char32_t c)
{
    // Lone surrogate halves count as forbidden too, since they cannot be encoded as UTF-8.
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF);
}

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// "_xHHHH_" at i.
bool escapeLookalike(QStringView t, qsizetype i)
{
    // The bounds check comes first, so the seven characters are only read when they all exist.
    return i + 7 <= t.size() && t[i] == QLatin1Char('_') && t[i + 1] == QLatin1Char('x') && isHex(t[i + 2]) && isHex(t[i + 3])
        && isHex(t[i + 4]) && isHex(t[i + 5]) && t[i + 6] == QLatin1Char('_');
}

void appendCode(QByteArray &b, char32_t c)
{
    char buf[12];
    // The code point in at least four upper-case hex digits: a carriage return gives "_x000D_".
    std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(c));
    b.append(buf);
}

void appendUtf8(QByteArray &b, char32_t c)
{
    // Standard UTF-8 encoding by range. Callers keep surrogate halves out, because those are
    // flagged by forbiddenInXml first.
    if (c < 0x80) {
        b.append(char(c));
    } else if (c < 0x800) {
        b.append(char(0xC0 | (c >> 6)));
        b.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        b.append(char(0xE0 | (c >> 12)));
        b.append(char(0x80 | ((c >> 6) & 0x3F)));
        b.append(char(0x80 | (c & 0x3F)));
    } else {
        b.append(char(0xF0 | (c >> 18)));
        b.append(char(0x80 | ((c >> 12) & 0x3F)));
        b.append(char(0x80 | ((c >> 6) & 0x3F)));
        b.append(char(0x80 | (c & 0x3F)));
    }
}

// Escaped text appended; `cell`: the spreadsheet's _xHHHH_ codes for what
// XML cannot carry (and for carriage returns, which XML readers turn into
// line feeds), otherwise such characters are left out.
void appendEscaped(QByteArray &b, QStringView t, bool cell)
{
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = t[i].unicode();
        // Non-ASCII: a valid high/low surrogate pair is joined into one code point and both units
        // are consumed. A lone half stays as it is and is then treated as forbidden.
        if (u >= 0x80) {
            char32_t c = u;
            if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(t[i + 1].unicode())) {
                c = QChar::surrogateToUcs4(u, t[i + 1].unicode());
                ++i;
            }
            if (forbiddenInXml(c)) {
                if (cell)
                    appendCode(b, c);
            } else {
                appendUtf8(b, c);
            }
            continue;
        }
        switch (u) {
        case '&': b.append("&amp;", 5); break;
        case '<': b.append("&lt;", 4); break;
        case '>': b.append("&gt;", 4); break;
        case '"': b.append("&quot;", 6); break;
        // In a cell, a carriage return becomes _x000D_ so the spreadsheet restores it. Elsewhere
        // the character reference &#13; keeps it from being normalised away.
        case '\r':
            if (cell)
                appendCode(b, u);
            else
                b.append("&#13;", 5);
            break;
        // A literal "_x0041_" in cell text would be read back as a code. Writing its underscore as
        // _x005F_ keeps it literal: "_x005F_x0041_".
        case '_':
            if (cell && escapeLookalike(t, i))
                b.append("_x005F_", 7);
            else
                b.append('_');
            break;
        // Other ASCII control characters are coded in cells and dropped elsewhere. The single
        // quote is not escaped, because every attribute here uses double quotes.
        default:
            if (forbiddenInXml(u)) {
                if (cell)
                    appendCode(b, u);
            } else {
                b.append(char(u));
            }
        }
    }
}

// The width stored in the file for a column `characters` wide, as
// spreadsheets store it: the width shown plus the cell's margins, in 1/256
// of a digit of the default font.
double storedColumnWidth(double characters)
{
    // The default font's digit is 7 pixels wide; a cell adds 5 pixels of margin.
    constexpr double digit = 7, padding = 5;
    if (characters <= 0)
        return 0;
    // Widths under one character scale the margin too. Worked for 10 characters: 70 + 5 = 75
    // pixels, 75 / 7 × 256 = 2742.86, truncated to 2742 / 256 = 10.7109375. For 0.5: int(6.5) = 6
    // pixels, giving 219 / 256.
    const int pixels = characters < 1 ? int(characters * (digit + padding) + 0.5) : int(characters * digit + 0.5) + int(padding);
    return int(pixels / digit * 256.0) / 256.0;
}

const char *const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

} // namespace

// ---------------------------------------------------------------------------
// The zip writer.

struct ZipWriter::Deflater {
    z_stream z{};
    bool ready = false;
    // The output window deflate writes into. Each filled part is copied into the writer's buffer
    // before the next call.
    char chunk[1 << 16];
    ~Deflater()
    {
        // ready is set only after deflateInit2 succeeded, so deflateEnd is never run on an
        // uninitialised stream.
        if (ready)
            deflateEnd(&z);
    }
};

// Opens the file, truncating it, and sets up one deflate stream that is reset and reused for every
// entry. Any failure throws through fail.
ZipWriter::ZipWriter(const QString &path) : m_path(path), m_file(path), m_deflater(std::make_unique<Deflater>())
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(m_file.errorString());
    // Negative window bits give raw deflate with no zlib header or checksum, which is the form a
    // zip entry stores.
    if (deflateInit2(&m_deflater->z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail(QStringLiteral("zlib"));
    m_deflater->ready = true;
    // Room for a full block plus one deflate chunk, since put flushes only after the buffer
    // reaches kOutBlock.
    m_out.reserve(kOutBlock + sizeof m_deflater->chunk);
    // The entries' time stamp, in the archive's DOS form (local time).
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // DOS date: years since 1980 from bit 9, month from bit 5, day in the low bits. Years before
    // 1980 are clamped because the form cannot hold them. Time: hour from bit 11, minute from bit
    // 5, seconds halved.
    m_date = quint16(((std::max(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day());
    m_time = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::fail(const QString &what) const
{
    // Every I/O or limit failure becomes a StoreError with FileError, prefixed with the file's
    // path.
    throw StoreError(ErrorCode::FileError, m_path + QStringLiteral(" : ") + what);
}

// m_written counts the bytes already on disk, which endEntry uses to tell whether a header is
// still buffered.
void ZipWriter::flushOut()
{
    if (m_out.isEmpty())
        return;
    if (m_file.write(m_out.constData(), m_out.size()) != m_out.size())
        fail(m_file.errorString());
    m_written += quint64(m_out.size());
    m_out.resize(0);
}

void ZipWriter::put(const char *data, qsizetype size)
{
    m_out.append(data, size);
    // Writes reach the file only in runs of at least kOutBlock bytes, except on the final or
    // seeking flushes.
    if (m_out.size() >= kOutBlock)
        flushOut();
}

void ZipWriter::beginEntry(const QString &name)
{
    // Entries cannot nest, and nothing may follow finish. The end record stores the entry count in
    // 16 bits and offsets in 32 bits, so both limits are checked before the entry starts.
    if (m_inEntry || m_finished)
        throw std::logic_error("ZipWriter::beginEntry");
    if (m_entries.size() >= 0xFFFF || position() > 0xFFFFFFFFull)
        fail(QStringLiteral("archive trop grande"));
    Entry e;
    e.name = name.toUtf8();
    e.offset = quint32(position());
    // crc32 with a null buffer returns zlib's starting CRC value.
    e.crc = quint32(crc32(0, nullptr, 0));
    m_entries.push_back(std::move(e));
    QByteArray h;
    // Local file header. Flags are 0, so no data descriptor follows the data, and the CRC and
    // sizes must be written into this header afterwards by endEntry.
    appendLe32(h, 0x04034b50);
    appendLe16(h, 20); // version needed: deflate
    appendLe16(h, 0);  // flags
    appendLe16(h, 8);  // deflated
    appendLe16(h, m_time);
    appendLe16(h, m_date);
    appendLe32(h, 0); // crc and sizes, set when the entry ends
    appendLe32(h, 0);
    appendLe32(h, 0);
    appendLe16(h, quint16(m_entries.back().name.size()));
    appendLe16(h, 0);
    h.append(m_entries.back().name);
    put(h.constData(), h.size());
    // Reset rather than re-init, so the stream's settings carry over and total_out restarts at
    // zero for this entry.
    deflateReset(&m_deflater->z);
    m_inEntry = true;
}

// Feeds one span to deflate and moves everything it produces into the output buffer. With last
// set, it flushes the stream to its end.
void ZipWriter::deflateInput(const char *data, qsizetype size, bool last)
{
    z_stream &z = m_deflater->z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(size);
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(m_deflater->chunk);
        z.avail_out = uInt(sizeof m_deflater->chunk);
        const int r = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        if (r == Z_STREAM_ERROR)
            fail(QStringLiteral("zlib"));
        const qsizetype produced = qsizetype(sizeof m_deflater->chunk) - z.avail_out;
        if (produced > 0)
            put(m_deflater->chunk, produced);
        // Without last, stop once all input is taken and the window was not filled, meaning
        // deflate has nothing more ready. With last, repeat until Z_STREAM_END, whatever the
        // window did.
        if (last ? r == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0))
            break;
    }
}

void ZipWriter::write(const char *data, qsizetype size)
{
    if (!m_inEntry)
        throw std::logic_error("ZipWriter::write");
    Entry &e = m_entries.back();
    while (size > 0) {
        // Pieces of at most 16 MiB keep the uInt length casts for crc32 and avail_in in range.
        const qsizetype piece = std::min<qsizetype>(size, 1 << 24);
        e.crc = quint32(crc32(e.crc, reinterpret_cast<const Bytef *>(data), uInt(piece)));
        // The uncompressed size must fit the header's 32-bit field.
        if (quint64(e.size) + quint64(piece) > 0xFFFFFFFFull)
            fail(QStringLiteral("fichier trop grand"));
        e.size += quint32(piece);
        deflateInput(data, piece, false);
        data += piece;
        size -= piece;
    }
}

void ZipWriter::endEntry()
{
    if (!m_inEntry)
        throw std::logic_error("ZipWriter::endEntry");
    // A null, empty, final input only finishes the stream.
    deflateInput(nullptr, 0, true);
    m_inEntry = false;
    Entry &e = m_entries.back();
    // total_out has counted from the reset in beginEntry, so it is this entry's compressed size.
    const quint64 packed = m_deflater->z.total_out;
    if (packed > 0xFFFFFFFFull || position() > 0xFFFFFFFFull)
        fail(QStringLiteral("archive trop grande"));
    e.packed = quint32(packed);
    char fields[12];
    putLe32(fields, e.crc);
    putLe32(fields + 4, e.packed);
    putLe32(fields + 8, e.size);
    // The CRC field starts 14 bytes into the local header (signature 4, then version, flags,
    // method, time and date at 2 each). The CRC and the two sizes that follow are 12 bytes.
    const quint64 at = quint64(e.offset) + 14;
    if (at >= m_written) {
        // The header is still in the buffer.
        std::memcpy(m_out.data() + (at - m_written), fields, sizeof fields);
        return;
    }
    // The header is already on disk. The buffer is flushed first so the file end is the true end,
    // then the file seeks back, patches, and returns to the end.
    flushOut();
    if (!m_file.seek(qint64(at)) || m_file.write(fields, sizeof fields) != qint64(sizeof fields) || !m_file.seek(qint64(m_written)))
        fail(m_file.errorString());
}

// For small parts built whole in memory.
void ZipWriter::addEntry(const QString &name, const QByteArray &bytes)
{
    beginEntry(name);
    write(bytes);
    endEntry();
}

// Writes one central directory record per entry, repeating each local header's fields plus its
// offset, then the end record. m_finished stops any further use.
void ZipWriter::finish()
{
    if (m_inEntry || m_finished)
        throw std::logic_error("ZipWriter::finish");
    const quint64 start = position();
    QByteArray d;
    for (const Entry &e : m_entries) {
        d.resize(0);
        appendLe32(d, 0x02014b50);
        appendLe16(d, 20); // made by
        appendLe16(d, 20); // needed
        appendLe16(d, 0);
        appendLe16(d, 8);
        appendLe16(d, m_time);
        appendLe16(d, m_date);
        appendLe32(d, e.crc);
        appendLe32(d, e.packed);
        appendLe32(d, e.size);
        appendLe16(d, quint16(e.name.size()));
        appendLe16(d, 0); // extra
        appendLe16(d, 0); // comment
        appendLe16(d, 0); // disk
        appendLe16(d, 0); // internal attributes
        appendLe32(d, 0); // external attributes
        appendLe32(d, e.offset);
        d.append(e.name);
        put(d.constData(), d.size());
    }
    const quint64 size = position() - start;
    if (position() > 0xFFFFFFFFull)
        fail(QStringLiteral("archive trop grande"));
    d.resize(0);
    // End-of-central-directory record: single disk, entry counts, directory size and start offset,
    // and no comment.
    appendLe32(d, 0x06054b50);
    appendLe16(d, 0);
    appendLe16(d, 0);
    appendLe16(d, quint16(m_entries.size()));
    appendLe16(d, quint16(m_entries.size()));
    appendLe32(d, quint32(size));
    appendLe32(d, quint32(start));
    appendLe16(d, 0);
    put(d.constData(), d.size());
    flushOut();
    // Closing can report a deferred write error, so the device error is checked after close.
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        fail(m_file.errorString());
    m_finished = true;
}

// ---------------------------------------------------------------------------
// The style table: each distinct look once, its font, fill and number format
// shared with the looks that have the same.

namespace {

// Combines the number format's hash, fill and font, each +1 so an absent value differs from 0, and
// the three flags as bits. Equality for the map comes from CellStyle itself.
struct StyleHash {
    std::size_t operator()(const CellStyle &s) const
    {
        std::size_t h = qHash(s.numberFormat);
        h = h * 31 + (s.fill ? *s.fill + 1 : 0);
        h = h * 31 + (s.font ? *s.font + 1 : 0);
        h = h * 31 + (std::size_t(s.bold) | std::size_t(s.border) << 1 | std::size_t(s.wrap) << 2);
        return h;
    }
};

// A font entry: bold and an optional RGB colour. Entry 0 is plain with no colour.
struct Font {
    bool bold = false;
    std::optional<quint32> colour;
    bool operator==(const Font &) const = default;
};

// Linear search that appends the item when absent and returns its index, so equal items always
// share one slot.
template<typename T>
int indexOf(std::vector<T> &list, const T &item)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == item)
            return int(i);
    list.push_back(item);
    return int(list.size() - 1);
}

} // namespace

struct WorkbookStream::Tables {
    // The default look is pre-registered as xf 0 in both the list and the map, so style() returns
    // 0 for it.
    std::vector<CellStyle> styles{CellStyle{}};
    std::unordered_map<CellStyle, int, StyleHash> index{{CellStyle{}, 0}};
    struct Xf {
        int format = 0, font = 0, fill = 0, border = 0;
        bool wrap = false;
    };
    std::vector<Xf> xfs{Xf{}};
    std::vector<Font> fonts{Font{}};
    std::vector<quint32> fills;         // from fill 2 (0 and 1 are the format's own)
    std::vector<QString> formats;       // from number format 164
};

WorkbookStream::WorkbookStream(const QString &path) : m_zip(path), m_tables(std::make_unique<Tables>())
{
    m_buf.reserve(kSheetPiece + 4096);
}

WorkbookStream::~WorkbookStream() = default;

// Returns the cellXfs index for a look, adding it on first sight. Example: the first look with a
// fill gets fills[0], written as fillId 2 after the two required fills, and the first custom
// format gets numFmtId 164.
int WorkbookStream::style(const CellStyle &look)
{
    Tables &t = *m_tables;
    if (const auto it = t.index.find(look); it != t.index.end())
        return it->second;
    Tables::Xf x;
    if (!look.numberFormat.isEmpty())
        x.format = 164 + indexOf(t.formats, look.numberFormat);
    // A font is looked up only when the look changes it; otherwise font 0 is kept.
    if (look.bold || look.font)
        x.font = indexOf(t.fonts, Font{look.bold, look.font});
    if (look.fill)
        x.fill = 2 + indexOf(t.fills, *look.fill);
    x.border = look.border ? 1 : 0;
    x.wrap = look.wrap;
    t.xfs.push_back(x);
    t.styles.push_back(look);
    const int i = int(t.xfs.size() - 1);
    t.index.emplace(look, i);
    return i;
}

// Opens the next sheet entry, named by its 1-based number, and writes everything up to sheetData.
// Rows restart, so the first row must be at least 1.
void WorkbookStream::beginSheet(const QString &name, const ColumnWidths &widths)
{
    if (m_inSheet)
        throw std::logic_error("WorkbookStream::beginSheet");
    m_sheets << name;
    m_inSheet = true;
    m_row = 0;
    m_rowOpen = false;
    m_zip.beginEntry(QStringLiteral("xl/worksheets/sheet%1.xml").arg(m_sheets.size()));
    m_buf.resize(0);
    m_buf.append(kXmlHead);
    m_buf.append("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">");
    // Only the first sheet is marked as the selected tab.
    m_buf.append(m_sheets.size() == 1 ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                                      : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>");
    m_buf.append("<sheetFormatPr defaultRowHeight=\"15\"/>");
    if (!widths.empty()) {
        // Neighbouring columns of the same width in one entry.
        m_buf.append("<cols>");
        auto it = widths.begin();
        while (it != widths.end()) {
            // Columns below 1 have no cell name and are skipped.
            if (it->first < 1) {
                ++it;
                continue;
            }
            const double stored = storedColumnWidth(it->second);
            int last = it->first;
            auto next = std::next(it);
            // Requires widths to iterate in ascending column order. Runs compare stored widths, so
            // columns 2 to 5 that round to the same stored width become one <col min="2" max="5">.
            while (next != widths.end() && next->first == last + 1 && storedColumnWidth(next->second) == stored) {
                last = next->first;
                ++next;
            }
            m_buf.append("<col min=\"");
            appendInt(m_buf, it->first);
            m_buf.append("\" max=\"");
            appendInt(m_buf, last);
            m_buf.append("\" width=\"");
            appendDouble(m_buf, stored);
            m_buf.append("\" customWidth=\"1\"/>");
            it = next;
        }
        m_buf.append("</cols>");
    }
    m_buf.append("<sheetData>");
}

void WorkbookStream::closeRow()
{
    if (m_rowOpen)
        m_buf.append("</row>");
    m_rowOpen = false;
}

void WorkbookStream::spill()
{
    // Hands the buffer to the zip once it holds a piece's worth, so sheet XML is deflated in
    // pieces of about kSheetPiece.
    if (m_buf.size() >= kSheetPiece) {
        m_zip.write(m_buf);
        m_buf.resize(0);
    }
}

void WorkbookStream::beginRow(int row, std::optional<double> height)
{
    // Rows must strictly ascend; the previous row is closed before the new one opens.
    if (!m_inSheet || row <= m_row)
        throw std::logic_error("WorkbookStream::beginRow: rows must ascend");
    closeRow();
    m_row = row;
    m_column = 0;
    m_rowOpen = true;
    m_buf.append("<row r=\"");
    appendInt(m_buf, row);
    // The height is written only when it is finite and not negative; otherwise the default row
    // height applies.
    if (height && std::isfinite(*height) && *height >= 0) {
        m_buf.append("\" ht=\"");
        appendDouble(m_buf, *height);
        // The closing quote is left off here because the "\">" below closes whichever attribute
        // came last.
        m_buf.append("\" customHeight=\"1");
    }
    m_buf.append("\">");
    spill();
}

// Writes the cell's opening tag up to its attributes and leaves it open for the caller. Columns
// must strictly ascend within a row; m_column is 0 after beginRow, so the first column must be at
// least 1.
void WorkbookStream::cellStart(int column, int style, const char *type)
{
    if (!m_rowOpen || column <= m_column)
        throw std::logic_error("WorkbookStream: cells must ascend within a row");
    m_column = column;
    m_buf.append("<c r=\"");
    appendCellName(m_buf, m_row, column);
    // Style 0 is the default xf and is left out.
    if (style > 0) {
        m_buf.append("\" s=\"");
        appendInt(m_buf, style);
    }
    if (type) {
        m_buf.append("\" t=\"");
        m_buf.append(type);
    }
    m_buf.append('"');
}

void WorkbookStream::text(int column, QStringView text, int style)
{
    // Inline strings avoid a shared-string table, so no text has to be kept until close.
    cellStart(column, style, "inlineStr");
    const auto space = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    // Leading or trailing whitespace needs xml:space="preserve", or readers may trim it.
    const bool preserve = !text.isEmpty() && (space(text.front()) || space(text.back()));
    m_buf.append(preserve ? "><is><t xml:space=\"preserve\">" : "><is><t>");
    appendEscaped(m_buf, text, true);
    m_buf.append("</t></is></c>");
    spill();
}

void WorkbookStream::number(int column, double value, int style)
{
    // NaN and infinities cannot be written as a number, so the cell becomes a #NUM! error cell.
    if (!std::isfinite(value)) {
        cellStart(column, style, "e");
        m_buf.append("><v>#NUM!</v></c>");
    } else {
        cellStart(column, style, nullptr);
        m_buf.append("><v>");
        appendDouble(m_buf, value);
        m_buf.append("</v></c>");
    }
    spill();
}

void WorkbookStream::formula(int column, QStringView formula, double cached, int style)
{
    cellStart(column, style, nullptr);
    m_buf.append("><f>");
    // Formula text uses attribute-style escaping: forbidden characters are dropped and not coded.
    appendEscaped(m_buf, formula, false);
    m_buf.append("</f>");
    // A non-finite cached value is omitted; the full recalculation on load supplies it.
    if (std::isfinite(cached)) {
        m_buf.append("<v>");
        appendDouble(m_buf, cached);
        m_buf.append("</v>");
    }
    m_buf.append("</c>");
    spill();
}

void WorkbookStream::blank(int column, int style)
{
    // Unstyled blanks are not written at all, so this call checks no order for them.
    if (style <= 0)
        return;
    cellStart(column, style, nullptr);
    m_buf.append("/>");
    spill();
}

void WorkbookStream::endSheet(const std::vector<MergedRange> &merges)
{
    if (!m_inSheet)
        throw std::logic_error("WorkbookStream::endSheet");
    closeRow();
    m_buf.append("</sheetData>");
    qsizetype count = 0;
    // Counted first because the count attribute precedes the ranges. Only ranges covering more
    // than one cell and starting at row and column 1 or later are kept.
    for (const MergedRange &m : merges)
        count += (m.lastRow > m.row || m.lastColumn > m.column) && m.row >= 1 && m.column >= 1;
    if (count > 0) {
        m_buf.append("<mergeCells count=\"");
        appendInt(m_buf, count);
        m_buf.append("\">");
        for (const MergedRange &m : merges) {
            if (!((m.lastRow > m.row || m.lastColumn > m.column) && m.row >= 1 && m.column >= 1))
                continue;
            m_buf.append("<mergeCell ref=\"");
            appendCellName(m_buf, m.row, m.column);
            m_buf.append(':');
            // The end corner takes the larger of each pair: row 2, column 3 with last row 1 and
            // last column 5 gives C2:E2.
            appendCellName(m_buf, std::max(m.row, m.lastRow), std::max(m.column, m.lastColumn));
            m_buf.append("\"/>");
        }
        m_buf.append("</mergeCells>");
    }
    m_buf.append("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>");
    // Whatever spill left in the buffer is written before the entry ends.
    m_zip.write(m_buf);
    m_zip.endEntry();
    m_buf.resize(0);
    m_inSheet = false;
}

QByteArray WorkbookStream::stylesXml() const
{
    const Tables &t = *m_tables;
    // Built only from the tables, so it must be called after every style() call.
    QByteArray x(kXmlHead);
    x.append("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    if (!t.formats.empty()) {
        x.append("<numFmts count=\"");
        appendInt(x, qint64(t.formats.size()));
        x.append("\">");
        for (std::size_t i = 0; i < t.formats.size(); ++i) {
            x.append("<numFmt numFmtId=\"");
            appendInt(x, 164 + qint64(i));
            x.append("\" formatCode=\"");
            appendEscaped(x, t.formats[i], false);
            x.append("\"/>");
        }
        x.append("</numFmts>");
    }
    x.append("<fonts count=\"");
    appendInt(x, qint64(t.fonts.size()));
    x.append("\">");
    for (const Font &f : t.fonts) {
        x.append("<font>");
        if (f.bold)
            x.append("<b/>");
        x.append("<sz val=\"11\"/>");
        if (f.colour)
            x.append("<color rgb=\"FF" + hex6(*f.colour).toLatin1() + "\"/>");
        x.append("<name val=\"Calibri\"/><family val=\"2\"/></font>");
    }
    x.append("</fonts><fills count=\"");
    // The two leading fills, none and gray125, are required; custom fills follow from index 2.
    appendInt(x, 2 + qint64(t.fills.size()));
    x.append("\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>");
    for (quint32 rgb : t.fills)
        x.append("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF" + hex6(rgb).toLatin1()
                 + "\"/><bgColor indexed=\"64\"/></patternFill></fill>");
    // Border 0 is none and border 1 is thin on all four sides, matching the 0 or 1 stored in each
    // xf.
    x.append("</fills><borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
             "<border><left style=\"thin\"><color auto=\"1\"/></left><right style=\"thin\"><color auto=\"1\"/></right>"
             "<top style=\"thin\"><color auto=\"1\"/></top><bottom style=\"thin\"><color auto=\"1\"/></bottom><diagonal/></border>"
             "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
             "<cellXfs count=\"");
    appendInt(x, qint64(t.xfs.size()));
    x.append("\">");
    // Written in index order, so each position equals the number style() returned.
    for (const Tables::Xf &f : t.xfs) {
        x.append("<xf numFmtId=\"");
        appendInt(x, f.format);
        x.append("\" fontId=\"");
        appendInt(x, f.font);
        x.append("\" fillId=\"");
        appendInt(x, f.fill);
        x.append("\" borderId=\"");
        appendInt(x, f.border);
        x.append("\" xfId=\"0\"");
        if (f.format)
            x.append(" applyNumberFormat=\"1\"");
        if (f.font)
            x.append(" applyFont=\"1\"");
        if (f.fill)
            x.append(" applyFill=\"1\"");
        if (f.border)
            x.append(" applyBorder=\"1\"");
        // Wrapping also sets top vertical alignment.
        if (f.wrap)
            x.append(" applyAlignment=\"1\"><alignment vertical=\"top\" wrapText=\"1\"/></xf>");
        else
            x.append("/>");
    }
    x.append("</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
             "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
             "</styleSheet>");
    return x;
}

QByteArray WorkbookStream::workbookXml() const
{
    QByteArray x(kXmlHead);
    x.append("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<workbookPr/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" windowHeight=\"9660\"/>"
             "</bookViews><sheets>");
    // Sheet ids and relationship ids are 1-based and match the rId numbering in close.
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        x.append("<sheet name=\"");
        appendEscaped(x, m_sheets.at(i), false);
        x.append("\" sheetId=\"");
        appendInt(x, i + 1);
        x.append("\" r:id=\"rId");
        appendInt(x, i + 1);
        x.append("\"/>");
    }
    // The formulas' values are computed again when the workbook is opened.
    x.append("</sheets><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>");
    return x;
}

void WorkbookStream::close()
{
    // Must not be called inside a sheet. An empty workbook gets one blank sheet, because a
    // workbook needs at least one.
    if (m_inSheet)
        throw std::logic_error("WorkbookStream::close");
    if (m_sheets.isEmpty()) { // a workbook has at least one sheet
        beginSheet(QStringLiteral("Feuil1"));
        endSheet();
    }
    const qsizetype n = m_sheets.size();
    // Styles are written after every sheet, so all looks are known.
    m_zip.addEntry(QStringLiteral("xl/styles.xml"), stylesXml());
    m_zip.addEntry(QStringLiteral("xl/workbook.xml"), workbookXml());

    QByteArray rels(kXmlHead);
    rels.append("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    // One worksheet relationship per sheet, targeting the sheetN.xml names from beginSheet.
    for (qsizetype i = 1; i <= n; ++i) {
        rels.append("<Relationship Id=\"rId");
        appendInt(rels, i);
        rels.append("\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet");
        appendInt(rels, i);
        rels.append(".xml\"/>");
    }
    rels.append("<Relationship Id=\"rId");
    // The styles relationship takes the next id, n + 1, after the sheets.
    appendInt(rels, n + 1);
    rels.append("\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                "</Relationships>");
    m_zip.addEntry(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);

    QByteArray types(kXmlHead);
    types.append("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                 "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                 "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                 "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>");
    // Each sheet part needs its own content-type override.
    for (qsizetype i = 1; i <= n; ++i) {
        types.append("<Override PartName=\"/xl/worksheets/sheet");
        appendInt(types, i);
        types.append(".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
    }
    types.append("</Types>");
    m_zip.addEntry(QStringLiteral("[Content_Types].xml"), types);

    m_zip.addEntry(QStringLiteral("_rels/.rels"),
                   QByteArray(kXmlHead)
                       + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                         "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
                         "</Relationships>");
    m_zip.addEntry(QStringLiteral("docProps/app.xml"),
                   QByteArray(kXmlHead)
                       + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
                         "<Application>Calvenor</Application></Properties>");
    // Both the creation and modification stamps use the current UTC time in ISO form.
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    m_zip.addEntry(QStringLiteral("docProps/core.xml"),
                   QByteArray(kXmlHead)
                       + "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                         "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                         "<dc:creator>Calvenor</dc:creator>"
                         "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:created>"
                         "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:modified>"
                         "</cp:coreProperties>");
    // Must come last: it writes the central directory covering every entry added above.
    m_zip.finish();
}

} // namespace calvenor::reports::xlsx
