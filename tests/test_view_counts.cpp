// The views of the counts and follow-ups: the sector count's cross-table,
// its workbook and its printed pages; the calendar count with its actual
// hours, subtotals and summary; the detail chosen by "Voir le détail"; the
// overtime follow-up with its totals; the absence follow-up's filters,
// sorting, workbook and rights; the daily timetable with its modes and its
// sector panel (shared flags for administrators, the session only for
// others); the main window's commands.
#include "support/countschool.h"

#include "calendar/theoretical.h"
#include "office/periodtable.h"
#include "widgets/periodtableprint.h"
#include "widgets/periodtableview.h"
#include "reports/views/timetableview.h"
#include "shell/settings.h"
#include "shell/sharedvalues.h"
#include "app/mainwindow.h"
#include "tracking/views/countcommands.h"
#include "tracking/views/countdialogs.h"
#include "tracking/views/followupviews.h"
#include "tracking/views/sectorcountview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::tracking;
using calvenor::test::kFrom;
using calvenor::test::kTo;
using calvenor::test::LoggedIn;
using calvenor::test::School;

namespace {

// Answers message boxes with `answer` (remembering their titles) and hands
// other modal dialogs to the test's handler (or rejects them).
class Answerer : public QObject {
public:
    // Polls every 15 ms because a modal dialog blocks the call that opened it inside its own event
    // loop, and a timer still fires in that nested loop. This lets the code under test run
    // unchanged while its questions get answered. Yes is the default answer.
    explicit Answerer(QMessageBox::StandardButton answer = QMessageBox::Yes) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(15);
    }
    // Window titles of the message boxes answered, in the order they appeared, so a test can check
    // the whole sequence of questions and notices.
    QStringList titles;
    // Class names of the other modal widgets met, recorded before they are rejected.
    QStringList dialogs;

private:
    // Called on each tick, and does nothing when no modal widget is visible. A message box gets
    // its button clicked and its title recorded. Any other modal widget has its class name
    // recorded and, if it is a QDialog, is rejected so the call that opened it returns. A modal
    // widget that is not a QDialog is recorded on each tick but left open.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // A progress dialog is left alone so the work it follows runs to its end and the message
        // boxes shown after it still get answered.
        if (!modal || !modal->isVisible() || qobject_cast<QProgressDialog *>(modal))
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            titles << box->windowTitle();
            // When the box has no button for the chosen answer, as with a notice offering only OK
            // while the answer is Yes, the first button is clicked instead.
            QAbstractButton *b = box->button(m_answer);
            (b ? b : box->buttons().value(0))->click();
            return;
        }
        // The meta-object class name carries the namespace, which is why tests compare against
        // names such as calvenor::tracking::AnnualCountDialog.
        dialogs << QString::fromLatin1(modal->metaObject()->className());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// Runs pdftotext with -layout and "-" as output, so the text arrives on standard output; it waits
// up to a minute. NFKC normalisation folds compatibility characters so plain string checks can
// match. If the tool cannot start, the result is empty and the contains checks fail instead of
// crashing.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Runs a short Python program on a workbook; its printed lines.
QStringList python(const QString &program, const QString &path)
{
    // The program goes through -c and the workbook path becomes sys.argv[1]. Each print gives one
    // list entry after trimming and splitting on newlines. A failed run yields a single empty
    // string, so comparisons fail cleanly.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), program, path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}

// Reads the display text of each row through the view's model, so the order is the one the view
// shows, including after sortByColumn.
QStringList columnTexts(const QTableView *grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        texts << grid->model()->index(r, column).data().toString();
    return texts;
}

} // namespace

