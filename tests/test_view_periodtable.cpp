// The persons x periods table widget: the gestures it reports, the place it
// keeps across refreshes, merged runs drawn as one cell, and its pages.
#include "widgets/periodtableprint.h"
#include "widgets/periodtableview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace calvenor;

// Each private slot is one test case; QTEST_MAIN runs them in the order declared here, each on its
// own view built from the days() helper.
class TestViewPeriodTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gestures();
    void keepsItsPlace();
    void mergedRunsDrawAsOne();
    void pagesCoverTheTable();
    void printedPages();
};

namespace {

// `rows` persons against `columns` days from 1 September 2024.
PeriodTable days(int rows, int columns, bool merge = false)
{
    PeriodTable t;
    t.title = QStringLiteral("Tableau des permanences");
    t.corner = QStringLiteral("Personnel");
    // Two header rows: the first takes each date as "MM/yy" and the second as "dd", so 1 September
    // 2024 heads its column with "09/24" over "01", and the third field, "01/09/2024", is the
    // column's long form.
    t.setHeaderRowCount(2);
    t.mergeEqualCells = merge;
    // Fixed narrow columns make the width of the sheet depend only on the column count, which the
    // page-cutting test relies on.
    t.columnWidth = 30;
    for (int c = 0; c < columns; ++c) {
        const QDate d = QDate(2024, 9, 1).addDays(c);
        t.addColumn({d, {d.toString(QStringLiteral("MM/yy")), d.toString(QStringLiteral("dd"))}, d.toString(QStringLiteral("dd/MM/yyyy"))});
    }
    for (int r = 0; r < rows; ++r)
        t.addRow({100 + r, QStringLiteral("PERSONNE %1").arg(r, 4, 10, QLatin1Char('0'))});
    return t;
}

} // namespace

void TestViewPeriodTable::gestures()
{
    // Only cell (1, 2) is filled; its tooltip feeds the status text and its value is read back
    // through ValueRole below.
    PeriodTable t = days(3, 10);
    PeriodCell cell;
    cell.text = QStringLiteral("S");
    cell.toolTip = QStringLiteral("Permanence du samedi");
    cell.value = 42;
    t.setCell(1, 2, cell);
    PeriodTableView view;
    view.resize(700, 300);
    view.setTable(t);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The spies are attached before any gesture so every emission of the four signals is counted
    // from zero.
    QSignalSpy activated(&view, &PeriodTableView::cellActivated);
    QSignalSpy label(&view, &PeriodTableView::labelActivated);
    QSignalSpy menu(&view, &PeriodTableView::contextMenuRequested);
    QSignalSpy status(&view, &PeriodTableView::statusTextChanged);

    const QPoint onCell = view.cellRect(1, 2).center();
    // cellRect is in viewport coordinates, so the click goes to the viewport, and cellActivated
    // carries (row, column), compared here as the list {1, 2}.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onCell);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0), QVariantList({1, 2}));
    QCOMPARE(view.tableModel()->data(view.tableModel()->index(1, 2), PeriodTableModel::ValueRole).toLongLong(), 42);

    // The person labels live in the vertical header, so labelRect is used with the header's own
    // viewport, and labelActivated carries the row alone.
    QTest::mouseDClick(view.verticalHeader()->viewport(), Qt::LeftButton, {}, view.labelRect(2).center());
    QCOMPARE(label.size(), 1);
    QCOMPARE(label.at(0).at(0).toInt(), 2);

    // Right button: the cell becomes current, then the menu is asked for.
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, view.cellRect(0, 4).center());
    QCOMPARE(view.currentRow(), 0);
    QCOMPARE(view.currentColumn(), 4);
    // The context-menu event is sent by hand after the press, with the cell centre as its local
    // position and the same point mapped to the screen as its global one.
    QContextMenuEvent right(QContextMenuEvent::Mouse, view.cellRect(0, 4).center(), view.viewport()->mapToGlobal(view.cellRect(0, 4).center()));
    QApplication::sendEvent(view.viewport(), &right);
    QCOMPARE(menu.size(), 1);
    QCOMPARE(menu.at(0).at(0).toInt(), 0);
    QCOMPARE(menu.at(0).at(1).toInt(), 4);
    // The menu key acts on the current cell.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(view.viewport(), &key);
    QCOMPARE(menu.size(), 2);
    QCOMPARE(menu.at(1).at(1).toInt(), 4);

    // Enter opens the current cell.
    view.setCurrentCell(1, 2);
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(activated.size(), 2);
    QCOMPARE(activated.at(1), QVariantList({1, 2}));

    // The status follows the pointer: a cell's tooltip, "Prêt" elsewhere.
    QTest::mouseMove(view.viewport(), onCell);
    QTRY_VERIFY(!status.isEmpty());
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Permanence du samedi"));
    // Cell (0, 0) has no tooltip, so it gives the "Prêt" text.
    QCOMPARE(view.statusTextAt(0, 0), QStringLiteral("Prêt"));
}

