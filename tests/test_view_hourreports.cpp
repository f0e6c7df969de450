// The printed statements of hours and weekly schedules from their commands:
// the annual planning's counts with their questions, the weekly planning,
// the modified week, and the statement dialogs of the actual hours. Each
// opens the report preview; its pages are saved and read back.
#include "support/countschool.h"

#include "reports/views/reportcommands.h"
#include "reports/views/reportpreview.h"
#include "shell/reportrequest.h"
#include "app/mainwindow.h"
#include "staff/annualplanning.h"
#include "staff/views/annualplanningmodel.h"
#include "staff/views/annualplanningview.h"
#include "staff/views/modifiedweekview.h"
#include "staff/views/personnelview.h"
#include "staff/views/weeklyplanningview.h"
#include "tracking/views/statementdialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::staff;
using test::School;

namespace {

// Answers the message boxes in the order of `answers` and remembers them;
// other modal dialogs go to `handler`.
class Answerer : public QObject {
public:
    // A message box as it was shown; its title and text are kept so a test can check which
    // question was asked after the box has been answered.
    struct Box {
        QString title;
        QString text;
    };
    // The timer starts here, so an Answerer must exist before the command that opens a dialog is
    // triggered, and it answers only while it is in scope. Polling every 10 ms works because
    // timers still fire inside the modal loop of the box or dialog being waited on.
    explicit Answerer(QList<QMessageBox::StandardButton> answers = {}) : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(10);
    }
    // Every message box answered, in the order they appeared; tests compare its size to count how
    // many questions a command asked.
    QList<Box> boxes;
    // Called for each modal dialog that is not a message box. It stays set, so it would also
    // answer a second dialog; when it is empty, such dialogs are rejected.
    std::function<void(QDialog *)> handler;

private:
    // Only the active modal widget is handled, and only once it is visible, so a box is answered
    // after its modal loop has started rather than while it is still being built.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->windowTitle(), box->text()});
            // Once the listed answers run out, every further box gets Yes. Example: with {No}, the
            // first box is answered No and a second one Yes.
            const QMessageBox::StandardButton answer = m_answers.isEmpty() ? QMessageBox::Yes : m_answers.takeFirst();
            // When the box has no button of the chosen kind, its first button is clicked instead,
            // so the box is still closed.
            QAbstractButton *b = box->button(answer);
            (b ? b : box->buttons().value(0))->click();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            // This branch is reached only for a dialog that is not a message box, since the
            // message-box case is tested first.
            if (handler)
                handler(dialog);
            else
                dialog->reject();
        }
    }
    // Consumed from the front, one answer per box.
    QList<QMessageBox::StandardButton> m_answers;
    // A member rather than a heap timer, so polling stops when the Answerer is destroyed at the
    // end of its block.
    QTimer m_timer;
};

// Collects the visible report previews among the top-level windows. Tests use its size to learn
// whether a command opened a preview, and hidden previews that are still waiting for deletion are
// not counted.
QList<reports::ReportPreview *> previews()
{
    QList<reports::ReportPreview *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<reports::ReportPreview *>(w); p && p->isVisible())
            list << p;
    return list;
}

// Closes every visible preview, then delivers pending deferred deletes, so any preview scheduled
// for deletion by closing is destroyed before the next count.
void closePreviews()
{
    for (reports::ReportPreview *p : previews())
        p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The text of the preview's pages, saved as PDF.
QString pagesText(reports::ReportPreview *p)
{
    // The temporary directory and the PDF inside it are removed when `dir` goes out of scope,
    // which happens after pdftotext has read the file.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("apercu.pdf"));
    p->savePdf(pdf);
    QProcess t;
    // -layout keeps text that is laid out side by side on the same line, so whole phrases like a
    // period heading come out as contiguous text; "-" sends the text to standard output.
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits at most 30 seconds; whatever was written by then is all the test sees, so the contains
    // checks below fail on a truncated result.
    t.waitForFinished(30000);
    // NFKC folds compatibility characters, such as ligatures pdftotext may emit, into plain
    // letters, so the pages compare against ordinary string literals.
    return QString::fromUtf8(t.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Builds the school in an SQLite database, a main window over the same store, and week records for
// both people over two consecutive weeks.
struct Setup : School {
    // The program's frame, through which a view prints its reports.
    std::unique_ptr<MainWindow> window;
    Setup() : School(Engine::SQLite)
    {
        // Built before any view is opened, because views print their reports through the main
        // window.
        window = std::make_unique<MainWindow>(s);
        // The two Mondays are a week apart; the week numbered 41 and the week numbered 42 that the
        // checks below look for come from these records.
        for (const QDate monday : {QDate(2025, 10, 6), QDate(2025, 10, 13)})
            tracking::generateWeekRecords(s, monday, QSet<qint64>{martin, durand});
    }
    // Shows a staff view at a fixed size on the requested tab, then processes events so the tab's
    // children exist before the test looks them up.
    std::unique_ptr<PersonnelView> open(qint64 code, PersonnelView::Tab tab)
    {
        auto v = std::make_unique<PersonnelView>(s, nullptr, code);
        v->resize(1366, 768);
        v->show();
        v->tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        return v;
    }
};

} // namespace

class TestViewHourReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Skipping here skips the whole test case, since every test reads its pages back through
    // pdftotext.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is needed to read the pages back");
    }
    // Runs after each test function, so a preview left open by a failed check does not add to the
    // next test's count.
    void cleanup() { closePreviews(); }
    void countsFromTheAnnualPlanning();
    void weeklyPlanningAndModifiedWeek();
    void statementDialogs();
};