// Each slot builds its own School on SQLite, so data does not leak between slots. shared() and
// TimetableView::sessionDisplay() are process-wide, though, so the slots that change them put them
// back.
class TestViewCounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Row 2 is the bold total row and column 6 the total column. The cell at (2, 6) is the grand
    // total that the workbook and the printed page must repeat.
    void sectorCountView()
    {
        School school(Engine::SQLite);
        SectorCountView view(school.s, SectorGrouping::Activity);
        QCOMPARE(view.windowTitle(), QStringLiteral("Décompte des heures par secteur d'activité"));
        QCOMPARE(view.fromEdit()->date(), QDate(2025, 9, 1)); // the school year
        view.fromEdit()->setDate(kFrom);
        view.toEdit()->setDate(kTo);
        // Reads the range from the two date edits, so both must be set before this call.
        view.Afficher();
        const PeriodTable &t = view.table()->table();
        QCOMPARE(t.rowCount(), 3);
        QCOMPARE(t.columnCount(), 7);
        QCOMPARE(t.headerText(0, 6), QStringLiteral("Total"));
        QCOMPARE(t.row(2).label, QStringLiteral("Total"));
        QVERIFY(t.row(2).bold);
        QCOMPARE(t.look(1, 2).text, QStringLiteral("72,00")); // MARTIN, Entretien
        QCOMPARE(t.look(2, 6).text, QStringLiteral("210,50"));

        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("secteurs.xlsx"));
        // The workbook stores numbers rather than the grid's French text. This is why the last
        // cell reads 210.5 through openpyxl while the grid shows "210,50". Row 3 holds the
        // headers, with the sector names starting in column 4.
        QVERIFY(view.exportTo(book, true));
        QCOMPARE(python(QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                       "print(ws.cell(3,4).value)\nprint(ws.cell(ws.max_row,ws.max_column).value)"),
                        book),
                 (QStringList{QStringLiteral("Entretien"), QStringLiteral("210.5")}));

        const QString pdf = dir.filePath(QStringLiteral("secteurs.pdf"));
        QCOMPARE(savePeriodTablePdf(view.printJob(), pdf), 1);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Décompte des heures par secteur d'activité du 06/10/2025 au 16/11/2025")));
        QVERIFY(text.contains(QStringLiteral("Restauration")));
        QVERIFY(text.contains(QStringLiteral("210,50")));
    }

    // Setting Annee_scolaire to 2025 makes the calendar span 01/09/2025 to 31/08/2026, as the
    // title shows. Only MARTIN gets records, for the week starting 6 October.
    void calendarCountView()
    {
        School school(Engine::SQLite);
        shared().Annee_scolaire = 2025;
        generateWeekRecords(school.s, QDate(2025, 10, 6), QSet<qint64>{school.martin});
        CalendarCountView view(school.s, school.martin);
        QVERIFY(view.isValid());
        QCOMPARE(view.windowTitle(), QStringLiteral("Décompte des heures pour Léa MARTIN du 01/09/2025 au 31/08/2026"));
        // cellText(day, month) reads row day - 1 of the given column. For example cellText(9, 1)
        // is 9 October, since column 1 is headed "oct. 2025".
        const auto cellText = [&view](int day, int month) { return view.table()->table().look(day - 1, month).text; };
        const PeriodTable &t = view.table()->table();
        QCOMPARE(t.columnCount(), 13); // twelve months and "Totaux"
        QCOMPARE(t.headerText(0, 1), QStringLiteral("oct. 2025"));
        // The week entered shows its actual hours on a dark background; the next ones what is planned.
        QCOMPARE(cellText(9, 1), QStringLiteral("8:30 - jeu."));
        // Row 8 is 9 October, the same cell as cellText(9, 1), which shows its actual hours.
        QCOMPARE(t.look(8, 1).foreground, std::optional<Colour>(0xFFFFFFu));
        QCOMPARE(cellText(8, 1), QStringLiteral("0:00 - mer."));
        QCOMPARE(cellText(16, 1), QStringLiteral("9:30 - jeu."));
        QCOMPARE(cellText(22, 1), QStringLiteral("7:00 - mer.")); // permanence day
        // Row 21 is 22 October, the permanence day, drawn with the holiday colour from shared().
        QCOMPARE(t.look(21, 1).background, std::optional<Colour>(Colour(shared().Couleur_vacance)));
        // Subtotals hidden until asked for.
        QVERIFY(t.row(31).hidden);
        view.subtotalsButton()->click();
        QVERIFY(!view.table()->table().row(31).hidden);
        QCOMPARE(view.subtotalsButton()->text(), QStringLiteral("Masquer les sous-totaux"));
        QCOMPARE(view.table()->table().row(32).label, QStringLiteral("B : Réalisé"));
        QCOMPARE(view.table()->table().look(32, 1).text, QStringLiteral("37:00"));
        // Without the actual hours, every day shows what is planned.
        view.actualBox()->setChecked(false);
        QCOMPARE(cellText(9, 1), QStringLiteral("9:30 - jeu."));
        QCOMPARE(view.count().B, 0.0);
        QVERIFY(!view.table()->table().row(31).hidden); // the subtotals stay shown

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("calendrier.pdf"));
        savePeriodTablePdf(view.printJob(), pdf);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Décompte des heures pour Léa MARTIN du 01/09/2025 au 31/08/2026")));
        QVERIFY(text.contains(QStringLiteral("Durée annuelle pour un plein temps")));
        QVERIFY(text.contains(QStringLiteral("Heures à réaliser")));
        const QString book = dir.filePath(QStringLiteral("calendrier.xlsx"));
        // The workbook is written after the actual hours were switched off, so day 9 reads the
        // planned "9:30 - jeu.". Its header sits on row 3, putting day d on row 3 + d, and its
        // column 3 holds the grid's column 1.
        QVERIFY(view.exportTo(book, true));
        QCOMPARE(python(QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                       "print(ws.cell(3,3).value)\nprint(ws.cell(3+9,3).value)"),
                        book),
                 (QStringList{QStringLiteral("oct. 2025"), QStringLiteral("9:30 - jeu.")}));
    }

    // "Voir le détail" opens the form the settings and the authority ask for.
    void detailChosen()
    {
        School school(Engine::SQLite);
        calendar::HourCount count;
        count.S = QDate(2025, 9, 1);
        count.Compteur_total_theorique = 1607;
        count.Compteur_total_realise = 1610.5f;
        count.Compteur_difference_realise = -3.5f;
        count.Compteur_difference_theorique = -20;
        count.days.byMonth[8][0] = 21; // September, working days
        count.days.byMonth[0][1] = 10; // January, holidays
        // Each call gets its own Answerer, so the list holds only the dialog opened by that call.
        // The dialog is rejected at once, so showHourCountDetail returns.
        const auto opened = [&] {
            Answerer answerer;
            showHourCountDetail(school.s, school.martin, count, nullptr);
            return answerer.dialogs;
        };
        QCOMPARE(opened(), QStringList{QStringLiteral("calvenor::tracking::AnnualCountDialog")});
        SoftwareSettings settings = loadSettings(school.s);
        settings.detailSuiviHeureCalendrier = true;
        saveSettings(school.s, settings);
        // With detailSuiviHeureCalendrier saved as true, the same call opens the calendar view
        // instead of the annual dialog.
        QCOMPARE(opened(), QStringList{QStringLiteral("calvenor::tracking::CalendarCountView")});
        // The essaulme authority takes precedence over the saved setting, which is still true
        // here. The next line puts the authority back because shared() outlives this slot.
        shared().Collectivite_locale = calendar::authority::essaulme;
        QCOMPARE(opened(), QStringList{QStringLiteral("calvenor::tracking::DayCountDialog")});
        shared().Collectivite_locale = authorityOthers;

        AnnualCountDialog annual(count);
        // The difference of -20 is shown as 20:00 and -3.5 as 3:30, so these rows give the size in
        // h:mm without the sign. 1610.5 hours becomes 1610:30.
        QCOMPARE(annual.valueOf(QStringLiteral("Reste à faire : ")), QStringLiteral("20:00"));
        QCOMPARE(annual.valueOf(QStringLiteral("H - Heures supplémentaires (A - G):")), QStringLiteral("3:30"));
        QCOMPARE(annual.valueOf(QStringLiteral("G - Total (B+C+D+E+F): ")), QStringLiteral("1610:30"));
        DayCountDialog days(count);
        const QAbstractItemModel *m = days.grid()->model();
        QCOMPARE(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("Septembre"));
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("21"));
        QCOMPARE(m->index(4, 1).data().toString(), QStringLiteral("10")); // January, fifth month from September
        // Row 12 comes after the twelve month rows. Its bold column-4 cell reads 31, matching the
        // 21 working days plus the 10 holidays entered.
        QCOMPARE(m->index(12, 4).data().toString(), QStringLiteral("31"));
        QVERIFY(m->index(12, 4).data(Qt::FontRole).value<QFont>().bold());
    }

    void overtimeView()
    {
        School school(Engine::SQLite);
        generateWeekRecords(school.s, QDate(2025, 10, 6), QSet<qint64>{school.martin});
        // Two hours with a factor of 1.25 give the 2:30 of increased duration expected in column 4
        // of the grid.
        school.worked(school.martin, QDate(2025, 10, 7), "17:30", "19:30", 2.0f, 1.25f, true, 1);
        OvertimeView view(school.s);
        QCOMPARE(view.personList()->count(), 3);
        QCOMPARE(view.personList()->currentText(), QStringLiteral("Max ANCIEN")); // the first person, by name
        // Returns whether the person was found in the list, and selects them; Afficher then reads
        // that choice.
        QVERIFY(view.choosePerson(school.martin));
        view.Afficher();
        QCOMPARE(columnTexts(view.overtimeGrid(), 0),
                 (QStringList{QStringLiteral("mardi 07 octobre 2025"), QStringLiteral("Total"), QStringLiteral("Total absence"),
                              QStringLiteral("Différence")}));
        // The rows read 2:30 for the day, 2:30 in total, 1:00 of absence, and a difference of
        // 1:30, which is 2:30 minus 1:00.
        QCOMPARE(columnTexts(view.overtimeGrid(), 4),
                 (QStringList{QStringLiteral("2:30"), QStringLiteral("2:30"), QStringLiteral("1:00"), QStringLiteral("1:30")}));
        QVERIFY(view.overtimeGrid()->isColumnHidden(5));
        QCOMPARE(columnTexts(view.absenceGrid(), 0),
                 (QStringList{QStringLiteral("Absent"), QStringLiteral("Total"), QStringLiteral("Total heures supp."),
                              QStringLiteral("Différence")}));
        // The absence grid mirrors the same totals from the other side: 1:00 absent against 2:30
        // of overtime, again leaving 1:30.
        QCOMPARE(columnTexts(view.absenceGrid(), 3),
                 (QStringList{QStringLiteral("1:00"), QStringLiteral("1:00"), QStringLiteral("2:30"), QStringLiteral("1:30")}));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("heures.pdf"));
        savePeriodTablePdf(view.overtimePrintJob(), pdf);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Etat des heures supplémentaires pour Léa MARTIN")));
        QVERIFY(text.contains(QStringLiteral("Durée majorée")));
        QVERIFY(text.contains(QStringLiteral("mardi 07 octobre 2025")));
        QVERIFY(!text.contains(QStringLiteral("payées")));
    }

    // Beyond the two periods added here, the School already holds a Maladie entry, which is why
    // the first display lists three rows.
    void absenceFollowUpView()
    {
        School school(Engine::SQLite);
        school.period(QStringLiteral("Absences"), school.durand, QDateTime(QDate(2025, 10, 14), test::t("09:00")),
                      QDateTime(QDate(2025, 10, 15), test::t("10:00")), QStringLiteral("Grève"), test::kSans, QStringLiteral("Mouvement"));
        school.period(QStringLiteral("Autorisation_absence"), school.martin, QDateTime(QDate(2025, 10, 16), test::t("08:00")),
                      QDateTime(QDate(2025, 10, 16), test::t("10:00")), QStringLiteral("Maladie"), test::kSans, QStringLiteral("Motif"));
        AbsenceFollowUpView view(school.s);
        QCOMPARE(view.kindList()->currentText(), QStringLiteral("Toutes"));
        QCOMPARE(view.reasonList()->itemText(0), QStringLiteral("Tous les motifs"));
        QCOMPARE(view.reasonList()->count(), 3);
        view.Afficher();
        QCOMPARE(columnTexts(view.grid(), 1),
                 (QStringList{QStringLiteral("Maladie"), QStringLiteral("Grève"), QStringLiteral("Maladie")}));
        // Sorted by the user on a column: the durations as durations.
        view.grid()->sortByColumn(4, Qt::DescendingOrder);
        QCOMPARE(columnTexts(view.grid(), 4), (QStringList{QStringLiteral("5:00"), QStringLiteral("2:00"), QStringLiteral("1:00")}));
        // Both filters apply only on the next Afficher. The reason "Maladie" together with the
        // kind at index 1 leaves MARTIN's authorisation from 08:00 to 10:00 alone.
        view.reasonList()->setCurrentText(QStringLiteral("Maladie"));
        view.kindList()->setCurrentIndex(1); // authorisations
        view.Afficher();
        QCOMPARE(columnTexts(view.grid(), 0), QStringList{QStringLiteral("Léa MARTIN")});
        QCOMPARE(columnTexts(view.grid(), 5), QStringList{QStringLiteral("Motif")});

        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("absences.xlsx"));
        QVERIFY(view.exportTo(book, true));
        // Row 3 carries the headers and row 4 the first entry. Each print joins its two cells with
        // a space, giving "Personnel Durée" and the person followed by the start date and time.
        QCOMPARE(python(QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                       "print(ws.cell(3,1).value, ws.cell(3,5).value)\nprint(ws.cell(4,1).value, ws.cell(4,3).value)"),
                        book),
                 (QStringList{QStringLiteral("Personnel Durée"), QStringLiteral("Léa MARTIN 16/10/2025 08:00")}));
        const QString pdf = dir.filePath(QStringLiteral("absences.pdf"));
        savePeriodTablePdf(view.printJob(), pdf);
        // The printed title repeats the current filters: all persons and the reason Maladie.
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Etat des absences de : Toutes les personnes pour le motif : Maladie")));

        // Escape closes the dialog.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.isVisible());

        // With a login: only the persons the user may see.
        LoggedIn login(school.s, school.category);
        AbsenceFollowUpView restricted(school.s);
        QCOMPARE(restricted.personList()->count(), 3); // "Toutes les personnes", ANCIEN, MARTIN
        restricted.Afficher();
        // MARTIN appears twice here, since all kinds and reasons are shown once more.
        QCOMPARE(columnTexts(restricted.grid(), 0), (QStringList{QStringLiteral("Léa MARTIN"), QStringLiteral("Léa MARTIN")}));
    }

    void timetableView()
    {
        School school(Engine::SQLite);
        reports::TimetableView view(school.s);
        view.dateEdit()->setDate(QDate(2025, 10, 22));
        // Rebuilds the table from the mode and date currently selected; the date alone does
        // nothing until this call.
        view.Affiche_edt();
        QCOMPARE(view.windowTitle(), QStringLiteral("Emploi du temps pour le mercredi 22 octobre 2025"));
        const PeriodTable &t = view.table()->table();
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.columnCount(), 32);
        QCOMPARE(t.look(1, 4).text, QStringLiteral("Surveillance Loge"));
        // The "Surveillance Loge" band from 08:00 to 12:00 is one merged run covering columns 4 to
        // 11.
        QCOMPARE(t.cellRun(1, 4).last, 11); // the band is one cell
        QCOMPARE(t.toolTip(1, 4), QStringLiteral("De 08:00 à 12:00 Surveillance Loge"));
        // Column 5 lies inside that run, so the status text there is the band's own text.
        QCOMPARE(view.table()->statusTextAt(1, 5), QStringLiteral("De 08:00 à 12:00 Surveillance Loge"));

        view.modeList()->setCurrentIndex(0); // weekly
        view.Affiche_edt();
        // The weekly mode lays out five days side by side: 5 × 32 gives 160 columns, matching the
        // Monday-to-Friday title.
        QCOMPARE(view.table()->table().columnCount(), 160);
        QCOMPARE(view.windowTitle(), QStringLiteral("Emploi du temps du lundi 20 octobre 2025 au vendredi 24 octobre 2025"));
        view.modeList()->setCurrentIndex(1);
        view.dateEdit()->setDate(QDate(2025, 10, 9));
        view.Affiche_edt();
        // On 9 October, row 0's label takes Couleur_absence. The printed page below confirms an
        // "Autorisation d'absence" that day.
        QCOMPARE(view.table()->table().row(0).labelBackground, std::optional<Colour>(Colour(shared().Couleur_absence)));

        // A double-click on a name asks for the person's record.
        QSignalSpy asked(&view, &reports::TimetableView::personRequested);
        // Emitting labelActivated directly stands for the double-click on a name. Row 0 belongs to
        // MARTIN, whose id must come out of personRequested.
        Q_EMIT view.table()->labelActivated(0);
        QCOMPARE(asked.value(0).value(0).toLongLong(), school.martin);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("edt.pdf"));
        savePeriodTablePdf(view.printJob(), pdf);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Emploi du temps pour le jeudi 09 octobre 2025")));
        QVERIFY(text.contains(QStringLiteral("Autorisation d'absence")));

        // The sector panel of an administrator changes the shared flags.
        view.Command2();
        QVERIFY(view.sectorPanel()->isVisibleTo(&view));
        QVERIFY(!view.dateEdit()->isEnabled() && !view.categoryList()->isEnabled());
        // With no login, the button writes to the database itself, so afterwards no sector keeps
        // Affichage_edt set.
        view.findChild<QPushButton *>(QStringLiteral("Bt_tous_non"))->click();
        QCOMPARE(school.s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                     .arg(Store::q(QStringLiteral("Secteur_activite")), Store::q(QStringLiteral("Affichage_edt"))),
                                 {true})
                     .toInt(),
                 0);
        view.backToTimetable();
        QVERIFY(view.dateEdit()->isEnabled());
        // With every sector switched off, row 0 has nothing to draw and is hidden.
        QVERIFY(view.table()->table().row(0).hidden); // nothing left to draw that day
    }

    void timetableSessionChoices()
    {
        School school(Engine::SQLite);
        LoggedIn login(school.s, school.category);
        // sessionDisplay() is process-wide, so it is cleared before the view reads it and again at
        // the end. This keeps other slots from inheriting these choices.
        reports::TimetableView::sessionDisplay().clear();
        reports::TimetableView view(school.s);
        view.dateEdit()->setDate(QDate(2025, 10, 6));
        view.Affiche_edt();
        QCOMPARE(view.categoryList()->count(), 2); // "Tous" and the one category the user sees
        view.Command2();
        // Under a login the panel shows the Note_session label, since choices apply to the session
        // only.
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("Note_session")));
        view.setAllSectors(false);
        view.backToTimetable();
        // The user's own choice: the timetable follows it, the database does not change.
        QVERIFY(view.table()->table().row(0).hidden);
        // No sector has Affichage_edt false in the database, so turning every sector off stayed in
        // the session.
        QCOMPARE(school.s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                     .arg(Store::q(QStringLiteral("Secteur_activite")), Store::q(QStringLiteral("Affichage_edt"))),
                                 {false})
                     .toInt(),
                 0);
        reports::TimetableView::sessionDisplay().clear();
    }

    void mainWindowCommands()
    {
        School school(Engine::SQLite);
        MainWindow w(school.s);
        // The window is sized and shown before commands are checked, because the views open inside
        // its MDI area.
        w.resize(1366, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const char *name : {"M_suivi_decompte_heure_sa", "M_suivi_decompte_heure_sg", "M_suivi_heures_supp", "M_suivi_suivi_absence",
                                 "mnuPersonnelPlanningJournalier", "MnuGestDatabase_recalcul_heure_theorique"})
            QVERIFY2(w.command(QString::fromLatin1(name))->isEnabled(), name);
        w.command(QStringLiteral("M_suivi_decompte_heure_sg"))->trigger();
        // Each command opens a view that the window can find again by name. The sector-group
        // command must give a SectorCountView.
        QVERIFY(qobject_cast<SectorCountView *>(w.findView(QStringLiteral("Decompte_par_sg"))));
        w.command(QStringLiteral("mnuPersonnelPlanningJournalier"))->trigger();
        QVERIFY(w.findView(QStringLiteral("Affichage_edt")));
        w.command(QStringLiteral("M_suivi_heures_supp"))->trigger();
        QVERIFY(w.findView(QStringLiteral("Suivi_heures_supp")));
        {
            // The absence follow-up opens as a modal dialog. The Answerer records and rejects it,
            // so trigger returns.
            Answerer answerer;
            w.command(QStringLiteral("M_suivi_suivi_absence"))->trigger();
            QCOMPARE(answerer.dialogs, QStringList{QStringLiteral("calvenor::tracking::AbsenceFollowUpView")});
        }
        // The recalculation: the question, then the end.
        generateWeekRecords(school.s, QDate(2025, 10, 6));
        // Yes answers the question that starts the recalculation. Its progress dialog is left
        // alone, and the closing notice is then clicked as well, giving the two titles in order.
        Answerer answerer;
        w.command(QStringLiteral("MnuGestDatabase_recalcul_heure_theorique"))->trigger();
        QCOMPARE(answerer.titles, (QStringList{QStringLiteral("Recalcul des heures théoriques"), QStringLiteral("Recalcul terminé")}));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The moc include that follows is
// required because this Q_OBJECT class is defined in the .cpp file.
QTEST_MAIN(TestViewCounts)
#include "test_view_counts.moc"
