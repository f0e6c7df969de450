// The local authorities' workbooks, read back with openpyxl: the summary
// sheet's shares, totals and full-time equivalent; a template person's and a
// fixed-hours person's sheet (identity cells, bands, day / week / year
// totals, the permanence line and the balance block, which moves with the
// number of permanence days); the realised month and its "nothing to export"
// case; the Ambrevale differences; safe file and sheet names; the template
// rule (a supplied .xlsx filled, its labels and other sheets kept; an .xls
// refused); progress that cancels before anything is written; and the
// command line's exits.
#include "reports/workbooks.h"
#include "office/xmltree.h"
#include "office/zippackage.h"
#include "shell/refusal.h"
#include "support/countschool.h"
#include "tracking/actualhours.h"
#include "weeks/gridexport.h"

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
using calvenor::test::School;

namespace {

// Quotes a table or column name through Store::q, so the raw UPDATE statements below can name
// columns with spaces and accents, such as "Code personnel" or "Quotité".
QString q(const QString &name)
{
    return Store::q(name);
}

// Every request gets this fixed "today", so the signature cell always reads "Le 01/12/2025"
// whenever the test runs. It is also the December month that the realised export finds empty.
const QDate kToday(2025, 12, 1);

// Every sheet of the workbook as JSON: its cells' values (cached values of
// formulas), merged ranges, fills of the cells that have one, bold cells.
QJsonObject readBack(const QString &path)
{
    // The workbook is loaded twice: once with data_only=True, which gives each formula's cached
    // value, and once as written, which gives the formula text itself. A solid fill is kept as the
    // last six hex digits of its colour. Column A's width is included so the template test can
    // check that a wide column survives the fill.
    static const char *script = R"PY(
import json, sys, openpyxl
out = {"sheets": [], "formulas": {}}
wb = openpyxl.load_workbook(sys.argv[1], data_only=True)
wf = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    cells, fills, bold = {}, {}, []
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                cells[c.coordinate] = c.value if isinstance(c.value, (int, float, str)) else str(c.value)
            f = c.fill
            if f is not None and f.fill_type == "solid":
                fills[c.coordinate] = str(f.fgColor.rgb)[-6:]
            if c.font is not None and c.font.b:
                bold.append(c.coordinate)
    formulas = {}
    for row in wf[ws.title].iter_rows():
        for c in row:
            if isinstance(c.value, str) and c.value.startswith("="):
                formulas[c.coordinate] = c.value
    out["sheets"].append({"name": ws.title, "cells": cells, "fills": fills, "bold": bold,
                          "merges": sorted(str(m) for m in ws.merged_cells.ranges), "formulas": formulas,
                          "widthA": ws.column_dimensions["A"].width})
print(json.dumps(out))
)PY";
    // Waits up to two minutes. If the script fails, its stderr is only logged. The parse of
    // whatever reached stdout then gives an empty object, so book() returns no sheets and later
    // checks fail on empty values instead of crashing.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!py.waitForFinished(120000) || py.exitCode() != 0)
        qWarning() << py.readAllStandardError();
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

bool haveOpenpyxl()
{
    // Used only to decide whether the whole test case is skipped. It needs a normal exit with code
    // 0 from a bare import within thirty seconds.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Wraps one sheet's JSON as produced by readBack. Every accessor falls back to an empty string, 0
// or false for a cell the sheet lacks, so an unwritten cell reads as "" and never throws.
struct Sheet {
    QJsonObject o;
    QString name() const { return o.value(QStringLiteral("name")).toString(); }
    QJsonValue value(const QString &cell) const { return o.value(QStringLiteral("cells")).toObject().value(cell); }
    QString text(const QString &cell) const
    {
        const QJsonValue v = value(cell);
        // JSON numbers arrive as doubles, and QString::number drops a zero fraction. So a stored 1
        // compares as "1" and 0.8 as "0.8". Times such as "9:30" are text cells and come back
        // unchanged.
        return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
    }
    // Text cells and missing cells both give 0 here, so callers summing hours across columns are
    // unaffected by a blank pair.
    double number(const QString &cell) const { return value(cell).toDouble(); }
    QString fill(const QString &cell) const { return o.value(QStringLiteral("fills")).toObject().value(cell).toString(); }
    QString formula(const QString &cell) const { return o.value(QStringLiteral("formulas")).toObject().value(cell).toString(); }
    // Matches the exact range string as openpyxl prints it, for example "M8:AB8"; a larger range
    // containing it does not count.
    bool merged(const QString &range) const { return o.value(QStringLiteral("merges")).toArray().contains(range); }
    bool bold(const QString &cell) const { return o.value(QStringLiteral("bold")).toArray().contains(cell); }
};

struct Book {
    QList<Sheet> sheets;
    QStringList names() const
    {
        QStringList n;
        for (const Sheet &s : sheets)
            n << s.name();
        return n;
    }
    // Returns the first sheet with that exact title. An absent title gives a default Sheet with an
    // empty object, whose lookups all read as empty.
    Sheet sheet(const QString &name) const
    {
        for (const Sheet &s : sheets)
            if (s.name() == name)
                return s;
        return {};
    }
};

// Runs the Python read-back once per call and keeps the sheets in workbook order, which is what
// names() compares against.
Book book(const QString &path)
{
    Book b;
    for (const QJsonValue &v : readBack(path).value(QStringLiteral("sheets")).toArray())
        b.sheets.append(Sheet{v.toObject()});
    return b;
}

// The test school with MARTIN and DURAND employed by the authority, the
// school's identity filled in.
struct AuthoritySchool : School {
    // Gives both fixture employees the same employer, function and 0.8 share, then fills the
    // establishment's label and address. The sheet identity cells and the file name are built from
    // these values.
    explicit AuthoritySchool(Engine e) : School(e)
    {
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE %5 IN (?, ?)")
                   .arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Employeur")), q(QStringLiteral("Fonction")),
                        q(QStringLiteral("Quotité")), q(QStringLiteral("Code personnel"))),
               {QStringLiteral("Département"), QStringLiteral("Agent d'entretien"), 0.8, martin, durand});
        // This statement has no WHERE clause, so it rewrites every row of the establishment table.
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?")
                   .arg(q(QStringLiteral("Etablissement")), q(QStringLiteral("Libelle")), q(QStringLiteral("Adresse")),
                        q(QStringLiteral("Code postal")), q(QStringLiteral("Ville"))),
               {QStringLiteral("Collège Jean Moulin"), QStringLiteral("1 rue de l'École"), QStringLiteral("61000"),
                QStringLiteral("Alençon")});
    }
};

