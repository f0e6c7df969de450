// The views of the hours actually worked: the week view generating its week
// on first opening, its commands with their confirmations, undo and redo, the
// overtime kind of the activity dialog, the comment and the deletion of the
// week, the read-only view and the night grid; the automatic entry of last
// week at start-up; the statement dialogs.
#include "support/testdb.h"

#include "store/timevalues.h"
#include "shell/sharedvalues.h"
#include "app/mainwindow.h"
#include "store/errors.h"
#include "store/store.h"
#include "tracking/actualhours.h"
#include "tracking/views/automaticentry.h"
#include "tracking/views/hoursyearview.h"
#include "office/periodtable.h"
#include "widgets/periodtableview.h"
#include "shell/users.h"
#include "shell/startup.h"
#include "app/startupsequence.h"
#include "store/workstation.h"
#include "weeks/views/datetimedialog.h"
#include "tracking/views/statementdialogs.h"
#include "tracking/views/weekhoursview.h"
#include "weeks/activity.h"
#include "weeks/views/activitydialog.h"
#include "weeks/views/weekgridview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QUndoStack>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::tracking;
using calvenor::test::TestDatabase;

namespace {

// Parses "HH:mm"; a malformed string gives an invalid QTime.
QTime t(const char *hhmm) { return QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("HH:mm")); }

// Answers message boxes with `answer` (remembering them) and hands other
// modal dialogs to the test's handler.
class Answerer : public QObject {
public:
    // A 15 ms timer polls for the active modal widget. A modal dialog runs its own event loop, so
    // the timer keeps firing while exec() blocks the test, and this is how the test answers
    // dialogs opened inside synchronous calls.
    explicit Answerer(QMessageBox::StandardButton answer = QMessageBox::Yes) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(15);
    }
    // Applies only to boxes that appear afterwards.
    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    // Titles of the message boxes answered, in order; other dialogs are not recorded here.
    QStringList titles;
    // Counts the modal widgets that are not message boxes; tests wait on it with QTRY_COMPARE to
    // know the handler has run.
    int handled = 0;
    std::function<void(QWidget *)> handler;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // Ticks with no modal widget, or with one not yet shown, do nothing, so a dialog still
        // being built is not clicked.
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            titles << box->windowTitle();
            // If the box lacks the requested button, its first button is clicked instead, so the
            // box still closes and the test is not left hanging.
            QAbstractButton *b = box->button(m_answer);
            (b ? b : box->buttons().value(0))->click();
            return;
        }
        ++handled;
        // Without a handler, a QDialog is rejected; a modal widget that is not a QDialog is left
        // open.
        if (handler)
            handler(modal);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

QList<ErrorReport> &errorReports()
{
    // A function-local static, so the list exists on the first use by the error sink; init()
    // clears it before each test.
    static QList<ErrorReport> r;
    return r;
}

// A Monday; the tests' captions and headers show it as week 41, 06/10/2025 to 12/10/2025.
const QDate kMonday(2025, 10, 6);

// A school with a template of two activities a day, and two persons on it:
// a day worker and a night worker.
struct Setup {
    // db is declared before s, and members are initialised in declaration order, so the reference
    // s is bound to a live store.
    TestDatabase db{Engine::SQLite};
    Store &s = db.store();
    qint64 day = 0;
    qint64 night = 0;
    // The table of worked-hours activities, which day_ and the tests read back.
    const weeks::ActivityTable &table = weeks::ActivityTable::actualHours();

