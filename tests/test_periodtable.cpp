// The persons x periods table: looks, values, merged runs of headers and
// cells, columns found by date, and the worksheet it exports to.
#include "office/periodtable.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace calvenor;

// Each slot checks one part of PeriodTable through its public calls: how cells share looks, how
// header and cell runs are merged, how columns are found by date, and what the exported sheet
// holds.
class TestPeriodTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cellsKeepLooksAndValues();
    void headerRuns_data();
    void headerRuns();
    void cellRuns_data();
    void cellRuns();
    void columnsByDate();
    void sheetOfTheTable();
};

namespace {

// Formats runs as "first-last", separated by spaces. For example, runs 0..1 and 2..4 give "0-1
// 2-4", and no runs give an empty string.
QString runsText(const QList<ColumnRun> &runs)
{
    QStringList parts;
    for (const ColumnRun &r : runs)
        parts << QStringLiteral("%1-%2").arg(r.first).arg(r.last);
    return parts.join(QLatin1Char(' '));
}

// Builds count weekly columns starting on Monday 2 September 2024, with two header rows: the month
// as "MM-yy" and the ISO week number. For example, i = 1 gives 9 September, "09-24" and "37".
PeriodTable weekTable(int count)
{
    PeriodTable t;
    t.setHeaderRowCount(2);
    for (int i = 0; i < count; ++i) {
        const QDate monday = QDate(2024, 9, 2).addDays(7 * i);
        t.addColumn({monday, {monday.toString(QStringLiteral("MM-yy")), QString::number(monday.weekNumber())}});
    }
    return t;
}

} // namespace

void TestPeriodTable::cellsKeepLooksAndValues()
{
    PeriodTable t = weekTable(3);
    // addRow returns the row's index. The first field is the id that rowOf looks up.
    const int a = t.addRow({10, QStringLiteral("DUPONT Marie")});
    const int b = t.addRow({20, QStringLiteral("MARTIN Paul")});
    // New cells are empty, with no value.
    QVERIFY(t.isEmpty(a, 0));
    QCOMPARE(t.value(b, 2), 0);
    QCOMPARE(t.background(a, 1), white);

    PeriodCell green;
    green.text = QStringLiteral("A");
    green.background = 0x00FF00u;
    green.toolTip = QStringLiteral("Semaine A");
    green.value = 7;
    // Both cells have the same text, background and tool tip, so they share one look id, while
    // each keeps its own value.
    t.setCell(a, 1, green);
    PeriodCell same = green;
    same.value = 9;
    t.setCell(b, 2, same);
    // One look for both cells, each its own value.
    QCOMPARE(t.lookIdAt(a, 1), t.lookIdAt(b, 2));
    // After the two equal looks there are 2 looks in all, so the second setCell added none.
    QCOMPARE(t.lookCount(), 2);
    QCOMPARE(t.cell(a, 1).value, 7);
    QCOMPARE(t.cell(b, 2).value, 9);
    QCOMPARE(t.cell(b, 2).text, QStringLiteral("A"));
    QCOMPARE(t.toolTip(a, 1), QStringLiteral("Semaine A"));

    // A column's shade paints its cells that have no background.
    t.column(0).shade = 0x808080u;
    QCOMPARE(t.background(a, 0), 0x808080u);
    QCOMPARE(t.background(a, 1), 0x00FF00u);

    // Adding a column keeps what the rows hold.
    t.addColumn({QDate(2024, 9, 23), {QStringLiteral("09-24"), QStringLiteral("39")}});
    QCOMPARE(t.cell(a, 1).value, 7);
    QCOMPARE(t.cell(b, 2).text, QStringLiteral("A"));
    QVERIFY(t.isEmpty(a, 3));

    // Only row a is cleared. Row b keeps its value, and an unknown id gives -1.
    t.clearRow(a);
    QVERIFY(t.isEmpty(a, 1));
    QCOMPARE(t.value(a, 1), 0);
    QCOMPARE(t.value(b, 2), 9);
    QCOMPARE(t.rowOf(20), b);
    QCOMPARE(t.rowOf(30), -1);
}

void TestPeriodTable::headerRuns_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("runs");
    // Equal neighbouring texts form one run. Without merging, each column is its own run. Blank
    // texts never merge, and equal texts merge only when they are next to each other.
    QTest::newRow("months") << QStringList{"09-24", "09-24", "10-24", "10-24", "10-24", "11-24"} << true << "0-1 2-4 5-5";
    QTest::newRow("not merged") << QStringList{"09-24", "09-24", "10-24"} << false << "0-0 1-1 2-2";
    QTest::newRow("blanks stay apart") << QStringList{"", "", "A", "A"} << true << "0-0 1-1 2-3";
    QTest::newRow("same text apart") << QStringList{"A", "B", "A"} << true << "0-0 1-1 2-2";
}

