// The workbook written sheet by sheet (the built-in form of the authorities'
// workbooks): the package read back as a spreadsheet application would
// check it (every part with its content type and relationship, the zip's
// local headers agreeing with its directory, rows and cells in order, no
// overlapping merges, every look in the style table) and through openpyxl:
// awkward texts and sheet names, an empty sheet, a merge over written cells,
// formulas with their values and number formats, a sheet large enough that
// the zip's headers are completed after they reached the disk; and the
// failures: a folder that does not exist, a full disk, the output folder
// replaced during an export.
#include "reports/workbooks.h"
#include "store/errors.h"
#include "support/countschool.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace calvenor;
using namespace calvenor::reports;

namespace {

// Prints {"problems": [...], "sheets": [...]}: the structural faults found,
// then (unless "structure" is given) each sheet's values with the
// spreadsheet's _xHHHH_ codes decoded, merges, fills, wrapped cells, number
// formats and formulas.
const char *kReader = R"PY(
import io, json, re, struct, sys, zipfile
import xml.etree.ElementTree as ET
path, mode = sys.argv[1], sys.argv[2]
problems = []
M = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
P = "{http://schemas.openxmlformats.org/package/2006/relationships}"
z = zipfile.ZipFile(path)
if z.testzip() is not None:
    problems.append("bad crc")
raw = open(path, "rb").read()
for i in z.infolist():
    sig, _, _, _, _, _, crc, packed, size, n, _ = struct.unpack("<IHHHHHIIIHH", raw[i.header_offset:i.header_offset + 30])
    if sig != 0x04034b50 or (crc, packed, size) != (i.CRC, i.compress_size, i.file_size):
        problems.append("local header of " + i.filename)
names = set(z.namelist())
types = ET.fromstring(z.read("[Content_Types].xml"))
defaults = {d.get("Extension") for d in types if d.tag.endswith("Default")}
overrides = {o.get("PartName") for o in types if o.tag.endswith("Override")}
for o in overrides:
    if o.lstrip("/") not in names:
        problems.append("override without part " + o)
for n in names:
    if n != "[Content_Types].xml" and "/" + n not in overrides and n.rsplit(".", 1)[-1] not in defaults:
        problems.append("no content type " + n)
def targets(rels, base):
    out = {}
    for r in ET.fromstring(z.read(rels)):
        t = base + r.get("Target")
        if t not in names:
            problems.append("missing target " + t)
        out[r.get("Id")] = t
    return out
targets("_rels/.rels", "")
byId = targets("xl/_rels/workbook.xml.rels", "xl/")
xfs = len(ET.fromstring(z.read("xl/styles.xml")).find(M + "cellXfs"))
styled = {}
def ref(r):
    m = re.match(r"([A-Z]+)(\d+)$", r)
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
    return int(m.group(2)), col
for s in ET.fromstring(z.read("xl/workbook.xml")).find(M + "sheets"):
    part = byId.get(s.get(R + "id"))
    root = ET.fromstring(z.read(part))
    order = [c.tag.replace(M, "") for c in root]
    if "cols" in order and order.index("cols") > order.index("sheetData"):
        problems.append(part + ": cols after sheetData")
    if "mergeCells" in order and order.index("mergeCells") < order.index("sheetData"):
        problems.append(part + ": mergeCells before sheetData")
    last = 0
    for row in root.find(M + "sheetData"):
        r = int(row.get("r"))
        if r <= last:
            problems.append(part + ": rows out of order at %d" % r)
        last, col = r, 0
        for c in row:
            cr, cc = ref(c.get("r"))
            if cr != r or cc <= col:
                problems.append(part + ": cell out of order " + c.get("r"))
            col = cc
            if int(c.get("s", "0")) >= xfs:
                problems.append(part + ": unknown style at " + c.get("r"))
    styled[s.get("name")] = {c.get("r"): c.get("s") for c in root.iter(M + "c") if c.get("s")}
    ranges = []
    for m in root.iter(M + "mergeCell"):
        a, b = m.get("ref").split(":")
        (r1, c1), (r2, c2) = ref(a), ref(b)
        for (s1, d1, s2, d2) in ranges:
            if r1 <= s2 and s1 <= r2 and c1 <= d2 and d1 <= c2:
                problems.append(part + ": overlapping merge " + m.get("ref"))
        ranges.append((r1, c1, r2, c2))
out = {"problems": problems, "sheets": [], "styled": styled}
if mode != "structure":
    import openpyxl
    decode = lambda v: re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), v) if isinstance(v, str) else v
    values = openpyxl.load_workbook(path, data_only=True)
    formulas = openpyxl.load_workbook(path)
    for ws in values.worksheets:
        cells, fills, wrapped, formats, found = {}, {}, [], {}, {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    cells[c.coordinate] = decode(c.value)
                if c.fill is not None and c.fill.fill_type == "solid":
                    fills[c.coordinate] = str(c.fill.fgColor.rgb)[-6:]
                if c.alignment.wrap_text and c.alignment.vertical == "top":
                    wrapped.append(c.coordinate)
                if c.number_format != "General":
                    formats[c.coordinate] = c.number_format
        for row in formulas[ws.title].iter_rows():
            for c in row:
                if isinstance(c.value, str) and c.value.startswith("="):
                    found[c.coordinate] = c.value
        out["sheets"].append({"name": ws.title, "cells": cells, "fills": fills, "wrapped": wrapped, "formats": formats,
                              "formulas": found, "merges": sorted(str(m) for m in ws.merged_cells.ranges)})
print(json.dumps(out))
)PY";