// Builds the request the tests share. The fixed today keeps date cells stable, and month stays
// invalid unless a realised kind needs one.
ExportResult run(Store &s, WorkbookKind kind, const QString &folder, const QString &templates = {}, const QDate &month = {},
                 const WorkbookProgress &progress = {})
{
    ExportRequest r;
    r.workbook.kind = kind;
    r.workbook.month = month;
    r.workbook.today = kToday;
    r.outputFolder = folder;
    r.templateFolder = templates;
    // Always answers yes, so repeated runs into the same folder replace the earlier copy.
    // namesAndCancel builds its own request to check the refusing answer.
    r.overwrite = [](const QString &) { return true; };
    return exportWorkbook(s, r, progress);
}


// A template as an authority would supply it: the model sheet with its own
// labels (one on a row below the permanence line, which must move with it),
// a bordered, coloured label cell and a wide column A; a second sheet of
// instructions that must survive.
void writeTemplate(const QString &path)
{
    // 125 rows by 62 columns. at() takes a zero-based row then column, as the label at (99, 0)
    // landing in A100 shows. Sixty-two columns reach BJ, the last column the Ambrevale sheets use.
    GridSheet model(125, 62);
    model.name = QStringLiteral("Modèle agent");
    // Borders are cleared everywhere, so the one bordered label cell stands out as template
    // styling that the fill must keep.
    for (SheetCell &c : model.cells)
        c.border = false;
    model.at(0, 0).text = QStringLiteral("CONSEIL GÉNÉRAL - FICHE HORAIRE");
    model.at(1, 0).text = QStringLiteral("NOM DE L'AGENT");
    model.at(1, 0).background = 0x00FFFFu;
    model.at(1, 0).border = true;
    // This label sits below the permanence line. The template test checks it stays on row 100 for
    // one permanence day and rises to row 98 for none.
    model.at(99, 0).text = QStringLiteral("TOTAL DES HEURES DE L'ANNÉE"); // row 100
    // Narrow columns everywhere except a 40-wide column A; the filled sheet must still report a
    // width above 30.
    model.columnWidths = QVector<double>(62, 3.0);
    model.columnWidths[0] = 40;
    GridSheet notes(2, 1);
    notes.name = QStringLiteral("Consignes");
    notes.at(0, 0).text = QStringLiteral("Renvoyer avant le 30 septembre.");
    // The model sheet comes first and the instructions sheet second. The exported workbooks are
    // expected to keep "Consignes" last, after the added sheets.
    writeXlsx(path, {model, notes});
}

// code stays -1 only until cli() assigns it. err is kept so refusals can be checked for a message
// on stderr.
struct CliRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