void TestPeriodTable::headerRuns()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, merged);
    QFETCH(QString, runs);
    PeriodTable t;
    t.setHeaderRowCount(2);
    // Merging is set for each header row. Only row 0 is checked here, although row 1 is all "x".
    t.setHeaderRowMerged(0, merged);
    for (const QString &s : texts)
        t.addColumn({QDate(), {s, QStringLiteral("x")}});
    QCOMPARE(runsText(t.headerRuns(0)), runs);
    // Each column finds the run it is in.
    for (const ColumnRun &r : t.headerRuns(0))
        for (int c = r.first; c <= r.last; ++c) {
            QCOMPARE(t.headerRun(0, c).first, r.first);
            QCOMPARE(t.headerRun(0, c).last, r.last);
        }
}

void TestPeriodTable::cellRuns_data()
{
    // Each cell: a letter for a look with that text, "-" for an empty cell,
    // "c" for a look with a colour and no text.
    QTest::addColumn<QString>("cells");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("runs");
    // In "AAA-BB-A", the empty cell 3 breaks the bands, and the lone A in column 7 is left out
    // because it forms no run. In "ccAA", looks with a colour but no text do not merge. "-AAAA"
    // shows a run reaching the last column.
    QTest::newRow("bands") << "AAA-BB-A" << true << "0-2 4-5";
    QTest::newRow("colour without text") << "ccAA" << true << "2-3";
    QTest::newRow("off") << "AAABB" << false << "";
    QTest::newRow("to the end") << "-AAAA" << true << "1-4";
}

void TestPeriodTable::cellRuns()
{
    QFETCH(QString, cells);
    QFETCH(bool, merge);
    QFETCH(QString, runs);
    // One column per character of cells.
    PeriodTable t = weekTable(int(cells.size()));
    t.mergeEqualCells = merge;
    const int row = t.addRow({1, QStringLiteral("X")});
    for (int c = 0; c < cells.size(); ++c) {
        const QChar k = cells.at(c);
        if (k == QLatin1Char('-'))
            continue;
        CellLook look;
        // Every look has the same background, so runs differ only by their text.
        look.background = 0x00FFFFu;
        if (k != QLatin1Char('c'))
            look.text = QString(k);
        t.setLook(row, c, t.lookId(look));
    }
    QCOMPARE(runsText(t.cellRuns(row)), runs);
    // Only the "bands" row starts with "AAA-".
    if (merge && cells.startsWith(QStringLiteral("AAA-"))) {
        QCOMPARE(t.cellRun(row, 1).first, 0);
        QCOMPARE(t.cellRun(row, 1).last, 2);
        // Cell 3 is empty and belongs to no run, so its own run has length 1.
        QCOMPARE(t.cellRun(row, 3).length(), 1);
        // A changed cell splits its run.
        t.setLook(row, 1, 0);
        QCOMPARE(runsText(t.cellRuns(row)), QStringLiteral("4-5"));
    }
}

void TestPeriodTable::columnsByDate()
{
    PeriodTable t = weekTable(5);
    t.addColumn({QDate(), {QString(), QStringLiteral("Total")}});
    // Only an exact date matches, and the null date of the Total column is never found.
    QCOMPARE(t.columnOf(QDate(2024, 9, 9)), 1);
    QCOMPARE(t.columnOf(QDate(2024, 9, 10)), -1);
    QCOMPARE(t.columnOf(QDate()), -1);
    // The week that holds a day; none before the first, the last one after.
    QCOMPARE(t.columnHolding(QDate(2024, 9, 12)), 1);
    QCOMPARE(t.columnHolding(QDate(2024, 9, 1)), -1);
    QCOMPARE(t.columnHolding(QDate(2025, 1, 1)), 4);
    // Changing a column's date through the table is seen.
    t.column(1).date = QDate(2030, 1, 7);
    QCOMPARE(t.columnOf(QDate(2030, 1, 7)), 1);
}