void TestViewPeriodTable::keepsItsPlace()
{
    PeriodTableView view;
    view.resize(500, 300);
    // 200 persons by 120 days in a 500 by 300 view overflow both ways, so after scrolling to cell
    // (150, 100) both scroll bars sit above zero.
    view.setTable(days(200, 120));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentCell(150, 100);
    view.scrollTo(view.tableModel()->index(150, 100));
    const int h = view.horizontalScrollBar()->value();
    const int v = view.verticalScrollBar()->value();
    QVERIFY(h > 0 && v > 0);

    // Laid out again (the same persons): the same cell, the same place.
    PeriodTable again = days(200, 120);
    view.setTable(again);
    QCOMPARE(view.currentRow(), 150);
    QCOMPARE(view.currentColumn(), 100);
    QCOMPARE(view.horizontalScrollBar()->value(), h);
    QCOMPARE(view.verticalScrollBar()->value(), v);

    // The current person is followed by key when rows move.
    PeriodTable fewer = days(200, 120);
    fewer.row(0).key = 250; // the person of row 150 is now first
    fewer.row(150).key = 1;
    // Row 0 now carries key 250, which row 150 held before, and key 1 is unused, so the current
    // row follows key 250 to row 0 while the column stays at 100.
    view.setTable(fewer);
    QCOMPARE(view.currentRow(), 0);
    QCOMPARE(view.currentColumn(), 100);

    // Rows hidden in place.
    view.updateTable([](PeriodTable &t) { t.row(3).hidden = true; });
    QVERIFY(view.isRowHidden(3));
    QVERIFY(!view.isRowHidden(4));
    view.updateTable([](PeriodTable &t) { t.row(3).hidden = false; });
    QVERIFY(!view.isRowHidden(3));
}

void TestViewPeriodTable::mergedRunsDrawAsOne()
{
    // The third argument turns on mergeEqualCells, without which no run would be drawn as one
    // cell.
    PeriodTable t = days(2, 8, true);
    CellLook band;
    band.text = QStringLiteral("Cuisine");
    band.background = 0xFF0000u; // blue in the database's order
    // Columns 1 to 4 of row 0 all take the same look id, which makes them one run.
    const int id = t.lookId(band);
    for (int c = 1; c <= 4; ++c)
        t.setLook(0, c, id);
    CellLook lone = band;
    // Only the tooltip differs from the band, but each tooltip gives lookId a new look, so cells
    // (1, 1) and (1, 2) share text and colour yet stay separate cells.
    lone.toolTip = QStringLiteral("another look each");
    t.setLook(1, 1, t.lookId(lone));
    lone.toolTip = QStringLiteral("and another");
    t.setLook(1, 2, t.lookId(lone));
    PeriodTableView view;
    view.resize(600, 200);
    view.setTable(t);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The current cell is moved to (1, 7), away from the sampled cells.
    view.setCurrentCell(1, 7);
    const QImage image = view.viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The grab is in device pixels, so logical coordinates are scaled by the ratio: at ratio 2,
    // point (10, 5) reads pixel (20, 10).
    const auto pixel = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    // Between two cells of a run: no line, the band's colour goes on.
    const QRect inRun = view.cellRect(0, 2);
    // The right edge of (0, 2) borders (0, 3), both in the run; sampling 3 pixels below the top
    // keeps clear of the horizontal grid line.
    QCOMPARE(pixel(inRun.right(), inRun.top() + 3), QColor(0, 0, 255));
    // Between two cells with different looks: the line.
    const QRect apart = view.cellRect(1, 1);
    QVERIFY(pixel(apart.right(), apart.top() + 3) != QColor(0, 0, 255));
    // The header's month run is one cell too: no line inside it.
    QCOMPARE(t.headerRun(0, 3).first, 0);
}