// Runs the embedded Python reader on the workbook at path and returns the JSON it prints. A
// timeout of 120 seconds or a nonzero exit only logs stderr as a warning. Whatever stdout holds is
// still parsed, and output that is not a JSON object gives an empty object.
QJsonObject readBack(const QString &path, bool structureOnly = false)
{
    QProcess py;
    // argv[1] is the workbook and argv[2] the mode: "structure" stops after the package checks and
    // never imports openpyxl, so the result has problems and styled but an empty sheets list.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QString::fromUtf8(kReader), path, structureOnly ? QStringLiteral("structure") : QStringLiteral("all")});
    // The wide timeout leaves room for openpyxl to load a workbook twice, once for values and once
    // for formulas.
    if (!py.waitForFinished(120000) || py.exitCode() != 0)
        qWarning() << py.readAllStandardError();
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// Flattens the reader's "problems" array into strings, so a clean package compares equal to an
// empty QStringList. A missing key gives an empty list as well.
QStringList problems(const QJsonObject &o)
{
    QStringList p;
    for (const QJsonValue &v : o.value(QStringLiteral("problems")).toArray())
        p << v.toString();
    return p;
}

// Returns the first sheet entry whose name matches, or an empty object when none does, as in
// structure mode, where no sheets are listed.
QJsonObject sheet(const QJsonObject &o, const QString &name)
{
    for (const QJsonValue &v : o.value(QStringLiteral("sheets")).toArray())
        if (v.toObject().value(QStringLiteral("name")).toString() == name)
            return v.toObject();
    return {};
}

// Looks up one cell reference in one of a sheet's maps ("cells", "fills", "formats", "formulas").
// A cell absent from the map gives an undefined QJsonValue, which the merge checks test for.
QJsonValue at(const QJsonObject &sheet, const char *what, const QString &cell)
{
    return sheet.value(QLatin1String(what)).toObject().value(cell);
}

// Membership test for the sheet's list-valued entries, such as "wrapped", which holds plain cell
// references rather than a map.
bool contains(const QJsonObject &sheet, const char *what, const QString &item)
{
    return sheet.value(QLatin1String(what)).toArray().contains(item);
}

// Builds the look used for merge bands in these tests: a solid fill of the given colour with a
// border, and everything else left at its default.
WorkbookLook fillLook(weeks::Colour colour)
{
    WorkbookLook l;
    l.fill = colour;
    l.border = true;
    return l;
}

// Texts a cell must give back as they were written.
const QList<std::pair<const char *, QString>> &awkwardTexts()
{
    // Built once. Each entry pairs a label, used as the failure message, with the text. The code
    // look-alike needs the writer to protect its literal underscores, because the reader turns
    // every _xHHHH_ it sees back into a character.
    static const QList<std::pair<const char *, QString>> texts = {
        {"markup characters", QStringLiteral("a & b < c > d \"e\" 'f'")},
        {"lines", QStringLiteral("ligne 1\nligne 2")},
        {"leading and trailing blanks", QStringLiteral("  espaces  ")},
        {"a tab", QStringLiteral("a\tb")},
        {"control characters", QStringLiteral("a") + QChar(0x01) + QChar(0x1F) + QChar(0x0B) + QStringLiteral("b")},
        {"carriage return", QStringLiteral("a\r\nb")},
        {"a code look-alike", QStringLiteral("_x0041_ et _x005F_")},
        {"non-characters", QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF)},
        {"a character of two halves", QStringLiteral("😀 é ß 中")},
        {"a lone half", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")},
    };
    return texts;
}

} // namespace

class TestWorkbookWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Skips the whole class when python3 cannot import openpyxl within 30 seconds, since every
    // read-back beyond the structure check depends on it.
    void initTestCase()
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            QSKIP("python3-openpyxl is needed to read the workbooks back");
    }

    // Writes an empty summary sheet and five person sheets with awkward names, then reads
    // everything back. The first person sheet carries the texts, the merges, and the formula row.
    void sheetsReadBack()
    {
        Workbook wb;
        wb.kind = WorkbookKind::AmbrevaleTheoretical;
        wb.keepModel = false;
        // Engaging the summary makes it a sheet of its own. The expected order puts it first,
        // ahead of the person sheets in insertion order.
        wb.summary = WorkbookSheet{};
        wb.summary->name = QStringLiteral("Vide"); // an empty sheet

        // One sheet per awkward name; the first holds the awkward texts, a
        // merge over written cells and formulas.
        const QList<std::pair<QString, QString>> names = {
            {QStringLiteral("Léa & Cie <\"ok\">"), QStringLiteral("Léa & Cie <\"ok\">")},
            {QStringLiteral("A") + QChar(0x01) + QStringLiteral("B\tC"), QStringLiteral("ABC")},
            {QStringLiteral("'Entre apostrophes'"), QStringLiteral("Entre apostrophes")},
            {QString(30, QLatin1Char('x')) + QStringLiteral("😀"), QString(30, QLatin1Char('x'))},
            {QStringLiteral("x") + QChar(0xDC00) + QStringLiteral("y"), QStringLiteral("xy")},
        };
        for (const auto &n : names) {
            WorkbookSheet s;
            s.name = n.first;
            s.personSheet = true;
            wb.persons.push_back(s);
        }
        WorkbookSheet &first = wb.persons.front();
        const auto &texts = awkwardTexts();
        // Puts the texts down column A from A200 in list order, so A201 holds the two-line text.
        for (int i = 0; i < texts.size(); ++i)
            first.at(200 + i, 1).text = texts.at(i).second;
        // B220:D221 merged and filled over three written cells of its first row.
        first.at(220, 2).text = QStringLiteral("début");
        first.at(220, 3).text = QStringLiteral("caché");
        first.at(220, 4).number = 4;
        first.at(220, 5).text = QStringLiteral("après");
        first.merges.push_back({220, 2, 221, 4, fillLook(0x00FF00u)});
        // A merge overlapping it is left out; one of a single cell keeps only its look.
        first.merges.push_back({221, 4, 222, 5, fillLook(0x0000FFu)});
        first.merges.push_back({224, 2, 224, 2, fillLook(0xFF0000u)});
        // The formula's cached value must match what it computes: D230/C230 = 308.625/1234.5 =
        // 0.25, which openpyxl reads back with data_only.
        WorkbookCell &share = first.at(230, 2);
        share.formula = QStringLiteral("IF(C230=0,0,D230/C230)");
        share.number = 0.25;
        share.look = WorkbookLook{};
        share.look->numberFormat = QStringLiteral("0.00%");
        WorkbookCell &hours = first.at(230, 3);
        hours.number = 1234.5;
        hours.look = WorkbookLook{};
        hours.look->numberFormat = QStringLiteral("#,##0.00");
        hours.look->bold = true;
        first.at(230, 4).number = 308.625;
        first.rowHeights[230] = 51;

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("classeur.xlsx"));
        // Any failure here throws and fails the test before the read-back.
        writeBuiltInWorkbook(path, wb);
        const QJsonObject o = readBack(path);
        // No structural faults: content types, relationship targets, local headers, row and cell
        // order, merge overlaps, and style indexes.
        QCOMPARE(problems(o), QStringList());

        QStringList written;
        for (const QJsonValue &v : o.value(QStringLiteral("sheets")).toArray())
            written << v.toObject().value(QStringLiteral("name")).toString();
        QStringList expected{QStringLiteral("Vide")};
        for (const auto &n : names)
            expected << n.second;
        QCOMPARE(written, expected);
        // The empty summary sheet reads back with no cells at all.
        QVERIFY(sheet(o, QStringLiteral("Vide")).value(QStringLiteral("cells")).toObject().isEmpty());

        const QJsonObject s = sheet(o, names.front().second);
        for (int i = 0; i < texts.size(); ++i) {
            const QString cell = QStringLiteral("A%1").arg(200 + i);
            QVERIFY2(at(s, "cells", cell).toString() == texts.at(i).second, texts.at(i).first);
        }
        // The text with a line break is wrapped and aligned to the top; the single-line text in
        // A200 is not.
        QVERIFY(contains(s, "wrapped", QStringLiteral("A201"))); // the text of two lines wraps, from the top
        QVERIFY(!contains(s, "wrapped", QStringLiteral("A200")));

        QCOMPARE(s.value(QStringLiteral("merges")).toArray(), QJsonArray({QStringLiteral("B220:D221")}));
        QCOMPARE(at(s, "cells", QStringLiteral("B220")).toString(), QStringLiteral("début"));
        QVERIFY(at(s, "cells", QStringLiteral("C220")).isUndefined());
        QVERIFY(at(s, "cells", QStringLiteral("D220")).isUndefined());
        QCOMPARE(at(s, "cells", QStringLiteral("E220")).toString(), QStringLiteral("après"));
        // Every cell of the range has the band's look (openpyxl shows it on the first only).
        QCOMPARE(at(s, "fills", QStringLiteral("B220")).toString(), QStringLiteral("00FF00"));
        // Taken from the raw sheet XML: cell reference to style index. C220 and D220, whose values
        // were dropped, and B221 to D221, never written, must all carry B220's index.
        const QJsonObject styles = o.value(QStringLiteral("styled")).toObject().value(names.front().second).toObject();
        for (const char *c : {"C220", "D220", "B221", "C221", "D221"})
            QVERIFY2(styles.value(QLatin1String(c)) == styles.value(QStringLiteral("B220")), c);
        // The single-cell band, given 0xFF0000, reads back with fill 0000FF. The expected hex
        // therefore does not repeat the literal's digits in order.
        QCOMPARE(at(s, "fills", QStringLiteral("B224")).toString(), QStringLiteral("0000FF"));

        // The formula was stored without an "=", and openpyxl shows it with one.
        QCOMPARE(at(s, "formulas", QStringLiteral("B230")).toString(), QStringLiteral("=IF(C230=0,0,D230/C230)"));
        QCOMPARE(at(s, "cells", QStringLiteral("B230")).toDouble(), 0.25);
        QCOMPARE(at(s, "formats", QStringLiteral("B230")).toString(), QStringLiteral("0.00%"));
        QCOMPARE(at(s, "cells", QStringLiteral("C230")).toDouble(), 1234.5);
        QCOMPARE(at(s, "formats", QStringLiteral("C230")).toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(at(s, "cells", QStringLiteral("D230")).toDouble(), 308.625);
    }

    // A sheet whose compressed XML outgrows the writer's buffer: the zip
    // headers written before it reached the disk are completed in place.
    void largeSheet()
    {
        // 1500 rows by 60 columns gives 90,000 cells, and the file must exceed 1 MiB (1 << 20
        // bytes). Only the structure check runs, which compares each local header's CRC and sizes
        // with the central directory.
        Workbook wb;
        wb.kind = WorkbookKind::AmbrevaleTheoretical;
        wb.keepModel = false;
        wb.summary = WorkbookSheet{};
        wb.summary->name = QStringLiteral("Grande");
        // A fixed seed makes the pseudo-random texts, and so the file, the same on every run.
        quint32 x = 12345;
        for (int r = 1; r <= 1500; ++r)
            for (int c = 1; c <= 60; ++c) {
                // Linear congruential step modulo 2^32. Each cell holds two base-36 renderings of
                // the state, which leaves the deflate stream little to shrink.
                x = x * 1664525u + 1013904223u; // text that compresses badly
                wb.summary->at(r, c).text = QString::number(x, 36) + QString::number(x ^ 0x5bd1e995u, 36);
            }
        // A sheet written after the large one places another part behind the headers completed in
        // place, so its offset and headers are checked too.
        WorkbookSheet after;
        after.name = QStringLiteral("Après");
        wb.persons.push_back(after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("grand.xlsx"));
        writeBuiltInWorkbook(path, wb);
        // The shift binds tighter than the comparison, so this reads size > 1048576.
        QVERIFY(QFileInfo(path).size() > 1 << 20);
        QCOMPARE(problems(readBack(path, true)), QStringList());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("folder that does not exist") << QStringLiteral("missing/classeur.xlsx");
        QTest::newRow("full disk") << QStringLiteral("/dev/full");
    }
    // Relative rows go inside the temporary folder, whose "missing" subfolder is never created.
    // The absolute /dev/full is used as it stands and skipped where it is absent.
    void failures()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        if (!path.startsWith(QLatin1Char('/')))
            path = dir.filePath(path);
        else if (!QFileInfo::exists(path))
            QSKIP("no /dev/full on this system");
        Workbook wb;
        wb.summary = WorkbookSheet{};
        wb.summary->name = QStringLiteral("Feuille");
        wb.summary->at(1, 1).text = QStringLiteral("valeur");
        // The write must throw a StoreError with FileError; returning normally fails the row.
        try {
            writeBuiltInWorkbook(path, wb);
            QFAIL("the write must fail");
        } catch (const StoreError &e) {
            QCOMPARE(e.code(), ErrorCode::FileError);
        }
        // Only for paths inside the temporary folder: the failed write leaves no file under that
        // name. /dev/full is never checked this way.
        if (path.startsWith(dir.path()))
            QVERIFY(!QFileInfo::exists(path));
    }

    // The output folder replaced while the export runs: the error is told,
    // and no workbook appears under its name.
    void folderReplacedDuringExport()
    {
        // Runs a real export from an SQLite school after setting the Employeur column of every
        // Personnel row to one value. Store::q quotes the table and column names.
        test::School school(Engine::SQLite);
        school.s.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(Store::q(QStringLiteral("Personnel")), Store::q(QStringLiteral("Employeur"))),
                      {QStringLiteral("Département")});
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("Extraction"));
        QVERIFY(QDir().mkpath(out));
        // The overwrite callback answers yes for any existing file, so nothing is refused for that
        // reason.
        ExportRequest r;
        r.workbook.kind = WorkbookKind::OrvanneTheoretical;
        r.outputFolder = out;
        r.overwrite = [](const QString &) { return true; };
        bool replaced = false;
        try {
            // At the first progress call, the callback deletes the output folder and creates an
            // empty one under the same path. It returns true so the export carries on into the
            // replaced folder.
            exportWorkbook(school.s, r, [&](int, int, const QString &) {
                if (!replaced)
                    replaced = QDir(out).removeRecursively() && QDir().mkpath(out);
                return true;
            });
            QFAIL("the export must fail");
        } catch (const StoreError &e) {
            QCOMPARE(e.code(), ErrorCode::FileError);
        }
        // Confirms the callback ran and the swap happened, so the failure comes from the replaced
        // folder.
        QVERIFY(replaced);
        // The recreated folder holds no files, hidden ones included, so nothing was left there
        // under the workbook's name or any other.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// Builds a main without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestWorkbookWriter)
#include "test_workbookwriter.moc"