void TestViewHourReports::countsFromTheAnnualPlanning()
{
    Setup f;
    auto v = f.open(f.martin, PersonnelView::HoraireAnnuel);
    auto *planning = v->findChild<AnnualPlanningView *>();
    auto *model = qobject_cast<PlanningModel *>(planning->grid()->model());
    // The context menu has to be prepared on a day's cell before the count actions are fetched;
    // both are expected to be enabled from then on.
    QVERIFY(planning->prepareContextMenu(model->indexOf(QDate(2025, 10, 6))));
    QAction *byMonth = planning->commandAction(PlanningCommand::ImprimerDecompte);
    QAction *byWeek = planning->commandAction(PlanningCommand::ImprimerDecompteSemaine);
    QVERIFY(byMonth->isEnabled() && byWeek->isEnabled());

    // "Annuler" prints nothing.
    {
        // Cancel on the recalculation question stops the command before any preview opens.
        Answerer a({QMessageBox::Cancel});
        byMonth->trigger();
        QCOMPARE(a.boxes.size(), 1);
        QCOMPARE(a.boxes[0].title, QStringLiteral("Décompte des heures par secteur d'activité"));
        QVERIFY(a.boxes[0].text.startsWith(QStringLiteral("Souhaitez vous lancer un recalcul avant l'affichage du tableau ? ")));
        QCOMPARE(previews().size(), 0);
    }
    {
        // No skips the recalculation, and the month-by-month count opens over the whole year.
        Answerer a({QMessageBox::No});
        byMonth->trigger();
        QCOMPARE(previews().size(), 1);
        reports::ReportPreview *p = previews().first();
        QCOMPARE(p->windowTitle(), QStringLiteral("liste des heures de la journée par mois"));
        const QString text = pagesText(p);
        for (const QString &expected : {QStringLiteral("Liste des heures pour : Léa MARTIN"), QStringLiteral("Période du 01/09/2025 au 31/08/2026"),
                                        QStringLiteral("Octobre 2025"), QStringLiteral("mardi 14/10/2025"), QStringLiteral("H - Heures")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text.left(2000)));
        closePreviews();
    }
    // By week: the first time without the recalculation question, then the
    // form; the second time both questions.
    {
        Answerer a({QMessageBox::No});
        byWeek->trigger();
        // Only the detail question is asked here. Answering No gives week totals without the day
        // lines, and stores "0" as the detail flag.
        QCOMPARE(a.boxes.size(), 1);
        QCOMPARE(a.boxes[0].title, QStringLiteral("Décompte des heures par semaine"));
        QCOMPARE(a.boxes[0].text, QStringLiteral("Souhaitez vous un affichage détaillé ?"));
        QCOMPARE(previews().size(), 1);
        QCOMPARE(previews().first()->windowTitle(), QStringLiteral("liste des heures de la journée par semaine"));
        const QString text = pagesText(previews().first());
        QVERIFY(text.contains(QStringLiteral("Semaine n°42 du 13/10/2025 au 19/10/2025")));
        QVERIFY(!text.contains(QStringLiteral("mardi 14/10/2025")));
        QCOMPARE(dayListDetailFlag(), QStringLiteral("0"));
        closePreviews();
    }
    {
        // Yes to both the recalculation and the detailed display, so the day lines are printed and
        // the flag becomes "1".
        Answerer a({QMessageBox::Yes, QMessageBox::Yes});
        byWeek->trigger();
        QCOMPARE(a.boxes.size(), 2);
        QCOMPARE(previews().size(), 1);
        QVERIFY(pagesText(previews().first()).contains(QStringLiteral("mardi 14/10/2025")));
        QCOMPARE(dayListDetailFlag(), QStringLiteral("1"));
    }
}