void TestViewPeriodTable::pagesCoverTheTable()
{
    // A year of days for 300 persons, some hidden: cut down and across.
    PeriodTable t = days(300, 365);
    // Rows 0, 7, …, 294 are hidden, 43 of them, leaving 257 visible rows, which is the row range
    // the slices are checked against.
    for (int r = 0; r < 300; r += 7)
        t.row(r).hidden = true;
    PeriodPrintJob job;
    job.table = t;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::temp().filePath(QStringLiteral("unused.pdf")));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    // Only the slices are computed here; nothing is printed to the file. Row bounds index visible
    // rows, since rowSeen is sized by the visible count.
    const QList<PeriodPageSlice> pages = periodPages(job, &printer);
    const int visible = t.visibleRowCount();
    QVector<int> columnSeen(365, 0);
    QVector<int> rowSeen(visible, 0);
    int strips = 0;
    int lastStripStart = -1;
    for (const PeriodPageSlice &p : pages) {
        // Pages of one column strip follow each other, so a change of firstColumn starts a new
        // strip; columns are counted once per strip and rows on every page.
        if (p.firstColumn != lastStripStart) {
            ++strips;
            lastStripStart = p.firstColumn;
            for (int c = p.firstColumn; c <= p.lastColumn; ++c)
                ++columnSeen[c];
        }
        for (int r = p.firstRow; r <= p.lastRow; ++r)
            ++rowSeen[r];
    }
    QVERIFY(strips > 1);
    QVERIFY(pages.size() > strips);
    // Each column seen exactly once means strips neither overlap nor skip a day, and each visible
    // row seen once per strip means every strip's pages cover all visible rows without repeats.
    for (int c = 0; c < 365; ++c)
        QCOMPARE(columnSeen[c], 1);
    for (int r = 0; r < visible; ++r)
        QCOMPARE(rowSeen[r], strips);

    // A school year of weeks fits the width of one page.
    PeriodTable weeks;
    weeks.setHeaderRowCount(2);
    for (int c = 0; c < 53; ++c)
        weeks.addColumn({QDate(2024, 9, 2).addDays(7 * c), {QStringLiteral("09-24"), QString::number(c)}});
    weeks.addRow({1, QStringLiteral("A")});
    job.table = weeks;
    const QList<PeriodPageSlice> one = periodPages(job, &printer);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().lastColumn, 52);
}

void TestViewPeriodTable::printedPages()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // pdftotext must be on the PATH to read the PDF back; without it the test is skipped rather
    // than failed.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is needed to read the pages back");
    PeriodPrintJob job;
    job.table = days(80, 20);
    job.table.setCell(0, 0, PeriodCell(CellLook(QStringLiteral("Sam"), 0x00FF00u)));
    // &P, &N and &D expand per page into the page number, the page count and the job's date, which
    // the loop below expects as "Page p de N" and "06/10/2025".
    job.footer = QStringLiteral("Lycée Test          Page &P de &N          &D");
    job.legend = {{QStringLiteral("Permanence"), 0x00FF00u}, {QStringLiteral("Week-end"), 0x8000000Fu}};
    job.date = QDate(2025, 10, 6);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    // The return value is the page count; 80 rows cannot fit one page, hence at least two.
    const int pages = savePeriodTablePdf(job, pdf);
    QVERIFY(pages >= 2);
    QProcess read;
    read.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(read.waitForFinished(60000));
    // With "-" pdftotext writes to stdout and ends each page with a form feed, so the split gives
    // one item per page plus a trailing one; NFKC folds compatibility characters so plain
    // contains() can match.
    const QStringList pageTexts = QString::fromUtf8(read.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).split(QLatin1Char('\f'));
    QVERIFY(pageTexts.size() >= pages);
    for (int p = 0; p < pages; ++p) {
        const QString &text = pageTexts.at(p);
        // Every page: the page header, the header rows, the legend, its footer.
        for (const QString &expected : {QStringLiteral("Tableau des permanences"), QStringLiteral("Personnel"), QStringLiteral("09/24"),
                                        QStringLiteral("Permanence"), QStringLiteral("Week-end"),
                                        QStringLiteral("Page %1 de %2").arg(p + 1).arg(pages), QStringLiteral("06/10/2025")})
            QVERIFY2(text.contains(expected), qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(expected)));
    }
    QVERIFY(pageTexts.at(0).contains(QStringLiteral("PERSONNE 0000")));
    QVERIFY(pageTexts.at(0).contains(QStringLiteral("Sam")));
    // Row 79, the last of 80, must land on the last page.
    QVERIFY(pageTexts.at(pages - 1).contains(QStringLiteral("PERSONNE 0079")));
}

QTEST_MAIN(TestViewPeriodTable)
#include "test_view_periodtable.moc"