void TestPeriodTable::sheetOfTheTable()
{
    PeriodTable t = weekTable(7); // Mondays 2 September ... 14 October 2024: five of September, two of October
    t.title = QStringLiteral("Rotation des modèles de semaine");
    t.corner = QStringLiteral("Personnel");
    t.mergeEqualCells = true;
    const int a = t.addRow({1, QStringLiteral("DUPONT Marie")});
    const int hidden = t.addRow({2, QStringLiteral("CACHÉ")});
    t.row(hidden).hidden = true;
    // The bold flag set on the row reaches the name cell of the sheet.
    PeriodRow martin(3, QStringLiteral("MARTIN Paul"));
    martin.readOnly = true;
    martin.bold = true;
    const int b = t.addRow(martin);
    CellLook band;
    band.text = QStringLiteral("Cuisine");
    band.background = 0x0000FFu; // red in the database's order
    const int id = t.lookId(band);
    t.setLook(a, 1, id);
    t.setLook(a, 2, id);
    CellLook grey;
    grey.background = 0x8000000Cu; // the theme's workspace grey
    t.setLook(b, 0, t.lookId(grey));

    // The sheet has header rows first, then the visible rows. Column 0 holds the corner and the
    // names, and table column c lands on sheet column c + 1. So DUPONT's column 1 is sheet cell
    // (2, 2).
    const GridSheet sheet = periodTableSheet(t, QStringLiteral("Rotation"));
    QCOMPARE(sheet.rows, 2 + 2); // two header rows, the hidden row left out
    QCOMPARE(sheet.columns, 1 + 7);
    QCOMPARE(sheet.at(1, 0).text, QStringLiteral("Personnel"));
    QCOMPARE(sheet.at(0, 1).text, QStringLiteral("09-24"));
    QCOMPARE(sheet.at(1, 2).text, QString::number(QDate(2024, 9, 9).weekNumber()));
    QCOMPARE(sheet.at(2, 0).text, QStringLiteral("DUPONT Marie"));
    QCOMPARE(sheet.at(3, 0).text, QStringLiteral("MARTIN Paul"));
    QVERIFY(sheet.at(3, 0).bold);
    QCOMPARE(sheet.at(2, 2).text, QStringLiteral("Cuisine"));
    QCOMPARE(sheet.at(2, 2).background.value(), 0x0000FFu);
    QCOMPARE(sheet.at(3, 1).background.value(), 0xABABABu);
    // A cell with no look exports as white.
    QCOMPARE(sheet.at(3, 2).background.value(), white);
    QStringList merges;
    for (const SheetMerge &m : sheet.merges)
        merges << QStringLiteral("%1:%2-%3:%4").arg(m.row).arg(m.column).arg(m.lastRow).arg(m.lastColumn);
    merges.sort();
    // In header row 0, September covers sheet columns 1-5 and October covers 6-7. Row 2 holds the
    // Cuisine band. Week numbers and MARTIN's single grey cell are not merged.
    QCOMPARE(merges, QStringList({"0:1-0:5", "0:6-0:7", "2:2-2:3"}));

    // Written and read back.
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    // The read-back is skipped when python3 or openpyxl is missing, and each process gets up to 60
    // seconds.
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        QSKIP("python3-openpyxl is needed to read the workbook back");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rotation.xlsx"));
    writeXlsx(path, {sheet});
    QProcess read;
    // The title sits in A1, and sheet row r, column c lands on worksheet row r + 3, column c + 1
    // (both counting from 1). So sheet (0, 1) is cell(3,2), and DUPONT's Cuisine at (2, 2) is
    // cell(5,3).
    read.start(python, {QStringLiteral("-c"),
                        QStringLiteral("import openpyxl,sys\n"
                                       "ws=openpyxl.load_workbook(sys.argv[1])['Rotation']\n"
                                       "print(ws['A1'].value)\n"
                                       "print(ws.cell(3,2).value, ws.cell(4,1).value)\n"
                                       "print(ws.cell(5,1).value, ws.cell(5,3).value, ws.cell(5,3).fill.fgColor.rgb)\n"
                                       "print(ws.cell(6,1).value)\n"),
                        path});
    QVERIFY(read.waitForFinished(60000));
    QCOMPARE(read.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(read.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Rotation des modèles de semaine"));
    QCOMPARE(lines.value(1), QStringLiteral("09-24 Personnel"));
    // The band stored as 0x0000FF reads back as the ARGB fill FFFF0000.
    QCOMPARE(lines.value(2), QStringLiteral("DUPONT Marie Cuisine FFFF0000"));
    QCOMPARE(lines.value(3), QStringLiteral("MARTIN Paul"));
}

QTEST_GUILESS_MAIN(TestPeriodTable)
#include "test_periodtable.moc"