    Setup()
    {
        // Runs before the templates are built, because addTemplate reads the sector values from
        // shared().
        Init_logiciel(s, shared());
        const qint64 tpl = s.insert(QStringLiteral("Modele_semaine"), {QStringLiteral("Nom Semaine")}, {QStringLiteral("Type")},
                                    QStringLiteral("Code semaine"));
        // Weekdays 1 to 5, Monday to Friday: 4 h of Ménage plus 3 h of Cuisine makes 7 h a day and
        // 35 h a week, the totals the tests expect.
        for (int d = 1; d <= 5; ++d) {
            addTemplate(tpl, d, "08:00", "12:00", QStringLiteral("Ménage"));
            addTemplate(tpl, d, "13:00", "16:00", QStringLiteral("Cuisine"));
        }
        const qint64 nightTpl = s.insert(QStringLiteral("Modele_semaine"), {QStringLiteral("Nom Semaine")},
                                         {QStringLiteral("Nuit")}, QStringLiteral("Code semaine"));
        // A single activity on Monday, from 21:00 to 06:00 the next morning: 9 hours, the night
        // worker's total.
        addTemplate(nightTpl, 1, "21:00", "06:00", QStringLiteral("Veille"));
        day = person(QStringLiteral("MARTIN"), false, tpl);
        night = person(QStringLiteral("VEILLEUR"), true, nightTpl);
    }
    void addTemplate(qint64 tpl, int weekday, const char *start, const char *end, const QString &comment)
    {
        weeks::Activity a;
        a.owner = tpl;
        a.weekday = weekday;
        a.start = t(start);
        a.end = t(end);
        a.duration = weeks::activityDuration(a.start, a.end, true);
        a.comment = comment;
        a.activitySector = shared().Secteur_activite_aucun;
        a.geographicSector = shared().Secteur_geographique_aucun;
        weeks::insertActivity(s, weeks::ActivityTable::templates(), a);
    }
    qint64 person(const QString &name, bool nightWork, qint64 tpl)
    {
        // The contract runs from 01/09/2025 to 31/08/2026, without a fixed schedule.
        const qint64 code = s.insert(QStringLiteral("Personnel"),
                                     {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                                      QStringLiteral("travail_nuit"), QStringLiteral("Horaire fixe")},
                                     {name, QStringLiteral("Anne"), QDate(2025, 9, 1), QDate(2026, 8, 31), nightWork, false},
                                     QStringLiteral("Code personnel"));
        // One schedule row per week: 01/09/2025 is a Monday, and stepping seven days until
        // 01/12/2025 gives 13 Mondays, the last on 24/11/2025; weeks after that have no template.
        for (QDate m(2025, 9, 1); m < QDate(2025, 12, 1); m = m.addDays(7))
            s.insertRow(QStringLiteral("Horaire annuel"),
                        {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                        {code, m, tpl});
        return code;
    }
    QStringList day_(qint64 record, int weekday)
    {
        QStringList r;
        // Each activity becomes "start-end", e.g. "08:00-12:00", so a day can be compared with a
        // plain list.
        for (const weeks::Activity &a : weeks::activitiesOfDay(s, table, record, weekday))
            r << a.start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + a.end.toString(QStringLiteral("HH:mm"));
        return r;
    }
    // Dereferences both the record and its total, so the week must already exist and have a stored
    // total.
    float storedTotal(qint64 person) { return *findWeekRecord(s, person, kMonday)->total; }
};

QPoint centre(weeks::WeekGridView *grid, int row, int column)
{
    const QRect r = grid->cellRect(row, column);
    // The point is the middle of the column in viewport coordinates, at the height of the cell's
    // centre; it is handed to mouse events on the grid's viewport.
    const int x = grid->columnViewportPosition(column) + grid->columnWidth(column) / 2;
    return QPoint(x, r.center().y());
}

// Start-up's questions answered from a list ("Non" when it runs out).
class ScriptedStartup : public StartupDialogs {
public:
    QList<bool> answers;
    QStringList asked;
    bool ask(QMessageBox::Icon, const QString &title, const QString &, QWidget *, const QString &) override
    {
        asked << title;
        // When the answers run out, every further question gets "Non".
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void inform(QMessageBox::Icon, const QString &, const QString &, QWidget *) override {}
    bool showSplash() const override { return false; }
};

} // namespace

class TestViewTracking : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Closing the views opened by the tests must not end the application between tests.
        QApplication::setQuitOnLastWindowClosed(false);
        // Errors are collected rather than shown, so each test can check at its end that none were
        // raised.
        ErrorReporter::setSink([](const ErrorReport &r) { errorReports().append(r); });
    }
    void init() { errorReports().clear(); }

    void weekIsGeneratedOnFirstOpening()
    {
        Setup setup;
        // Opened on Wednesday, kMonday plus 2 days; the caption shows the view settles on the week
        // from Monday 06/10.
        WeekHoursView view(setup.s, setup.day, kMonday.addDays(2));
        // Before display() no record exists and the view is in "Ajout" mode; display() creates the
        // week and switches to "Modification".
        QCOMPARE(view.Type_saisie(), QStringLiteral("Ajout"));
        QCOMPARE(view.caption(), QStringLiteral("Saisie de le semaine n°41 du 06/10/2025 au 12/10/2025 pour Anne MARTIN"));
        view.display();
        QVERIFY(errorReports().isEmpty());
        QCOMPARE(view.Type_saisie(), QStringLiteral("Modification"));
        QVERIFY(view.A_rafraichir());
        QCOMPARE(view.grid()->model()->columnCount(), 62);
        QCOMPARE(view.totalText(), QStringLiteral("35:00"));
        QCOMPARE(view.theoreticalText(), QStringLiteral("35:00"));
        QCOMPARE(view.grid()->grid().dayTotalText(3), QStringLiteral("7:00"));
        // Reopening finds the same record; nothing is generated twice.
        WeekHoursView again(setup.s, setup.day, kMonday);
        again.display();
        QCOMPARE(again.Numero_horaire_saisie(), view.Numero_horaire_saisie());
        QVERIFY(!again.A_rafraichir());
        QCOMPARE(setup.s.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Store::q(QStringLiteral("Horaire_reel")))).toInt(), 1);
    }

    void readOnlyWeekIsNeitherGeneratedNorEdited()
    {
        Setup setup;
        // The fourth argument opens the view read-only.
        WeekHoursView view(setup.s, setup.day, kMonday, true);
        view.display();
        // A read-only view does not generate the week, so it stays in "Ajout" and no record is
        // written.
        QCOMPARE(view.Type_saisie(), QStringLiteral("Ajout"));
        QVERIFY(!findWeekRecord(setup.s, setup.day, kMonday));
        QCOMPARE(view.contextMenu(view.grid()->grid().hit(1, 20)), nullptr);
        // Once the week exists, the read-only view shows its total but still offers no context
        // menu and no deletion.
        generateWeekRecords(setup.s, kMonday);
        WeekHoursView shown(setup.s, setup.day, kMonday, true);
        shown.display();
        QCOMPARE(shown.totalText(), QStringLiteral("35:00"));
        QCOMPARE(shown.contextMenu(shown.grid()->grid().hit(1, 20)), nullptr);
        QVERIFY(!shown.findChild<QPushButton *>(QStringLiteral("Supprimer"))->isEnabled());
    }

    // Copy, paste, day paste, modify through the dialog and delete, each undone
    // and redone; the stored week total follows the grid.
    void commandsAndUndo()
    {
        // The view is shown and exposed because the double-click later needs real cell geometry.
        Setup setup;
        WeekHoursView view(setup.s, setup.day, kMonday);
        view.resize(1100, 520);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const qint64 record = view.Numero_horaire_saisie();
        QVERIFY(record != 0);
        weeks::WeekGridView *grid = view.grid();
        QUndoStack *undo = view.undoStack();
        // Says "Yes" to every confirmation until setAnswer changes it.
        Answerer answerer;

        // Copy Monday's Ménage, paste it on Saturday at 09:00.
        view.setHit(grid->grid().hit(1, 12));
        // Copies the activity under the hit, Monday's Ménage.
        view.Popup_copier();
        // The paste keeps the copied length of 4 hours and starts it at the hit's time, so
        // Saturday gets 09:00-13:00 and the total goes from 35 to 39.
        view.setHit(grid->grid().hit(6, 13));
        view.Popup_coller();
        QCOMPARE(setup.day_(record, 6), QStringList{QStringLiteral("09:00-13:00")});
        // The pasted activity carries Saturday's own date, kMonday plus 5 days.
        QCOMPARE(weeks::activitiesOfDay(setup.s, setup.table, record, 6).first().day, kMonday.addDays(5));
        QCOMPARE(view.totalText(), QStringLiteral("39:00"));
        QCOMPARE(setup.storedTotal(setup.day), 39.0f);
        // Undo restores the stored total along with the grid, 39 back to 35.
        undo->undo();
        QVERIFY(setup.day_(record, 6).isEmpty());
        QCOMPARE(setup.storedTotal(setup.day), 35.0f);
        undo->redo();
        QCOMPARE(setup.day_(record, 6), QStringList{QStringLiteral("09:00-13:00")});

        // Cut Tuesday onto Sunday, after the confirmation.
        view.setHit(grid->grid().hit(2, 20));
        // Cuts Tuesday's two activities; pasting them on Sunday asks for the "Duplication de
        // journée" confirmation, which is answered "Yes".
        view.Popup_couper_journee();
        view.setHit(grid->grid().hit(7, 20));
        view.Popup_coller_journee();
        QCOMPARE(answerer.titles.last(), QStringLiteral("Duplication de journée"));
        QCOMPARE(setup.day_(record, 7), (QStringList{QStringLiteral("08:00-12:00"), QStringLiteral("13:00-16:00")}));
        QVERIFY(setup.day_(record, 2).isEmpty());
        // After the day paste, the day clipboard reads 0.
        QCOMPARE(view.dayClipboard(), 0);
        // A single undo brings Tuesday back and empties Sunday again.
        undo->undo();
        QCOMPARE(setup.day_(record, 2), (QStringList{QStringLiteral("08:00-12:00"), QStringLiteral("13:00-16:00")}));
        QVERIFY(setup.day_(record, 7).isEmpty());

        // Modify Wednesday's Cuisine through the dialog: end at 17:00, overtime to be paid.
        QString overtimeShown;
        // The handler runs from the Answerer's timer inside the dialog's exec(); a failed QVERIFY
        // here only returns from the lambda, not from the test.
        answerer.handler = [&](QWidget *w) {
            auto *dialog = qobject_cast<weeks::ActivityDialog *>(w);
            QVERIFY(dialog);
            auto *overtime = dialog->findChild<QComboBox *>(QStringLiteral("Combo_heure_supp"));
            overtimeShown = overtime->currentText();
            // Index 1 is stored as overtime 1, checked below; an existing activity first shows
            // "Non".
            overtime->setCurrentIndex(1);
            dialog->findChild<QTimeEdit *>(QStringLiteral("Heure_fin"))->setTime(t("17:00"));
            dialog->findChild<QPushButton *>(QStringLiteral("Enregistrer"))->click();
        };
        // Double-clicking Wednesday's Cuisine opens the activity dialog on it.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, 3, 32));
        QTRY_COMPARE(answerer.handled, 1);
        QCOMPARE(overtimeShown, QStringLiteral("Non"));
        QCOMPARE(setup.day_(record, 3), (QStringList{QStringLiteral("08:00-12:00"), QStringLiteral("13:00-17:00")}));
        QCOMPARE(weeks::activitiesOfDay(setup.s, setup.table, record, 3).last().overtime, 1);
        // Saturday's 4 hours are still there and Sunday's were undone: 39 plus the extra hour to
        // 17:00 gives 40; undoing brings back 39.
        QCOMPARE(setup.storedTotal(setup.day), 40.0f);
        undo->undo();
        QCOMPARE(setup.day_(record, 3).last(), QStringLiteral("13:00-16:00"));
        QCOMPARE(setup.storedTotal(setup.day), 39.0f);

        // A new activity on a free cell: "Heures à récuperer", working time.
        answerer.handler = [&](QWidget *w) {
            // For a new activity the dialog starts on "Heures à récuperer", which is stored as
            // overtime 2 and counted as working time.
            auto *dialog = qobject_cast<weeks::ActivityDialog *>(w);
            overtimeShown = dialog->findChild<QComboBox *>(QStringLiteral("Combo_heure_supp"))->currentText();
            dialog->findChild<QTimeEdit *>(QStringLiteral("Heure_fin"))->setTime(t("18:00"));
            dialog->findChild<QPushButton *>(QStringLiteral("Enregistrer"))->click();
        };
        view.setHit(grid->grid().hit(4, 45)); // Thursday 17:00
        // On a free cell, editActivity opens the dialog for a new activity starting at that cell's
        // time, here 17:00.
        view.editActivity();
        QTRY_COMPARE(answerer.handled, 2);
        QCOMPARE(overtimeShown, QStringLiteral("Heures à récuperer"));
        const weeks::Activity added = weeks::activitiesOfDay(setup.s, setup.table, record, 4).last();
        QCOMPARE(added.start, t("17:00"));
        QCOMPARE(added.day, kMonday.addDays(3));
        QCOMPARE(added.overtime, 2);
        QVERIFY(added.workTime);

        // Delete it after the confirmation; answering "Non" keeps it.
        answerer.setAnswer(QMessageBox::No);
        // Thursday has its two activities plus the new one: 3 before the deletion, 2 after it.
        view.setHit(grid->grid().hit(4, 46));
        view.Popup_supprimer();
        QCOMPARE(setup.day_(record, 4).size(), 3);
        answerer.setAnswer(QMessageBox::Yes);
        view.Popup_supprimer();
        QCOMPARE(answerer.titles.last(), QStringLiteral("Suppression de l'activité"));
        QCOMPARE(setup.day_(record, 4).size(), 2);
        undo->undo();
        QCOMPARE(setup.day_(record, 4).size(), 3);
        QVERIFY(errorReports().isEmpty());
    }

    void commentAndDeletion()
    {
        Setup setup;
        {
            WeekHoursView view(setup.s, setup.day, kMonday);
            view.display();
            // The comment is typed with a bare line feed and read back from the record with
            // "\r\n".
            view.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("Réunion\nlundi"));
            view.Enregistrer();
            // Saving accepts the view's dialog.
            QCOMPARE(view.result(), int(QDialog::Accepted));
        }
        QCOMPARE(findWeekRecord(setup.s, setup.day, kMonday)->comment, QStringLiteral("Réunion\r\nlundi"));
        Answerer answerer(QMessageBox::No);
        {
            WeekHoursView view(setup.s, setup.day, kMonday);
            view.display();
            view.Supprimer(); // "Non": the week stays, the view closes
            QCOMPARE(answerer.titles, QStringList{QStringLiteral("Suppression")});
            QVERIFY(findWeekRecord(setup.s, setup.day, kMonday));
        }
        answerer.setAnswer(QMessageBox::Yes);
        WeekHoursView view(setup.s, setup.day, kMonday);
        view.display();
        view.Supprimer();
        // After a deletion the view asks for a refresh of whatever showed the week.
        QVERIFY(view.A_rafraichir());
        QVERIFY(!findWeekRecord(setup.s, setup.day, kMonday));
        // The details table is empty again: only this week had been generated, and its activities
        // went with it.
        QCOMPARE(setup.s.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Store::q(QStringLiteral("Detail_horaire_reel")))).toInt(), 0);
    }

    void nightWorkerGrid()
    {
        Setup setup;
        WeekHoursView view(setup.s, setup.night, kMonday);
        view.display();
        // A person with travail_nuit set gets the night grid.
        QVERIFY(view.VeilleurNuit());
        weeks::WeekGridView *grid = view.grid();
        QCOMPARE(grid->model()->columnCount(), 62);
        // Monday is the second row; 21:00-06:00 covers columns 13 to 48.
        const QList<weeks::GridBlock> blocks = grid->grid().blocks(2);
        // The whole night activity is one block on Monday's row.
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().first, 13);
        QCOMPARE(blocks.first().last, 48);
        QCOMPARE(view.totalText(), QStringLiteral("9:00"));
    }

    // The year view: rows of the persons the user may see, the weeks'
    // colours, the rights per row, opening a week, and the bulk commands
    // acting on the rows the user may write only.
    void yearView()
    {
        Setup setup;
        // Looks a category up by name; an unknown name gives 0.
        const auto category = [&](const QString &name) {
            return setup.s.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                      .arg(Store::q(QStringLiteral("Id_categorie")), Store::q(QStringLiteral("Categorie_personnel")),
                                           Store::q(QStringLiteral("Nom"))),
                                  {name}).toLongLong();
        };
        const qint64 tos = category(QStringLiteral("TOS"));
        const qint64 vie = category(QStringLiteral("Vie scolaire"));
        const qint64 admin = category(QStringLiteral("Administratif"));
        // The smallest week code is the first template Setup inserted, the day one.
        const qint64 tpl = setup.s.scalar(QStringLiteral("SELECT min(%1) FROM %2").arg(Store::q(QStringLiteral("Code semaine")), Store::q(QStringLiteral("Modele_semaine")))).toLongLong();
        // Two more persons on the day template, both given categories below.
        const qint64 late = setup.person(QStringLiteral("ARRIVEE"), false, tpl);
        const qint64 hidden = setup.person(QStringLiteral("CACHEE"), false, tpl);
        const auto setCategory = [&](qint64 code, qint64 cat) {
            setup.s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(Store::q(QStringLiteral("Personnel")), Store::q(QStringLiteral("Id_categorie")), Store::q(QStringLiteral("Code personnel"))), {cat, code});
        };
        setCategory(setup.day, tos);
        setCategory(late, tos);
        setCategory(setup.night, vie);
        setCategory(hidden, admin);
        // ARRIVEE's contract now starts on 13/10/2025, the week after kMonday, so kMonday falls
        // before the contract for that row.
        setup.s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(Store::q(QStringLiteral("Personnel")), Store::q(QStringLiteral("Debut")), Store::q(QStringLiteral("Code personnel"))), {QDate(2025, 10, 13), late});
        generateWeekRecords(setup.s, kMonday);
        // The day worker's week changed by hand: orange.
        storeRecordTotal(setup.s, findWeekRecord(setup.s, setup.day, kMonday)->key, 30.0f);

        // Write right on TOS, read right on "Vie scolaire", nothing on "Administratif": CACHEE is
        // not listed, VEILLEUR is read-only, MARTIN and ARRIVEE are writable.
        const qint64 user = users::createUser(setup.s, QStringLiteral("Agent"), QStringLiteral("pw"), rightStandardUser);
        users::setUserRight(setup.s, user, tos, QStringLiteral("Ecriture"));
        users::setUserRight(setup.s, user, vie, QStringLiteral("Lecture"));
        shared().Code_utilisateur = user;
        shared().Droit_utilisateur = rightStandardUser;
        shared().Annee_scolaire = 2025;
        // The destructor resets the shared user even if a failed check returns early, so later
        // tests run as administrator again.
        struct LogOut {
            ~LogOut()
            {
                shared().Code_utilisateur.reset();
                shared().Droit_utilisateur = rightAdministrator;
            }
        } logOut;

        HoursYearView view(setup.s);
        view.resize(1200, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const PeriodTable &table = view.table()->table();
        // Three rows: CACHEE, in a category the user has no right on, is left out.
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.row(0).label, QStringLiteral("Anne ARRIVEE"));
        QCOMPARE(table.row(2).label, QStringLiteral("Anne VEILLEUR"));
        QVERIFY(table.row(2).readOnly && !table.row(1).readOnly);
        QCOMPARE(table.column(0).date, QDate(2025, 9, 1));
        // The column of kMonday; its headers give the month and year and the week number.
        const int column = table.columnOf(kMonday);
        QCOMPARE(table.headerText(0, column), QStringLiteral("10-25"));
        QCOMPARE(table.headerText(1, column), QStringLiteral("41"));
        const auto colour = [&](int row, int col) { return view.table()->table().background(row, col); };
        QCOMPARE(colour(0, column), 8421504u); // before the contract
        QCOMPARE(colour(1, column), 27391u);   // changed
        QCOMPARE(colour(2, column), 65280u);   // as generated
        QCOMPARE(colour(1, column + 1), 16777215u);

        Answerer answerer;
        // A row the user may only read: the message, no week view.
        view.setCurrentCell(2, column + 1);
        // VEILLEUR's row is read-only: the user gets the "Saisie des horaires" message and no week
        // view opens.
        view.Affiche_semaine();
        QCOMPARE(answerer.titles, QStringList{QStringLiteral("Saisie des horaires")});
        QCOMPARE(answerer.handled, 0);

        // Opening a white week generates it; closing redraws the row green.
        answerer.handler = [&](QWidget *w) {
            // Double-clicking MARTIN's empty week opens the week view, which generates the week,
            // hence "Modification"; closing it redraws the row.
            auto *week = qobject_cast<WeekHoursView *>(w);
            QVERIFY(week);
            QCOMPARE(week->Type_saisie(), QStringLiteral("Modification"));
            week->findChild<QPushButton *>(QStringLiteral("Fermer"))->click();
        };
        QTest::mouseDClick(view.table()->viewport(), Qt::LeftButton, {}, view.table()->cellRect(1, column + 1).center());
        QTRY_COMPARE(answerer.handled, 1);
        QTRY_COMPARE(colour(1, column + 1), 65280u);

        // Generating a week for all writes only the rows the user may write.
        view.setCurrentCell(1, column + 2);
        // Writes the week of kMonday plus 14 days for MARTIN and ARRIVEE only; VEILLEUR and CACHEE
        // get nothing.
        view.Saisie_semaine_globale();
        QVERIFY(findWeekRecord(setup.s, setup.day, kMonday.addDays(14)));
        QVERIFY(findWeekRecord(setup.s, late, kMonday.addDays(14)));
        QVERIFY(!findWeekRecord(setup.s, setup.night, kMonday.addDays(14)));
        QVERIFY(!findWeekRecord(setup.s, hidden, kMonday.addDays(14)));

        // Deleting one day of the week for all: the writable rows only.
        answerer.handler = [&](QWidget *w) {
            // The date is chosen in this dialog; a confirmation box follows, answered "Yes".
            auto *chooser = qobject_cast<weeks::DateTimeDialog *>(w);
            QVERIFY(chooser);
            chooser->findChild<QCalendarWidget *>(QStringLiteral("Jour"))->setSelectedDate(kMonday);
            chooser->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        };
        view.Effacer_journee();
        QTRY_COMPARE(answerer.handled, 2);
        QCOMPARE(answerer.titles.last(), QStringLiteral("Suppression des semaine saisies"));
        // 28 is the generated 35 hours less Monday's 7, not the hand-set 30 less 7; VEILLEUR's
        // read-only week keeps its 9 hours.
        QCOMPARE(*findWeekRecord(setup.s, setup.day, kMonday)->total, 28.0f);
        QCOMPARE(*findWeekRecord(setup.s, setup.night, kMonday)->total, 9.0f);

        // Deleting the week for all, then for one person.
        view.setCurrentCell(1, column);
        // On kMonday's column the global deletion removes only the writable rows' weeks, and
        // MARTIN's cell goes back to the colour of an absent week.
        view.Effacement_semaine_globale();
        QVERIFY(!findWeekRecord(setup.s, setup.day, kMonday));
        QVERIFY(findWeekRecord(setup.s, setup.night, kMonday));
        QCOMPARE(colour(1, column), 16777215u);
        view.setCurrentCell(0, column + 2);
        // On ARRIVEE's row only that person's week is deleted; MARTIN's week of the same date
        // stays.
        view.Effacement_semaine_personne();
        QVERIFY(!findWeekRecord(setup.s, late, kMonday.addDays(14)));
        QVERIFY(findWeekRecord(setup.s, setup.day, kMonday.addDays(14)));
        QVERIFY(errorReports().isEmpty());
    }

    void automaticEntry()
    {
        Setup setup;
        MainWindow window(setup.s);
        int opened = 0;
        // The year-view command is replaced by a counter, so the "Oui" to opening the year view
        // shows up as opened == 1.
        window.setCommand(QStringLiteral("Saisie_heure"), [&] { ++opened; });
        // A fixed date keeps the test independent of the real calendar.
        const QDate today(2025, 10, 15); // the previous week is that of 06/10/2025
        QStringList asked;
        QList<bool> answers;
        const AskQuestion ask = [&](const QString &title, const QString &text) {
            asked << title + QStringLiteral(" | ") + text;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        // "Non": nothing written.
        AutomaticEntryResult r = Saisie_automatique_suivi_heures(setup.s, &window, ask, today);
        // Declining writes nothing: both persons still lack the week.
        QCOMPARE(r.outcome, AutomaticEntryResult::Declined);
        QCOMPARE(asked, QStringList{QStringLiteral("Saisie des heures | ") + automaticEntryQuestion()});
        QCOMPARE(personsWithoutWeek(setup.s, kMonday), 2);
        // One person already has the week: only the other one is written.
        generateWeekRecords(setup.s, kMonday, QSet<qint64>{setup.day});
        // "Oui" to writing the week, then "Oui" to opening the year view; only the person without
        // the week is counted.
        answers = {true, true};
        r = Saisie_automatique_suivi_heures(setup.s, &window, ask, today);
        QCOMPARE(r.outcome, AutomaticEntryResult::Generated);
        QCOMPARE(r.persons, 1);
        QCOMPARE(asked.last(), QStringLiteral("Saisie des heures réalisées | ") + showYearViewQuestion());
        QCOMPARE(opened, 1);
        QCOMPARE(window.statusText(), QStringLiteral("Prêt"));
        // Every person has it now: no question at the next start.
        asked.clear();
        // With no one missing the week, no question is asked at all.
        r = Saisie_automatique_suivi_heures(setup.s, &window, ask, today);
        QCOMPARE(r.outcome, AutomaticEntryResult::NothingMissing);
        QVERIFY(asked.isEmpty());
    }

    // Start-up offers last week when the setting asks for it, and writes it.
    void startupOffersLastWeek()
    {
        // A fresh configuration directory for this test alone, set before start-up reads it.
        QTemporaryDir config;
        qputenv("CALVENOR_CONFIG_DIR", config.path().toUtf8());
        qputenv("CALVENOR_DATA_DIR", config.path().toUtf8());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("calvenor.db"));
        qint64 code = 0;
        {
            Store s;
            s.open(ConnectionConfig::fromLocator(file), true);
            schema::createDatabase(s);
            code = s.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")}, {QStringLiteral("MARTIN")},
                            QStringLiteral("Code personnel"));
            // Turns on the setting that makes start-up offer last week's entry.
            s.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(Store::q(QStringLiteral("Constantes")),
                                                             Store::q(QStringLiteral("Saisie_suivi_heure_automatique"))),
                   {true});
        }
        Store store;
        WorkstationRegistry registry;
        SingleInstance instance(QStringLiteral("calvenor-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12));
        ScriptedStartup dialogs;
        // "Oui" to writing last week, "Non" to opening the year view.
        dialogs.answers = {true, false};
        StartupSequence startup(dialogs, store, registry);
        StartupResult r = startup.run(instance, ConnectionConfig::fromLocator(file));
        QVERIFY(r.window);
        QVERIFY(startup.steps().contains(QStringLiteral("Saisie_automatique_suivi_heures")));
        QCOMPARE(dialogs.asked, (QStringList{QStringLiteral("Saisie des heures"), QStringLiteral("Saisie des heures réalisées")}));
        // Start-up goes by the real current date, so the check does too.
        QVERIFY(findWeekRecord(store, code, previousWeek(QDate::currentDate()).monday));
        QCOMPARE(r.window->statusText(), QStringLiteral("Prêt"));
    }

    void statementDialogs()
    {
        Setup setup;
        // For school year 2025, January falls in 2026, as the selection below shows.
        HoursStatementDialog hours(setup.s, 2025);
        QCOMPARE(hours.personList()->itemText(0), QStringLiteral("Tout le monde"));
        QCOMPARE(hours.personList()->itemText(1), QStringLiteral("MARTIN Anne"));
        QCOMPARE(hours.monthList()->itemText(0), QStringLiteral("Toute l'année"));
        hours.personList()->setCurrentIndex(1);
        hours.monthList()->setCurrentIndex(hours.monthList()->findText(QStringLiteral("Janvier")));
        const HoursStatementSelection s = hours.selection();
        QCOMPARE(s.person, std::optional<qint64>(setup.day));
        QCOMPARE(s.from, QDate(2026, 1, 1));
        QCOMPARE(s.to, QDate(2026, 1, 31));
        // The formula combines the chosen person with the range of week numbers of the month, here
        // 1 to 5; with "Tout le monde" only the week range remains.
        QCOMPARE(s.formula, QStringLiteral("{Personnel.Code personnel}=%1 AND {Horaire_reel.Numero semaine}>=1"
                                           " AND {Horaire_reel.Numero semaine}<=5").arg(setup.day));
        hours.personList()->setCurrentIndex(0);
        hours.monthList()->setCurrentIndex(hours.monthList()->findText(QStringLiteral("Octobre")));
        QCOMPARE(hours.selection().formula,
                 QStringLiteral("{Horaire_reel.Numero semaine}>=40 AND {Horaire_reel.Numero semaine}<=44"));

        // The day list: "Annuler" to the recount question still prints, without recount.
        DayListRequest printed;
        // The print hook captures the request instead of printing it; it is cleared again right
        // after the call.
        setDayListPrinter([&](const DayListRequest &r, QWidget *) { printed = r; });
        // "Cancel" answers the recount question; the request is still returned and printed, with
        // recount off.
        Answerer answerer(QMessageBox::Cancel);
        answerer.handler = [&](QWidget *w) {
            auto *dialog = qobject_cast<DayListDialog *>(w);
            QVERIFY(dialog);
            dialog->byWeek()->setChecked(true);
            dialog->accept();
        };
        const std::optional<DayListRequest> r = chooseDayList(setup.s, nullptr);
        setDayListPrinter({});
        QVERIFY(r);
        QCOMPARE(answerer.titles, QStringList{QStringLiteral("Decompte des heures")});
        QVERIFY(!printed.recount);
        QCOMPARE(printed.title(), QStringLiteral("liste des heures de la journée par semaine"));
    }
};

QTEST_MAIN(TestViewTracking)
#include "test_view_tracking.moc"