void TestViewHourReports::weeklyPlanningAndModifiedWeek()
{
    Setup f;
    auto v = f.open(f.durand, PersonnelView::HoraireHebdomadaire);
    auto *weekly = v->findChild<WeeklyPlanningView *>();
    QVERIFY(weekly);
    // Prints the displayed weekly planning directly, without any question.
    weekly->Imprimer();
    QCOMPARE(previews().size(), 1);
    reports::ReportPreview *p = previews().first();
    QCOMPARE(p->windowTitle(), QStringLiteral("Planning hebdomadaire"));
    QString text = pagesText(p);
    for (const QString &expected : {QStringLiteral("Paul DURAND - Planning du 13/10/2025 au 07/11/2025"), QStringLiteral("Total semaine : 20:00"),
                                    QStringLiteral("Accueil"), QStringLiteral("Signature de l'interessé(e):")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text.left(2000)));
    closePreviews();

    // The view is given a mid-week day, and the report covers the Monday-to-Sunday week that
    // contains it.
    ModifiedWeekView week(f.s, f.martin, QDate(2025, 10, 15), false);
    week.resize(1366, 768);
    week.show();
    // Processes events so the view is filled before it prints.
    QApplication::processEvents();
    week.Imprimer();
    QCOMPARE(previews().size(), 1);
    p = previews().first();
    QCOMPARE(p->windowTitle(), QStringLiteral("Semaine modifié"));
    text = pagesText(p);
    for (const QString &expected : {QStringLiteral("Semaine modifiée du 13/10/2025 au 19/10/2025 pour Léa MARTIN"),
                                    QStringLiteral("Total semaine : 47:30"), QStringLiteral("Ménage")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text.left(2000)));
}

void TestViewHourReports::statementDialogs()
{
    Setup f;
    // The school year is set in the shared values before the main window is built over the store.
    shared().Annee_scolaire = 2025;
    MainWindow w(f.s);
    // The statement command is looked up by its name in the main window.
    QAction *statement = w.command(QStringLiteral("releve_heure"));
    QVERIFY(statement && statement->isEnabled());
    // Léa Martin, October.
    {
        Answerer a;
        // The first person entry is "Tout le monde"; the handler picks one person by data and the
        // month by its number, 10, rather than by position.
        a.handler = [&](QDialog *d) {
            auto *dialog = qobject_cast<tracking::HoursStatementDialog *>(d);
            QVERIFY(dialog);
            QComboBox *person = dialog->personList();
            QCOMPARE(person->itemText(0), QStringLiteral("Tout le monde"));
            person->setCurrentIndex(person->findData(f.martin));
            dialog->monthList()->setCurrentIndex(dialog->monthList()->findData(10));
            dialog->accept();
        };
        statement->trigger();
    }
    QCOMPARE(previews().size(), 1);
    reports::ReportPreview *p = previews().first();
    QCOMPARE(p->windowTitle(), QStringLiteral("Relevé d'heures"));
    QString text = pagesText(p);
    // The period runs over whole weeks, from the Monday of the week holding the first day of the
    // month to the Sunday of the week holding its last day.
    for (const QString &expected : {QStringLiteral("MARTIN Léa"), QStringLiteral("Semaines du 29/09/2025 au 02/11/2025"),
                                    QStringLiteral("Semaine n°41 du 06/10/2025 au 12/10/2025"), QStringLiteral("Ménage")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text.left(2000)));
    // Only the chosen person is printed.
    QVERIFY(!text.contains(QStringLiteral("DURAND")));
    closePreviews();

    // The day list of a person by week, printed right after start-up: the
    // detail flag nobody set yet gives the weeks' totals only.
    dayListDetailFlag().clear();
    {
        // No answers the single question, whose title is checked below; the handler then picks the
        // person and the by-week layout.
        Answerer a({QMessageBox::No});
        a.handler = [&](QDialog *d) {
            auto *dialog = qobject_cast<tracking::DayListDialog *>(d);
            QVERIFY(dialog);
            dialog->personList()->setCurrentIndex(dialog->personList()->findData(f.martin));
            dialog->byWeek()->setChecked(true);
            dialog->accept();
        };
        // Returns true here once the dialog has been accepted.
        QVERIFY(tracking::chooseDayList(f.s, &w));
        QCOMPARE(a.boxes.size(), 1);
        QCOMPARE(a.boxes[0].title, QStringLiteral("Decompte des heures"));
    }
    QCOMPARE(previews().size(), 1);
    QCOMPARE(previews().first()->windowTitle(), QStringLiteral("liste des heures de la journée par semaine"));
    text = pagesText(previews().first());
    QVERIFY(text.contains(QStringLiteral("Période du 01/09/2025 au 31/08/2026")));
    QVERIFY(text.contains(QStringLiteral("Semaine n°41 du 06/10/2025 au 12/10/2025")));
    // With the flag cleared, the week is printed as a total only, without its day lines.
    QVERIFY(!text.contains(QStringLiteral("lundi 06/10/2025")));
}

QTEST_MAIN(TestViewHourReports)
#include "test_view_hourreports.moc"