CliRun cli(const QStringList &args)
{
    QProcess p;
    // The executable path comes from the CALVENOR_CLI environment variable. Arguments are passed
    // as a list, so folder paths with spaces need no quoting.
    p.start(qEnvironmentVariable("CALVENOR_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

class TestWorkbooks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Every check reads a workbook back through openpyxl, so without it the whole class is
        // skipped rather than failed.
        if (!haveOpenpyxl())
            QSKIP("python3-openpyxl is needed to read the workbooks back");
    }

    // ------------------------------------------------------------ plain rules

    void bandColumns_data()
    {
        // Each quarter hour is one column, with 06:00 starting column 5 (E). Worked example: 08:00
        // is 8 quarters after 06:00, so 5 + 8 = 13 (M). The 12:00 end is 24 quarters in, so the
        // last column is 5 + 24 - 1 = 28 (AB). The grid ends at 20:00, column 60 (BH).
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("08:00-12:00 is M..AB") << "08:00" << "12:00" << 13 << 28;
        QTest::newRow("06:00 is E") << "06:00" << "06:15" << 5 << 5;
        QTest::newRow("07:15 is J") << "07:15" << "08:00" << 10 << 12;
        QTest::newRow("before 06:00 clamped to E") << "05:00" << "07:00" << 5 << 8;
        QTest::newRow("past 20:00 clamped to BH") << "19:00" << "22:00" << 57 << 60;
        QTest::newRow("over midnight runs to BH") << "18:00" << "02:00" << 53 << 60;
        QTest::newRow("wholly before the grid: nothing") << "03:00" << "05:00" << 0 << 0;
        QTest::newRow("wholly after the grid: nothing") << "21:00" << "23:00" << 0 << 0;
        QTest::newRow("empty period: nothing") << "10:00" << "10:00" << 0 << 0;
    }
    void bandColumns()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, first);
        QFETCH(int, last);
        // test::t turns "HH:MM" into a time. bandColumns returns an optional pair of first and
        // last column, with no value when nothing of the period falls inside the grid.
        const auto cols = reports::bandColumns(test::t(start.toLatin1().constData()), test::t(end.toLatin1().constData()));
        // The data rows use first = 0 to mean "no columns", so the optional must be empty exactly
        // in those rows.
        QCOMPARE(cols.has_value(), first != 0);
        if (cols) {
            QCOMPARE(cols->first, first);
            QCOMPARE(cols->second, last);
        }
    }

    void safeNames()
    {
        // The expected name shows that each separator, reserved character and tab becomes an
        // underscore, and so do the leading dots.
        QCOMPARE(safeFileName(QStringLiteral("../a/b\\c:d*e?f\"g<h>i|j\tk")), QStringLiteral("___a_b_c_d_e_f_g_h_i_j_k"));
        // The realised copy name ends with the month without a leading zero, then the year: March
        // 2026 gives "_3_2026".
        QCOMPARE(copyFileName(WorkbookKind::OrvanneRealised, QStringLiteral("Alençon"), QStringLiteral("Collège"), QDate(2026, 3, 1)),
                 QStringLiteral("Alençon_Collège_3_2026.xlsx"));
        // uniqueSheetName records each result in used. Seeding used with the summary's own title
        // forces a person with that name to "(2)".
        QStringList used{summarySheetName()};
        QCOMPARE(uniqueSheetName(QStringLiteral("Recapitulatif global"), used), QStringLiteral("Recapitulatif global (2)"));
        // Brackets, colon, slashes, star and question mark are dropped. The next call shows that
        // the duplicate check ignores case, so "léa m abc" still clashes with "Léa M abc".
        QCOMPARE(uniqueSheetName(QStringLiteral("Léa [M]: a/b\\c*?"), used), QStringLiteral("Léa M abc"));
        QCOMPARE(uniqueSheetName(QStringLiteral("léa m abc"), used), QStringLiteral("léa m abc (2)"));
        const QString longName = QStringLiteral("Marie-Charlotte DE LA ROCHEFOUCAULD-MONTMORENCY");
        const QString first = uniqueSheetName(longName, used);
        const QString second = uniqueSheetName(longName, used);
        // Both results stop at 31 characters, the spreadsheet limit for a sheet title. The second
        // one is shortened further to make room for its " (2)" suffix.
        QCOMPARE(first.size(), 31);
        QCOMPARE(second.size(), 31);
        QVERIFY(second.endsWith(QStringLiteral(" (2)")));
    }

    // ------------------------------------------------------------ Orvanne, theoretical

    void orvanneTheoretical_data() { test::addEngineRows(); }
    void orvanneTheoretical()
    {
        QFETCH(int, engine);
        AuthoritySchool school(test::fetchEngine(engine));
        QTemporaryDir dir;
        // Runs the theoretical export on each database engine listed in the data rows, into a
        // fresh temporary folder.
        const ExportResult r = run(school.s, WorkbookKind::OrvanneTheoretical, dir.path());
        QCOMPARE(r.status, ExportResult::Written);
        QCOMPARE(QFileInfo(r.file).fileName(), QStringLiteral("Alençon_Collège Jean Moulin.xlsx"));
        // Four sheets: the summary, the model and the two employees.
        QCOMPARE(r.sheets, 4);
        const Book b = book(r.file);
        // Summary, the model kept, then the employees by name (ANCIEN is not one).
        QCOMPARE(b.names(), QStringList({QStringLiteral("Recapitulatif global"), QStringLiteral("Modèle"), QStringLiteral("Paul DURAND"),
                                         QStringLiteral("Léa MARTIN")}));

        // --- the summary sheet
        const Sheet sum = b.sheet(QStringLiteral("Recapitulatif global"));
        QCOMPARE(sum.text(QStringLiteral("A2")), QStringLiteral("Nom"));
        QVERIFY(sum.merged(QStringLiteral("A2:B2")));
        QCOMPARE(sum.fill(QStringLiteral("A2")), QStringLiteral("000000"));
        // Columns: name, then each line of the count in pairs (hours, share), then "Total".
        QStringList headers;
        // Headers sit on row 2 from column C, one every second column, since each count line takes
        // an hours column and a share column. The loop stops at the first empty header, leaving
        // column two past "Total", so column - 2 is the Total column.
        int column = 3;
        while (!sum.text(columnLetters(column) + QStringLiteral("2")).isEmpty()) {
            headers << sum.text(columnLetters(column) + QStringLiteral("2"));
            column += 2;
        }
        QCOMPARE(headers.last(), QStringLiteral("Total"));
        QVERIFY(headers.contains(QStringLiteral("Entretien")));
        QVERIFY(headers.contains(QStringLiteral("Permanence"))); // the type "Surveillance" under "Permanence"
        QVERIFY(headers.contains(QStringLiteral("Ajustement particulier")));
        QVERIFY(headers.contains(QStringLiteral("Jour ferie")));
        QVERIFY(!headers.contains(QStringLiteral("Surveillance")));
        const QString totalCol = columnLetters(column - 2);
        QVERIFY(sum.bold(totalCol + QStringLiteral("2")));
        // DURAND then MARTIN; white then grey rows; every share row adds up to 100 %.
        QVERIFY(sum.text(QStringLiteral("A3")).startsWith(QStringLiteral("DURAND Paul\nDu 13/10/2025 au 07/11/2025\nHeure dûes :1607")));
        QVERIFY(sum.text(QStringLiteral("A4")).startsWith(QStringLiteral("MARTIN Léa")));
        QCOMPARE(sum.fill(QStringLiteral("C3")), QStringLiteral("FFFFFF"));
        QCOMPARE(sum.fill(QStringLiteral("C4")), QStringLiteral("C0C0C0"));
        // Header i in the list has its hours in column 3 + 2i and its share in column 4 + 2i.
        const int adjustment = 3 + 2 * int(headers.indexOf(QStringLiteral("Ajustement particulier")));
        QCOMPARE(sum.number(columnLetters(adjustment) + QStringLiteral("4")), 12.5);
        double martinTotal = 0;
        // Row 5 is the Total row, so the check that shares add up to one covers it as well as both
        // employees.
        for (int row : {3, 4, 5}) {
            double shares = 0, hours = 0;
            // Stops before the last header so the Total column is not added to itself.
            for (int i = 0; i < headers.size() - 1; ++i) {
                hours += sum.number(columnLetters(3 + 2 * i) + QString::number(row));
                shares += sum.number(columnLetters(4 + 2 * i) + QString::number(row));
            }
            QVERIFY2(qAbs(shares - 1.0) < 1e-9, qPrintable(QString::number(shares)));
            QVERIFY(qAbs(hours - sum.number(totalCol + QString::number(row))) < 0.01);
            if (row == 4)
                martinTotal = hours;
        }
        // MARTIN: 23 days of 8 hours, the permanence day, 11/11 and the adjustment.
        QCOMPARE(martinTotal, 23 * 8 + 7 + 7 + 12.5);
        QCOMPARE(sum.text(QStringLiteral("A5")), QStringLiteral("Total"));
        QCOMPARE(sum.number(totalCol + QStringLiteral("5")), martinTotal + 40);
        // Hours cells are plain values, while shares and totals are formulas whose cached values
        // the checks above read.
        QCOMPARE(sum.formula(QStringLiteral("C3")).isEmpty(), true);
        // The IF turns a zero total into a zero share instead of a division error.
        QCOMPARE(sum.formula(QStringLiteral("D3")), QStringLiteral("=IF(%1=0,0,C3/%1)").arg(totalCol + QStringLiteral("3")));
        QCOMPARE(sum.formula(totalCol + QStringLiteral("5")), QStringLiteral("=SUM(%1:%2)").arg(totalCol + QStringLiteral("3"), totalCol + QStringLiteral("4")));
        QCOMPARE(sum.text(QStringLiteral("A6")), QStringLiteral("Equivalent Temps plein"));
        // Full-time equivalent is the grand total over 1546 hours: 250.5 / 1546 ≈ 0.162.
        QVERIFY(qAbs(sum.number(totalCol + QStringLiteral("6")) - (martinTotal + 40) / 1546.0) < 1e-9);
        QCOMPARE(sum.fill(QStringLiteral("C6")), sum.fill(QStringLiteral("C5")));

        // --- MARTIN: three templates at most, one used
        const Sheet m = b.sheet(QStringLiteral("Léa MARTIN"));
        // Identity cells: surname in B2, first name in I2, grade in B3, function in B4, share in
        // I4, establishment from AW2 down, school year in AG2.
        QCOMPARE(m.text(QStringLiteral("B2")), QStringLiteral("MARTIN"));
        QCOMPARE(m.text(QStringLiteral("I2")), QStringLiteral("Léa"));
        QCOMPARE(m.text(QStringLiteral("B3")), QStringLiteral(" ")); // no grade
        QCOMPARE(m.text(QStringLiteral("B4")), QStringLiteral("Agent d'entretien"));
        QCOMPARE(m.number(QStringLiteral("I4")), 0.8);
        QCOMPARE(m.text(QStringLiteral("AW2")), QStringLiteral("Collège Jean Moulin"));
        QCOMPARE(m.text(QStringLiteral("AW3")), QStringLiteral("1 rue de l'École"));
        QCOMPARE(m.text(QStringLiteral("AW4")), QStringLiteral("61000 Alençon"));
        QCOMPARE(m.text(QStringLiteral("AG2")), QStringLiteral("2025/2026"));
        // Monday on row 8: 08:00-12:00 Entretien (green), 13:00-16:00 Restauration (red).
        QVERIFY(m.merged(QStringLiteral("M8:AB8")));
        QCOMPARE(m.text(QStringLiteral("M8")), QStringLiteral("Entretien"));
        QCOMPARE(m.fill(QStringLiteral("M8")), QStringLiteral("00FF00"));
        QVERIFY(m.merged(QStringLiteral("AG8:AR8")));
        QCOMPARE(m.fill(QStringLiteral("AG8")), QStringLiteral("FF0000"));
        // The pause (not working time) is drawn but not counted.
        QVERIFY(m.merged(QStringLiteral("AW8:AX8")));
        QCOMPARE(m.text(QStringLiteral("BI8")), QStringLiteral("9:30"));
        QCOMPARE(m.text(QStringLiteral("BI16")), QStringLiteral("9:30"));  // Friday
        QCOMPARE(m.text(QStringLiteral("BI18")), QStringLiteral("0:00"));  // Saturday
        QCOMPARE(m.text(QStringLiteral("BI21")), QStringLiteral("47:30")); // the week
        // The year: 24 days (the RTT day not, the absence, the training and 11/11 yes).
        QCOMPARE(m.text(QStringLiteral("BI23")), QStringLiteral("228:00"));
        QVERIFY(m.text(QStringLiteral("BI48")).isEmpty()); // no second template
        // The permanence line on row 83, and the block below it in place (r = 85).
        QCOMPARE(m.text(QStringLiteral("A83")), QStringLiteral("22/10/2025"));
        QVERIFY(m.merged(QStringLiteral("M83:AB83")));
        QVERIFY(m.merged(QStringLiteral("AG83:AR83")));
        QCOMPARE(m.text(QStringLiteral("M83")), QStringLiteral("Surveillance"));
        QCOMPARE(m.text(QStringLiteral("BI83")), QStringLiteral("7:00"));
        // The offsets chain together: AB101 = 228:00 + 7:00 = 235:00, AB107 = 235:00 + 12:30 =
        // 247:30, and AB111 = 1607:00 owed - 247:30 = 1359:30.
        const QMap<QString, QString> recap = {
            {QStringLiteral("BI86"), QStringLiteral("1")},         {QStringLiteral("BI87"), QStringLiteral("7:00")},
            {QStringLiteral("AB93"), QStringLiteral("228:00")},    {QStringLiteral("AB95"), QStringLiteral("0:00")},
            {QStringLiteral("AB99"), QStringLiteral("7:00")},      {QStringLiteral("AB101"), QStringLiteral("235:00")},
            {QStringLiteral("AB103"), QStringLiteral("0:00")},     {QStringLiteral("A105"), QStringLiteral("Réunions")},
            {QStringLiteral("AB105"), QStringLiteral("12:30")},    {QStringLiteral("AB107"), QStringLiteral("247:30")},
            {QStringLiteral("AB109"), QStringLiteral("1607:00")},  {QStringLiteral("AB111"), QStringLiteral("1359:30")},
            {QStringLiteral("AP94"), QStringLiteral("Entretien")}, {QStringLiteral("AZ94"), QStringLiteral("96:00")},
            {QStringLiteral("AP95"), QStringLiteral("Restauration")}, {QStringLiteral("AZ95"), QStringLiteral("108:00")},
            {QStringLiteral("AP96"), QStringLiteral("Permanence")}, {QStringLiteral("AZ96"), QStringLiteral("7:00")},
            {QStringLiteral("AP97"), QStringLiteral("Total")},     {QStringLiteral("AZ97"), QStringLiteral("211:00")},
            {QStringLiteral("D122"), QStringLiteral("Le 01/12/2025")}};
        // The failure message names the cell and what it actually holds, so one run shows which
        // offset is wrong.
        for (auto it = recap.cbegin(); it != recap.cend(); ++it)
            QVERIFY2(m.text(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(": ") + m.text(it.key())));

        // --- DURAND: fixed hours, no permanence day (the empty line removed:
        // the block moves two rows up).
        const Sheet d = b.sheet(QStringLiteral("Paul DURAND"));
        // Q8 is 3 hours after 06:00: 12 quarters, so column 5 + 12 = 17. AK8:AN8 covers 14:00 to
        // 15:00: columns 37 to 40.
        QVERIFY(d.merged(QStringLiteral("Q8:AB8")));   // 09:00-12:00
        QVERIFY(d.merged(QStringLiteral("AK8:AN8")));  // 14:00-15:00
        QCOMPARE(d.text(QStringLiteral("BI21")), QStringLiteral("20:00"));
        QCOMPARE(d.text(QStringLiteral("BI23")), QStringLiteral("40:00")); // ten school days
        QVERIFY(d.text(QStringLiteral("A83")).isEmpty() || d.text(QStringLiteral("A83")) != QStringLiteral("22/10/2025"));
        // With r = 83, BI84 holds a permanence day count of 0. AB91, AB105 and AB107 are r + 8, r
        // + 22 and r + 24, and AB109 holds the balance 1607:00 - 40:00 = 1567:00.
        QCOMPARE(d.text(QStringLiteral("BI84")), QStringLiteral("0"));
        QCOMPARE(d.text(QStringLiteral("AB91")), QStringLiteral("40:00"));
        QCOMPARE(d.text(QStringLiteral("AB105")), QStringLiteral("40:00"));
        QCOMPARE(d.text(QStringLiteral("AB107")), QStringLiteral("1607:00"));
        QCOMPARE(d.text(QStringLiteral("AB109")), QStringLiteral("1567:00"));
        // The date line also moves up two rows, from D122 to D120.
        QCOMPARE(d.text(QStringLiteral("D120")), QStringLiteral("Le 01/12/2025"));
        QCOMPARE(d.text(QStringLiteral("AP92")), QStringLiteral("Entretien"));
        QCOMPARE(d.text(QStringLiteral("AZ92")), QStringLiteral("30:00"));
    }

    void moreThanThreeTemplates()
    {
        AuthoritySchool school(Engine::SQLite);
        Store &s = school.s;
        // Three more templates on three more weeks.
        for (int k = 0; k < 3; ++k) {
            // Inserts a new week template and returns its code. The annual schedule row then
            // assigns it to one Monday.
            const qint64 code = s.insert(QStringLiteral("Modele_semaine"), {QStringLiteral("Nom Semaine")},
                                         {QStringLiteral("Autre %1").arg(k)}, QStringLiteral("Code semaine"));
            // The three extra weeks start on 17/11, 24/11 and 01/12, taking this employee past
            // three distinct templates.
            s.insertRow(QStringLiteral("Horaire annuel"),
                        {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                        {school.martin, QDate(2025, 11, 17).addDays(7 * k), code});
        }
        QTemporaryDir dir;
        const ExportResult r = run(s, WorkbookKind::OrvanneTheoretical, dir.path());
        // Exactly one notice, naming the employee, and the export still writes the file.
        QCOMPARE(r.notices.size(), 1);
        QVERIFY(r.notices.first().startsWith(QStringLiteral("Il y plus de 3 modèles de semaine utilisés pour Léa MARTIN\n")));
        const Sheet m = book(r.file).sheet(QStringLiteral("Léa MARTIN"));
        // With too many templates the week block is left out entirely: BI8 stays empty and the
        // year total in AB93 stays 0:00.
        QVERIFY(m.text(QStringLiteral("BI8")).isEmpty()); // no week block
        QCOMPARE(m.text(QStringLiteral("B2")), QStringLiteral("MARTIN")); // identity and permanence kept
        QCOMPARE(m.text(QStringLiteral("A83")), QStringLiteral("22/10/2025"));
        QCOMPARE(m.text(QStringLiteral("AB93")), QStringLiteral("0:00"));
        // The step's totals stay at zero (the adjustment too): owed less the permanence hours.
        QCOMPARE(m.text(QStringLiteral("AB111")), QStringLiteral("1600:00"));
    }

    // ------------------------------------------------------------ Orvanne, realised

    void orvanneRealised()
    {
        AuthoritySchool school(Engine::SQLite);
        Store &s = school.s;
        // Creates realised week records from the plan: two weeks for both employees, a third for
        // one only.
        tracking::generateWeekRecords(s, QDate(2025, 10, 13), QSet<qint64>{school.martin, school.durand});
        tracking::generateWeekRecords(s, QDate(2025, 11, 3), QSet<qint64>{school.martin});
        // MARTIN worked two hours more on Tuesday 14/10; the other weeks are as planned.
        school.worked(school.martin, QDate(2025, 10, 14), "17:30", "19:30", 2.0f, 1.0f, true);
        const auto record = tracking::findWeekRecord(s, school.martin, QDate(2025, 10, 13));
        // Recomputes the week's total from its periods and stores it, so this record's total
        // carries the two added hours.
        tracking::storeRecordTotal(s, record->key, tracking::recordTotal(s, record->key));
        QTemporaryDir dir;
        // Nothing differs in December: nothing written.
        const ExportResult none = run(s, WorkbookKind::OrvanneRealised, dir.path(), {}, QDate(2025, 12, 1));
        QCOMPARE(none.status, ExportResult::NothingToExport);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
        QCOMPARE(nothingToExportText(), QStringLiteral("Aucun emploi du temps à extraire pour cette période."));

        // Any day of the month selects it: 20/10 gives October, and the file name gets "_10_2025".
        const ExportResult r = run(s, WorkbookKind::OrvanneRealised, dir.path(), {}, QDate(2025, 10, 20));
        QCOMPARE(r.status, ExportResult::Written);
        QCOMPARE(QFileInfo(r.file).fileName(), QStringLiteral("Alençon_Collège Jean Moulin_10_2025.xlsx"));
        const Book b = book(r.file);
        // The realised workbook has no summary sheet, and only the employee with a differing week
        // gets one.
        QCOMPARE(b.names(), QStringList({QStringLiteral("Modèle"), QStringLiteral("Léa MARTIN")}));
        const Sheet m = b.sheet(QStringLiteral("Léa MARTIN"));
        QCOMPARE(m.text(QStringLiteral("B2")), QStringLiteral("MARTIN"));
        QCOMPARE(m.text(QStringLiteral("E5")), QStringLiteral("Semaine du 13/10/2025 au 19/10/2025"));
        // The realised sheet puts each day one row lower: Monday on row 9 = r + 4 with r = 5.
        // AY11:BF11 is 17:30 to 19:30, columns 51 to 58.
        QVERIFY(m.merged(QStringLiteral("M9:AB9")));   // Monday, r + 4
        QVERIFY(m.merged(QStringLiteral("AY11:BF11"))); // Tuesday's extra hours 17:30-19:30
        QCOMPARE(m.text(QStringLiteral("BI9")), QStringLiteral("9:30"));
        QCOMPARE(m.text(QStringLiteral("BI11")), QStringLiteral("11:30"));
        // The worked week totals 49:30, the planned 47:30 plus the two extra hours. BI24 keeps the
        // planned 47:30 for comparison.
        QCOMPARE(m.text(QStringLiteral("BI22")), QStringLiteral("49:30"));
        QCOMPARE(m.text(QStringLiteral("BI24")), QStringLiteral("47:30"));
        QVERIFY(m.text(QStringLiteral("E31")).isEmpty()); // one week only
        QCOMPARE(m.text(QStringLiteral("D43")), QStringLiteral("Le 01/12/2025"));
    }

    // ------------------------------------------------------------ Ambrevale

    void ambrevaleTheoretical()
    {
        AuthoritySchool school(Engine::SQLite);
        QTemporaryDir dir;
        // Same fixture and same default model as the Orvanne kind, with the Ambrevale layout.
        const ExportResult r = run(school.s, WorkbookKind::AmbrevaleTheoretical, dir.path());
        QCOMPARE(r.status, ExportResult::Written);
        const Book b = book(r.file);
        // The model sheet is removed.
        QCOMPARE(b.names(), QStringList({QStringLiteral("Recapitulatif global"), QStringLiteral("Paul DURAND"), QStringLiteral("Léa MARTIN")}));
        const Sheet sum = b.sheet(QStringLiteral("Recapitulatif global"));
        // Owed hours 1546 x share; no adjustment column.
        QVERIFY(sum.text(QStringLiteral("A4")).endsWith(QStringLiteral("Heure dûes :1236,8")));
        for (int c = 3; !sum.text(columnLetters(c) + QStringLiteral("2")).isEmpty(); c += 2)
            QVERIFY(sum.text(columnLetters(c) + QStringLiteral("2")) != QStringLiteral("Ajustement particulier"));

        const Sheet m = b.sheet(QStringLiteral("Léa MARTIN"));
        // The Ambrevale sheet is one column to the right: establishment in BC instead of AW, day
        // totals in BJ instead of BI.
        QCOMPARE(m.text(QStringLiteral("BC2")), QStringLiteral("Collège Jean Moulin"));
        QVERIFY(m.text(QStringLiteral("AW2")).isEmpty());
        QCOMPARE(m.text(QStringLiteral("BJ8")), QStringLiteral("9:30"));
        QVERIFY(m.text(QStringLiteral("BI8")).isEmpty());
        // 11/11 is counted as a public holiday worked, not as a template day.
        QCOMPARE(m.text(QStringLiteral("AB101")), QStringLiteral("218:30"));   // r + 16: planned total
        QCOMPARE(m.text(QStringLiteral("AB93")), QStringLiteral("211:30"));    // r + 8: planned - permanence
        QCOMPARE(m.text(QStringLiteral("BJ23")), QStringLiteral("211:30"));
        QCOMPARE(m.text(QStringLiteral("AB103")), QStringLiteral("7:00"));
        QCOMPARE(m.text(QStringLiteral("BJ86")), QStringLiteral("1"));
        QCOMPARE(m.text(QStringLiteral("AB107")), QStringLiteral("238:00"));   // 218:30 + 7:00 + 12:30
        // The per-sector table from the sector count, from row 94.
        QCOMPARE(m.text(QStringLiteral("AP94")), QStringLiteral(" Aucun"));
        QStringList sectors;
        for (int row = 94; !m.text(QStringLiteral("AP%1").arg(row)).isEmpty(); ++row)
            sectors << m.text(QStringLiteral("AP%1").arg(row));
        QCOMPARE(sectors, QStringList({QStringLiteral(" Aucun"), QStringLiteral("Entretien"), QStringLiteral("Restauration"),
                                       QStringLiteral("Surveillance")}));

        // DURAND, fixed hours: the planned total from the count.
        const Sheet d = b.sheet(QStringLiteral("Paul DURAND"));
        QCOMPARE(d.text(QStringLiteral("AB99")), QStringLiteral("40:00")); // r + 16, r = 83
    }

    // ------------------------------------------------------------ names, cancel, templates

    void namesAndCancel()
    {
        AuthoritySchool school(Engine::SQLite);
        Store &s = school.s;
        // A namesake employee and a school whose label holds path characters.
        const qint64 twin = school.person(QStringLiteral("MARTIN"), QStringLiteral("Léa"), QDate(2025, 9, 1), QDate(2026, 8, 31), false, 0);
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Employeur")), q(QStringLiteral("Code personnel"))),
               {QStringLiteral("Département"), twin});
        // The city becomes a path-like string and the label is full of reserved characters, for
        // every establishment row. The file name is built from both.
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?").arg(q(QStringLiteral("Etablissement")), q(QStringLiteral("Ville")), q(QStringLiteral("Libelle"))),
               {QStringLiteral("../.."), QStringLiteral("Lycée A/B: \"Les <Pins>\"")});
        QTemporaryDir dir;
        // Cancelled on the second person: nothing written.
        int calls = 0;
        // The callback gets the count done so far and returns whether to go on. The first call,
        // with 0 done, continues; the second, with 1 done, returns false. That makes exactly two
        // calls and a Cancelled result with no file.
        const ExportResult cancelled = run(s, WorkbookKind::OrvanneTheoretical, dir.path(), {}, {}, [&](int done, int, const QString &) {
            ++calls;
            return done < 1;
        });
        QCOMPARE(cancelled.status, ExportResult::Cancelled);
        QCOMPARE(calls, 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);

        const ExportResult r = run(s, WorkbookKind::OrvanneTheoretical, dir.path());
        // Despite "../.." in the city, the file lands directly in the output folder.
        QCOMPARE(QFileInfo(r.file).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        QCOMPARE(QFileInfo(r.file).fileName(), QStringLiteral("___.._Lycée A_B_ _Les _Pins__.xlsx"));
        QCOMPARE(book(r.file).names(), QStringList({QStringLiteral("Recapitulatif global"), QStringLiteral("Modèle"), QStringLiteral("Paul DURAND"),
                                                    QStringLiteral("Léa MARTIN"), QStringLiteral("Léa MARTIN (2)")}));
        // An existing copy is kept when the user says no.
        ExportRequest again;
        again.workbook.kind = WorkbookKind::OrvanneTheoretical;
        again.outputFolder = dir.path();
        again.overwrite = [](const QString &) { return false; };
        const QDateTime before = QFileInfo(r.file).lastModified();
        QCOMPARE(exportWorkbook(s, again).status, ExportResult::NotOverwritten);
        QCOMPARE(QFileInfo(r.file).lastModified(), before);
    }


    void templateFilled()
    {
        AuthoritySchool school(Engine::SQLite);
        QTemporaryDir templates, out;
        // Each kind looks for its own template name, so both are written to let the Orvanne and
        // Ambrevale runs each find theirs.
        writeTemplate(templates.filePath(QStringLiteral("Extraction_cgorvanne.xlsx")));
        writeTemplate(templates.filePath(QStringLiteral("Extraction_cgambrevale.xlsx")));
        const ExportResult r = run(school.s, WorkbookKind::OrvanneTheoretical, out.path(), templates.path());
        QCOMPARE(r.status, ExportResult::Written);
        QVERIFY(r.fromTemplate);
        // Five sheets: the summary, the template's model, the two employees and the template's
        // instructions sheet.
        QCOMPARE(r.sheets, 5);
        const Book b = book(r.file);
        QCOMPARE(b.names(), QStringList({QStringLiteral("Recapitulatif global"), QStringLiteral("Modèle agent"), QStringLiteral("Paul DURAND"),
                                         QStringLiteral("Léa MARTIN"), QStringLiteral("Consignes")}));
        QCOMPARE(b.sheet(QStringLiteral("Consignes")).text(QStringLiteral("A1")), QStringLiteral("Renvoyer avant le 30 septembre."));
        // The model is left as it came.
        QVERIFY(b.sheet(QStringLiteral("Modèle agent")).text(QStringLiteral("B2")).isEmpty());
        const Sheet m = b.sheet(QStringLiteral("Léa MARTIN"));
        // The template's labels, look and widths kept; the values written.
        QCOMPARE(m.text(QStringLiteral("A1")), QStringLiteral("CONSEIL GÉNÉRAL - FICHE HORAIRE"));
        QCOMPARE(m.text(QStringLiteral("A2")), QStringLiteral("NOM DE L'AGENT"));
        // The template's own fill on the label cell survives, read back as "FFFF00".
        QCOMPARE(m.fill(QStringLiteral("A2")), QStringLiteral("FFFF00"));
        QCOMPARE(m.o.value(QStringLiteral("widthA")).toDouble() > 30, true);
        QCOMPARE(m.text(QStringLiteral("B2")), QStringLiteral("MARTIN"));
        QCOMPARE(m.text(QStringLiteral("AW2")), QStringLiteral("Collège Jean Moulin"));
        QVERIFY(m.merged(QStringLiteral("M8:AB8")));
        QCOMPARE(m.fill(QStringLiteral("M8")), QStringLiteral("00FF00"));
        QCOMPARE(m.text(QStringLiteral("BI23")), QStringLiteral("228:00"));
        QCOMPARE(m.text(QStringLiteral("A83")), QStringLiteral("22/10/2025"));
        QCOMPARE(m.text(QStringLiteral("AB111")), QStringLiteral("1359:30"));
        // This employee has exactly one permanence line, which is the template's single line, so
        // the label below it stays on row 100.
        QCOMPARE(m.text(QStringLiteral("A100")), QStringLiteral("TOTAL DES HEURES DE L'ANNÉE")); // one line: in place
        // DURAND has no permanence day: the rows below the line move up two.
        const Sheet d = b.sheet(QStringLiteral("Paul DURAND"));
        // No permanence day removes the line's two rows, so the label moves from row 100 to row
        // 98.
        QCOMPARE(d.text(QStringLiteral("A98")), QStringLiteral("TOTAL DES HEURES DE L'ANNÉE"));
        QCOMPARE(d.text(QStringLiteral("AB91")), QStringLiteral("40:00"));
        QCOMPARE(d.text(QStringLiteral("D120")), QStringLiteral("Le 01/12/2025"));
        // The summary on the template's workbook: shares as formulas with their values.
        const Sheet sum = b.sheet(QStringLiteral("Recapitulatif global"));
        QCOMPARE(sum.text(QStringLiteral("A6")), QStringLiteral("Equivalent Temps plein"));
        // Even when the export fills a supplied workbook, shares are written as IF formulas with
        // cached values.
        QVERIFY(sum.formula(QStringLiteral("D3")).startsWith(QStringLiteral("=IF(")));
        QCOMPARE(sum.fill(QStringLiteral("A2")), QStringLiteral("000000"));

        // Ambrevale: the model sheet removed, the other sheet kept.
        const ExportResult a = run(school.s, WorkbookKind::AmbrevaleTheoretical, out.path(), templates.path());
        QCOMPARE(book(a.file).names(), QStringList({QStringLiteral("Recapitulatif global"), QStringLiteral("Paul DURAND"),
                                                    QStringLiteral("Léa MARTIN"), QStringLiteral("Consignes")}));
        QCOMPARE(a.sheets, 4);

        // A template left as .xls is refused, nothing written.
        QTemporaryDir old, empty;
        // Only four bytes go into a file with the .xls name. The test checks the refusal through
        // its message, which must mention .xlsx.
        QFile xls(old.filePath(QStringLiteral("Extraction_cgorvanne.xls")));
        QVERIFY(xls.open(QIODevice::WriteOnly));
        xls.write("\xD0\xCF\x11\xE0");
        xls.close();
        // run() must throw Refusal. Returning normally reaches QFAIL.
        try {
            run(school.s, WorkbookKind::OrvanneTheoretical, empty.path(), old.path());
            QFAIL("an .xls template must be refused");
        } catch (const Refusal &refusal) {
            QVERIFY(refusal.message().contains(QStringLiteral(".xlsx")));
        }
        // A damaged .xlsx too.
        QFile bad(old.filePath(QStringLiteral("Extraction_cgorvanne.xlsx")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a zip");
        bad.close();
        QVERIFY_THROWS_EXCEPTION(Refusal, run(school.s, WorkbookKind::OrvanneTheoretical, empty.path(), old.path()));
        QCOMPARE(QDir(empty.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // Some writers bind the relationships namespace on each sheet element of
    // the workbook part rather than on its root: the sheets added beside them
    // must still carry a bound prefix, or no spreadsheet opens the copy.
    void templateBindingNamespacesPerSheet()
    {
        AuthoritySchool school(Engine::SQLite);
        QTemporaryDir templates, out;
        const QString path = templates.filePath(QStringLiteral("Extraction_cgorvanne.xlsx"));
        writeTemplate(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Reads the template's zip entries so the workbook part can be rewritten in place. An
        // empty optional would fail the next check.
        std::optional<ZipEntries> entries = readZip(f.readAll());
        f.close();
        QVERIFY(entries);
        ZipEntry *part = findEntry(*entries, QStringLiteral("xl/workbook.xml"));
        QVERIFY(part);
        // The relationships namespace declaration as writeXlsx puts it on the workbook root.
        const QByteArray ns = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
        QVERIFY(part->data.contains(ns));
        // Removes the root declaration, with its leading space, and repeats it on each sheet
        // element. The prefix is then bound only on those elements.
        part->data.replace(" " + ns, "").replace("<sheet ", "<sheet " + ns + " ");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Writes the altered entries back over the same template file before exporting from it.
        f.write(writeZip(*entries));
        f.close();

        const ExportResult r = run(school.s, WorkbookKind::OrvanneTheoretical, out.path(), templates.path());
        QVERIFY(r.fromTemplate);
        QFile written(r.file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        std::optional<ZipEntries> parts = readZip(written.readAll());
        QVERIFY(parts);
        ZipEntry *filled = findEntry(*parts, QStringLiteral("xl/workbook.xml"));
        QVERIFY(filled);
        // The filled workbook part must parse as XML. On failure the message prints the raw part.
        QVERIFY2(XmlDocument::parse(filled->data), filled->data.constData());
        QCOMPARE(book(r.file).names(), QStringList({QStringLiteral("Recapitulatif global"), QStringLiteral("Modèle agent"),
                                                          QStringLiteral("Paul DURAND"), QStringLiteral("Léa MARTIN"), QStringLiteral("Consignes")}));
    }

    // ------------------------------------------------------------ command line

    void commandLine()
    {
        AuthoritySchool school(Engine::SQLite);
        // The database path the command line opens. The default output folder is placed beside it.
        const QString db = school.db.locator();
        QTemporaryDir out;
        // On success the tool prints a JSON object on stdout with at least "sheets" and "file".
        CliRun r = cli({QStringLiteral("--db"), db, QStringLiteral("workbook"), QStringLiteral("orvanne-theoretical"),
                        QStringLiteral("--out"), out.path()});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.json().value(QStringLiteral("sheets")).toInt(), 4);
        QVERIFY(QFileInfo::exists(r.json().value(QStringLiteral("file")).toString()));
        // Default folder: "Extraction" beside the database.
        r = cli({QStringLiteral("--db"), db, QStringLiteral("workbook"), QStringLiteral("ambrevale-theoretical")});
        QCOMPARE(r.code, 0);
        QCOMPARE(QFileInfo(r.json().value(QStringLiteral("file")).toString()).absolutePath(),
                 QFileInfo(QFileInfo(db).absolutePath() + QStringLiteral("/Extraction")).absoluteFilePath());
        // An existing copy is not replaced without --overwrite.
        r = cli({QStringLiteral("--db"), db, QStringLiteral("workbook"), QStringLiteral("ambrevale-theoretical")});
        QCOMPARE(r.code, 2);
        r = cli({QStringLiteral("--db"), db, QStringLiteral("workbook"), QStringLiteral("ambrevale-theoretical"), QStringLiteral("--overwrite")});
        QCOMPARE(r.code, 0);
        // Nothing to export.
        r = cli({QStringLiteral("--db"), db, QStringLiteral("workbook"), QStringLiteral("orvanne-realised"), QStringLiteral("--month"),
                 QStringLiteral("2025-12"), QStringLiteral("--out"), out.path()});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.json().value(QStringLiteral("sheets")).toInt(), 0);
        QVERIFY(r.json().value(QStringLiteral("file")).isNull());

        QTemporaryDir empty;
        // Each of these must exit 2 with a message on stderr: a realised kind without --month,
        // month 13, an unknown kind, a missing output folder, and --month on a theoretical kind.
        const QList<QStringList> bad = {
            {QStringLiteral("workbook"), QStringLiteral("orvanne-realised"), QStringLiteral("--out"), empty.path()},
            {QStringLiteral("workbook"), QStringLiteral("orvanne-realised"), QStringLiteral("--month"), QStringLiteral("2025-13"),
             QStringLiteral("--out"), empty.path()},
            {QStringLiteral("workbook"), QStringLiteral("essaulme"), QStringLiteral("--out"), empty.path()},
            {QStringLiteral("workbook"), QStringLiteral("orvanne-theoretical"), QStringLiteral("--out"), empty.path() + QStringLiteral("/missing")},
            {QStringLiteral("workbook"), QStringLiteral("orvanne-theoretical"), QStringLiteral("--month"), QStringLiteral("2025-10"),
             QStringLiteral("--out"), empty.path()},
        };
        for (const QStringList &args : bad) {
            r = cli(QStringList{QStringLiteral("--db"), db} + args);
            QVERIFY2(r.code == 2, qPrintable(args.join(QLatin1Char(' '))));
            QVERIFY(!r.err.isEmpty());
        }
        // None of the refused runs may leave a file in the output folder.
        QCOMPARE(QDir(empty.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
        // A database that cannot be opened: 1.
        r = cli({QStringLiteral("--db"), empty.path() + QStringLiteral("/none.db"), QStringLiteral("workbook"),
                 QStringLiteral("orvanne-theoretical"), QStringLiteral("--out"), empty.path()});
        QCOMPARE(r.code, 1);
        QCOMPARE(QDir(empty.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }
};

// Runs the tests without a GUI application object, since only files and child processes are
// involved.
QTEST_GUILESS_MAIN(TestWorkbooks)
#include "test_workbooks.moc"
