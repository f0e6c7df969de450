// The views of weekly schedules on the demonstration school: the weekly
// planning tab of fixed-hours staff, the modified-week view opened from the
// annual planning, the rotation dialog with its undo, and the rotation
// overview; their menus for a writer and for a reader.
#include "demo/demo.h"
#include "store/timevalues.h"
#include "widgets/periodtableprint.h"
#include "widgets/periodtableview.h"
#include "shell/rights.h"
#include "shell/sharedvalues.h"
#include "staff/annualplanning.h"
#include "persons/annualplanningedit.h"
#include "persons/views/annualplanningdialogs.h"
#include "staff/views/annualplanningmodel.h"
#include "staff/views/annualplanningview.h"
#include "staff/views/modifiedweekview.h"
#include "staff/views/personnelview.h"
#include "staff/views/rotationdialog.h"
#include "staff/views/rotationoverviewview.h"
#include "staff/views/staffhub.h"
#include "staff/views/templatechooser.h"
#include "staff/views/weeklyplanningview.h"
#include "store/errors.h"
#include "support/testdb.h"
#include "weeks/modifiedweeks.h"
#include "weeks/views/weekeditor.h"
#include "weeks/views/weekgridview.h"
#include "weeks/weekcopy.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::staff;
using calvenor::test::TestDatabase;

namespace {

// Answers whatever modal window comes up: message boxes with `answer`
// (remembered), other dialogs through the test's handler.
class Answerer : public QObject {
public:
    // Title and text of one message box, kept in the order the boxes came up, so a test can pick a
    // box by position with value(0), at(1) or last().
    struct Box {
        QString title;
        QString text;
    };
    // The timer fires every 15 ms from whatever event loop is running, including the one a modal
    // window runs while the test is blocked in a command, which is how a window opened by that
    // command gets answered. Message boxes get Yes unless another answer is given.
    explicit Answerer(QMessageBox::StandardButton answer = QMessageBox::Yes) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(15);
    }
    // Every message box seen while this answerer lives, appended before it is clicked and never
    // cleared. A later part of a test reads positions counted from the first box, e.g. at(1) is
    // the second box since the answerer was made.
    QList<Box> boxes;
    // Called on each tick with the current modal window when it is not a message box. The handler
    // must close the window itself, or it is called again 15 ms later; the rotation handlers use a
    // "driven" property to act only once.
    std::function<void(QWidget *)> handler;
    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }

private:
    // Only the active modal widget is looked at, and only once it is visible, so a window still
    // being set up is left for a later tick.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->windowTitle(), box->text()});
            // When the box has no button for the current answer, its first listed button is
            // clicked instead, so any message box gets closed.
            QAbstractButton *b = box->button(m_answer);
            (b ? b : box->buttons().value(0))->click();
            return;
        }
        // Without a handler, a dialog is rejected; a modal widget that is not a QDialog is then
        // left as it is.
        if (handler)
            handler(modal);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }
    // Read at each click, so setAnswer between two commands changes how the next boxes are
    // answered.
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// One list for the whole run, filled by the error sink set in initTestCase, emptied in init and
// checked in cleanup, so any error report raised during a test fails that test.
QList<ErrorReport> &errorReports()
{
    static QList<ErrorReport> r;
    return r;
}

// Forwards to Store::q; its result stands wherever a table or column name goes in the SQL text
// built with arg below, since those names hold spaces.
QString q(const QString &n)
{
    return Store::q(n);
}

// The enabled commands of a menu, by object name (suffixes after `prefix`).
QStringList enabledItems(QMenu *menu, const QString &prefix)
{
    // Separators, hidden and disabled actions, and actions without the prefix are left out; the
    // prefix is cut off, so "M_planning_hebdo_Rafraichir" gives "Rafraichir".
    QStringList names;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->isVisible() && a->isEnabled() && a->objectName().startsWith(prefix))
            names << a->objectName().mid(prefix.size());
    // Sorted so a comparison with an expected list does not depend on the order of the menu.
    names.sort();
    return names;
}

// Turns a weekday and a time into the grid cell under them: the row comes from the axis for the
// weekday, the column is the time's quarter index plus one, so quarter index 0 gives column 1.
weeks::GridHit hitOf(const weeks::WeekGridView *grid, int weekday, const QTime &time)
{
    const int row = grid->axis().rowOfWeekday(weekday);
    return grid->grid().hit(row, grid->axis().quarterIndex(time) + 1);
}

} // namespace

// QtTest runs the slots in declaration order on the one demo database made in initTestCase, so
// what a test leaves behind, such as the modified week of 10 December or the template given to the
// week of 1 December, stays for the tests after it.
class TestViewWeeklySchedules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void weeklyTabFollowsFixedHours();
    void weeklyPlanningCommands();
    void weeklyPlanningReadOnly();
    void modifiedWeekOpenedFromThePlanning();
    void modifiedWeekCommands();
    void rotationFromThePlanning();
    void overviewCommandsAndRights();

private:
    // Number of activity rows of `owner` in `table`, read from the store rather than from a view.
    int activities(const weeks::ActivityTable &table, qint64 owner);

    // Made once in initTestCase and kept for the whole run.
    std::unique_ptr<TestDatabase> m_db;
    qint64 m_fixed = 0;     // fixed hours, with a weekly planning
    qint64 m_onTemplates = 0; // on week templates, with weeks
    qint64 m_template = 0;  // a template with activities
    // Distinct week codes found in the template details, in ascending order; at least three are
    // required, since the rotation test uses three of them.
    QList<qint64> m_templates;
};

void TestViewWeeklySchedules::initTestCase()
{
    // Views opened and closed by the tests are top-level windows; without this, closing the last
    // visible one would make Qt quit the application.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every error report goes to the shared list instead of being shown, so it can be checked per
    // test.
    ErrorReporter::setSink([](const ErrorReport &r) { errorReports().append(r); });
    m_db = std::make_unique<TestDatabase>(Engine::SQLite);
    Store &store = m_db->store();
    demo::DemoOptions options;
    // The demo school is made with 40 persons and 6 October 2025 as its today; the dates used
    // below fall in the 2025-2026 school year.
    options.persons = 40;
    options.today = QDate(2025, 10, 6);
    demo::generateDemoSchool(store, options);
    Init_logiciel(store, shared());
    // Reads one value as a code; a MIN over no rows gives NULL, which reads as 0 and is caught by
    // the check below.
    const auto first = [&](const QString &sql, const QVariantList &values) { return store.scalar(sql, values).toLongLong(); };
    // Smallest person code on fixed hours that has at least one row in the weekly planning.
    m_fixed = first(QStringLiteral("SELECT MIN(p.%1) FROM %2 p WHERE p.%3 = ? AND EXISTS (SELECT 1 FROM %4 h WHERE h.%1 = p.%1)")
                        .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Personnel")), q(QStringLiteral("Horaire fixe")),
                             q(QStringLiteral("Planning_hebdo"))),
                    {true});
    // Smallest person code not on fixed hours that has at least one row in the annual schedule.
    m_onTemplates = first(QStringLiteral("SELECT MIN(p.%1) FROM %2 p WHERE p.%3 = ? AND EXISTS (SELECT 1 FROM %4 h WHERE h.%1 = p.%1)")
                              .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Personnel")), q(QStringLiteral("Horaire fixe")),
                                   q(QStringLiteral("Horaire annuel"))),
                          {false});
    QSqlQuery t = store.select(QStringLiteral("SELECT DISTINCT %1 FROM %2 ORDER BY %1").arg(q(QStringLiteral("Code semaine")), q(QStringLiteral("Detail_modele_semaine"))));
    while (t.next())
        m_templates << t.value(0).toLongLong();
    // Stops the whole run when the demo data lacks either kind of person or three templates.
    QVERIFY(m_fixed > 0 && m_onTemplates > 0 && m_templates.size() >= 3);
    m_template = m_templates.first();
}

void TestViewWeeklySchedules::init()
{
    errorReports().clear();
}

void TestViewWeeklySchedules::cleanup()
{
    // The message is built only when a report exists, so first() is never called on an empty list.
    QVERIFY2(errorReports().isEmpty(), qPrintable(errorReports().isEmpty() ? QString() : errorReports().first().text()));
}

int TestViewWeeklySchedules::activities(const weeks::ActivityTable &table, qint64 owner)
{
    return weeks::activityCount(m_db->store(), table, owner);
}

// ------------------------------------------------------ the weekly tab

void TestViewWeeklySchedules::weeklyTabFollowsFixedHours()
{
    Store &store = m_db->store();
    // A view per person, with no parent; the weekly tab is enabled for the fixed-hours person and
    // disabled for the one on templates.
    PersonnelView fixed(store, nullptr, m_fixed);
    QVERIFY(fixed.tabs()->isTabEnabled(PersonnelView::HoraireHebdomadaire));
    PersonnelView onTemplates(store, nullptr, m_onTemplates);
    QVERIFY(!onTemplates.tabs()->isTabEnabled(PersonnelView::HoraireHebdomadaire));
}

void TestViewWeeklySchedules::weeklyPlanningCommands()
{
    Store &store = m_db->store();
    const auto &table = weeks::ActivityTable::fixedWeekly();
    // The hub carries the current person, and the view reads that person from it, so
    // setCurrentPerson must come before the view is made.
    StaffHub hub(store);
    hub.setCurrentPerson(m_fixed);
    WeeklyPlanningView view(hub);
    view.resize(1200, 700);
    // The view is shown and its window exposed before the grid and its cells are used below.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Made after the view is up, so it counts only the refresh requests raised by the edits below.
    QSignalSpy refreshes(&hub, &StaffHub::planningRefreshRequested);
    weeks::WeekGridView *grid = view.grid();
    const int rows = activities(table, m_fixed);
    // The grid holds one activity per stored row, and the total label shows the grid's week total
    // formatted by Decimal_to_heure.
    QCOMPARE(grid->grid().activities().size(), rows);
    QCOMPARE(view.totalText(), Decimal_to_heure(grid->grid().weekTotal()));
    // No Sunday row without Sunday work.
    QVERIFY(grid->isWeekdayHidden(7));
    // "Voir le détail" opens the detail of the count, as in the annual planning.
    {
        // The answerer is scoped to this block so its timer stops before a second answerer is made
        // below; its handler records the class of each modal window and rejects it, and exactly
        // one is expected.
        auto *detail = view.findChild<QPushButton *>(QStringLiteral("Command1"));
        QVERIFY(detail && detail->isEnabled());
        Answerer answerer;
        QStringList opened;
        answerer.handler = [&opened](QWidget *modal) {
            opened << QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        };
        detail->click();
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened.first().startsWith(QLatin1String("calvenor::tracking::")), qPrintable(opened.first()));
    }

    // The menu by kind of cell.
    const QList<weeks::ListedActivity> monday = weeks::listActivities(store, table, m_fixed);
    QVERIFY(!monday.isEmpty());
    // The first listed activity is the anchor for the menu checks and the day copy below.
    const weeks::ListedActivity &a = monday.first();
    const QString prefix = QStringLiteral("M_planning_hebdo_");
    // On a cell holding an activity the writer gets exactly these ten commands.
    QMenu *menu = view.contextMenu(hitOf(grid, a.weekday, a.start));
    QStringList expected = {"Horaire_hebdomadaire_duplique_planning", "Horaire_hebdomadaire_impression_planning",
                            "Horaire_hebdomadaire_import_modele_semaine", "Modifier_activite", "Popup_copier", "Popup_copier_journee",
                            "Popup_couper", "Popup_couper_journee", "Popup_supprimer", "Rafraichir"};
    expected.sort();
    QCOMPARE(enabledItems(menu, prefix), expected);
    // 20:30 on the same day is used as a free cell, where adding is offered and pasting is not.
    menu = view.contextMenu(hitOf(grid, a.weekday, QTime(20, 30)));
    QVERIFY(enabledItems(menu, prefix).contains(QStringLiteral("Ajouter_activite")));
    QVERIFY(!enabledItems(menu, prefix).contains(QStringLiteral("Popup_coller"))); // nothing copied yet

    // A day pasted over another: asked, written, undone, redone.
    Answerer answerer;
    weeks::WeekEditor *editor = view.editor();
    // The day pasted onto is Wednesday (3), or Tuesday (2) when the source day is Wednesday, so
    // the two days always differ.
    const int targetDay = a.weekday == 3 ? 2 : 3;
    // Snapshot of every row, compared as a whole after each undo.
    const QList<weeks::Activity> before = weeks::activitiesOf(store, table, m_fixed);
    // The editor acts on the hit set just before each command, so copying takes the source day and
    // pasting takes the target day.
    editor->setHit(hitOf(grid, a.weekday, a.start));
    editor->Popup_copier_journee();
    editor->setHit(hitOf(grid, targetDay, QTime(20, 30)));
    editor->Popup_coller_journee();
    // Pasting a day asks one question, answered Yes by default, before writing.
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.last().title, QStringLiteral("Duplication de journée"));
    const auto dayRows = [&](int day) { return weeks::activitiesOfDay(store, table, m_fixed, day).size(); };
    QCOMPARE(dayRows(targetDay), dayRows(a.weekday));
    QVERIFY(refreshes.size() >= 1);
    // Undo brings back exactly the snapshot, redo writes the day again, and the last undo leaves
    // the week as it was for the next part.
    view.undoStack()->undo();
    QCOMPARE(weeks::activitiesOf(store, table, m_fixed), before);
    view.undoStack()->redo();
    QCOMPARE(dayRows(targetDay), dayRows(a.weekday));
    view.undoStack()->undo();

    // A template over the week: chosen, confirmed, imported, undone.
    answerer.handler = [this](QWidget *w) {
        if (auto *chooser = qobject_cast<TemplateChooserDialog *>(w)) {
            chooser->list()->setCurrentIndex(chooser->list()->findData(m_template));
            chooser->accept();
        }
    };
    view.Horaire_hebdomadaire_import_modele_semaine();
    // Box 0 was the day question, so box 1 is the warning asked before the import and box 2 the
    // success message.
    QCOMPARE(answerer.boxes.at(1).title, QStringLiteral("Attention !"));
    QCOMPARE(answerer.boxes.at(2).text, QStringLiteral("L'import du modele de semaine s'est correctement effectué."));
    // After the import the person has as many rows as the template.
    QCOMPARE(activities(table, m_fixed), activities(weeks::ActivityTable::templates(), m_template));
    // The whole import is one undo step with this text, and undoing it restores the snapshot.
    QCOMPARE(view.undoStack()->undoText(), QStringLiteral("Copier le planning depuis un modèle de semaine"));
    view.undoStack()->undo();
    QCOMPARE(weeks::activitiesOf(store, table, m_fixed), before);

    // Copying a person's planning onto itself is refused, nothing written.
    answerer.handler = [this](QWidget *w) {
        if (auto *chooser = qobject_cast<persons::PersonChooserDialog *>(w)) {
            for (int i = 0; i < chooser->list()->count(); ++i)
                if (chooser->list()->item(i)->data(Qt::UserRole).toLongLong() == m_fixed)
                    chooser->list()->setCurrentRow(i);
            chooser->accept();
        }
    };
    view.Horaire_hebdomadaire_duplique_planning();
    QCOMPARE(answerer.boxes.last().text, QStringLiteral("Vous ne pouvez pas copier le planning d'une personne sur elle même !"));
    QCOMPARE(weeks::activitiesOf(store, table, m_fixed), before);
}

void TestViewWeeklySchedules::weeklyPlanningReadOnly()
{
    Store &store = m_db->store();
    StaffHub hub(store);
    hub.setCurrentPerson(m_fixed);
    // With writing off in the hub, the view below is made as a reader.
    hub.setCanWrite(false);
    WeeklyPlanningView view(hub);
    view.resize(1200, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QList<weeks::ListedActivity> rows = weeks::listActivities(store, weeks::ActivityTable::fixedWeekly(), m_fixed);
    const weeks::GridHit onActivity = hitOf(view.grid(), rows.first().weekday, rows.first().start);
    // The menu shows, with only refreshing and printing.
    QCOMPARE(enabledItems(view.contextMenu(onActivity), QStringLiteral("M_planning_hebdo_")),
             QStringList({"Horaire_hebdomadaire_impression_planning", "Rafraichir"}));
    // Neither a double-click nor a command changes anything.
    QSignalSpy edits(view.grid(), &weeks::WeekGridView::editRequested);
    const QRect cell = view.grid()->cellRect(onActivity.row, onActivity.column);
    QTest::mouseDClick(view.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(edits.size(), 0);
    // Deleting and importing are called directly, past the disabled menu; the row count read
    // afterwards must still match the listed rows.
    view.editor()->setHit(onActivity);
    view.editor()->Popup_supprimer();
    view.Horaire_hebdomadaire_import_modele_semaine();
    QCOMPARE(activities(weeks::ActivityTable::fixedWeekly(), m_fixed), rows.size());
}

// ----------------------------------------------------- modified weeks

void TestViewWeeklySchedules::modifiedWeekOpenedFromThePlanning()
{
    Store &store = m_db->store();
    StaffHub hub(store);
    hub.setCurrentPerson(m_onTemplates);
    AnnualPlanningView planning(hub);
    planning.resize(1300, 700);
    planning.show();
    QVERIFY(QTest::qWaitForWindowExposed(&planning));
    // The demonstration year may lie in the past: its weeks as they are.
    planning.commandAction(PlanningCommand::SemainesEcoulees)->trigger();
    QVERIFY(!planning.showsElapsedWeeks());
    // A day of a template week with no modified week.
    QDate day;
    // The search walks month rows and days 1 to 31 and stops at the first Wednesday whose cell is
    // on the template layer and whose week has no modified week yet; each loop checks
    // !day.isValid() so nothing after the first match is taken.
    const PlanningLayout &layout = planning.planningLayout();
    for (int r = 0; r < layout.months() && !day.isValid(); ++r)
        for (int d = 1; d <= 31 && !day.isValid(); ++d)
            if (layout.cell(r, d).layer == Layer::Template && layout.cell(r, d).date.dayOfWeek() == 3
                && !weeks::findModifiedWeekOf(store, m_onTemplates, weeks::modifiedWeekMonday(layout.cell(r, d).date)))
                day = layout.cell(r, d).date;
    QVERIFY(day.isValid());
    // The template of that day; the day was chosen on the template layer, so a value is expected
    // here.
    const qint64 code = *persons::weekTemplate(store, m_onTemplates, day);
    auto *model = qobject_cast<PlanningModel *>(planning.grid()->model());
    // The menu is prepared on the day's model index before the Modify command is checked and
    // triggered, so the command acts on that day.
    QMenu *menu = planning.prepareContextMenu(model->indexOf(day));
    QVERIFY(menu);
    QAction *modify = planning.commandAction(PlanningCommand::ModifierSemaine);
    QVERIFY(modify->isVisible() && modify->isEnabled());
    modify->trigger();

    // The week is made from its template, the planning shows it at once.
    ModifiedWeekView *view = nullptr;
    // The new view is found among the top-level windows; the last match is kept.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<ModifiedWeekView *>(w))
            view = v;
    QVERIFY(view);
    // Opened on a week that had no modified week, the view reports that it made one.
    QVERIFY(view->wasCreated());
    const QDate monday = weeks::modifiedWeekMonday(day);
    // The title names the Monday and the following Sunday in dd/MM/yyyy form.
    QVERIFY(view->windowTitle().startsWith(QStringLiteral("Modification de le semaine du %1 au %2 pour ")
                                               .arg(monday.toString(QStringLiteral("dd/MM/yyyy")), monday.addDays(6).toString(QStringLiteral("dd/MM/yyyy")))));
    // The new week holds as many activities as the template it was made from.
    QCOMPARE(activities(weeks::ActivityTable::modifiedWeeks(), view->weekId()), activities(weeks::ActivityTable::templates(), code));
    // QTRY_COMPARE retries until its timeout, so the planning may switch the day to the
    // modified-week layer through later events.
    QTRY_COMPARE(planning.planningLayout().cellOn(day)->layer, Layer::ModifiedWeek);

    // Deleted (answering Yes): the template shows again, the view closes.
    Answerer answerer;
    // QPointer becomes null once the view is deleted, which QTRY_VERIFY waits for after the delete
    // is confirmed.
    QPointer<ModifiedWeekView> alive(view);
    view->Supprimer();
    QCOMPARE(answerer.boxes.value(0).text, QStringLiteral("Etes vous certain de vouloir supprimer cette semaine modifiée ?"));
    QTRY_VERIFY(alive.isNull());
    QVERIFY(!weeks::findModifiedWeekOf(store, m_onTemplates, monday));
    QTRY_COMPARE(planning.planningLayout().cellOn(day)->layer, Layer::Template);
}

void TestViewWeeklySchedules::modifiedWeekCommands()
{
    Store &store = m_db->store();
    const auto &table = weeks::ActivityTable::modifiedWeeks();
    // Wednesday 10 December 2025; the last argument false opens the week as a writer, which makes
    // the week when it does not exist.
    const QDate wednesday(2025, 12, 10);
    ModifiedWeekView view(store, m_onTemplates, wednesday, false);
    view.resize(1100, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.isValid());
    const qint64 week = view.weekId();
    // A second view of the same week finds it.
    {
        ModifiedWeekView again(store, m_onTemplates, wednesday.addDays(3), false); // Saturday: the same week
        QCOMPARE(again.weekId(), week);
        QVERIFY(!again.wasCreated());
    }
    // Another person's fixed planning, after the question; then undone.
    const QList<weeks::Activity> before = weeks::activitiesOf(store, table, week);
    // Message boxes are first answered No; the handler picks the fixed-hours person in the
    // chooser.
    Answerer answerer(QMessageBox::No);
    answerer.handler = [this](QWidget *w) {
        if (auto *chooser = qobject_cast<persons::PersonChooserDialog *>(w)) {
            for (int i = 0; i < chooser->list()->count(); ++i)
                if (chooser->list()->item(i)->data(Qt::UserRole).toLongLong() == m_fixed)
                    chooser->list()->setCurrentRow(i);
            chooser->accept();
        }
    };
    QVERIFY(!before.isEmpty()); // made from the week's template
    view.Recup_planning_hebdo(); // answered No: untouched
    QCOMPARE(weeks::activitiesOf(store, table, week), before);
    // Answered Yes, the week is replaced by that person's fixed weekly planning, row for row in
    // count, and the last box reports the end of the operation.
    answerer.setAnswer(QMessageBox::Yes);
    view.Recup_planning_hebdo();
    QCOMPARE(activities(table, week), activities(weeks::ActivityTable::fixedWeekly(), m_fixed));
    QCOMPARE(answerer.boxes.last().title, QStringLiteral("Opération terminée"));
    // One undo restores the snapshot taken before the copy.
    view.undoStack()->undo();
    QCOMPARE(weeks::activitiesOf(store, table, week), before);

    // An activity copied and pasted on a free evening cell.
    const QList<weeks::ListedActivity> rows = weeks::listActivities(store, table, week);
    {
        weeks::WeekEditor *editor = view.editor();
        // Copy is offered on the first activity's cell; the copy is then pasted on Tuesday at
        // 19:00.
        editor->setHit(hitOf(view.grid(), rows.first().weekday, rows.first().start));
        QMenu *menu = view.contextMenu(editor->hit());
        QVERIFY(enabledItems(menu, QStringLiteral("M_Planning_hebdo_modifie_")).contains(QStringLiteral("copier")));
        editor->Popup_copier();
        editor->setHit(hitOf(view.grid(), 2, QTime(19, 0)));
        editor->Popup_coller();
        // Pasting adds one row, and Tuesday's last listed activity starts at 19:00; the undo
        // removes it again.
        QCOMPARE(activities(table, week), rows.size() + 1);
        QCOMPARE(weeks::activitiesOfDay(store, table, week, 2).last().start, QTime(19, 0));
        view.undoStack()->undo();
        QCOMPARE(activities(table, week), rows.size());
    }

    // The comment is saved by "Enregistrer".
    view.commentEdit()->setPlainText(QStringLiteral("Sortie au musée"));
    // "Appliquer" writes the comment typed in the edit, read back from the store.
    view.Appliquer();
    QCOMPARE(weeks::readModifiedWeek(store, week)->comment, QStringLiteral("Sortie au musée"));

    // A reader never makes a week: none for another week, and nothing to edit.
    const QDate later = wednesday.addDays(7);
    QVERIFY(!weeks::findModifiedWeekOf(store, m_onTemplates, weeks::modifiedWeekMonday(later)));
    ModifiedWeekView reader(store, m_onTemplates, later, true);
    QVERIFY(!reader.isValid());
    QVERIFY(!weeks::findModifiedWeekOf(store, m_onTemplates, weeks::modifiedWeekMonday(later)));
    // A reader of the existing week finds it, and on a free cell its menu keeps only printing and
    // refreshing.
    ModifiedWeekView readerOfExisting(store, m_onTemplates, wednesday, true);
    QCOMPARE(readerOfExisting.weekId(), week);
    QCOMPARE(enabledItems(readerOfExisting.contextMenu(hitOf(readerOfExisting.grid(), 2, QTime(19, 0))),
                          QStringLiteral("M_Planning_hebdo_modifie_")),
             QStringList({"imprimer", "rafraichir"}));
}

// ------------------------------------------------------------ rotations

void TestViewWeeklySchedules::rotationFromThePlanning()
{
    Store &store = m_db->store();
    // A new person on templates with no week yet, all school year.
    const qint64 person = store.insert(QStringLiteral("Personnel"),
                                       {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                                        QStringLiteral("Horaire fixe")},
                                       {QStringLiteral("ROTATION"), QStringLiteral("Test"), QDate(2025, 9, 1), QDate(2026, 8, 31), false},
                                       QStringLiteral("Code personnel"));
    StaffHub hub(store);
    hub.setCurrentPerson(person);
    AnnualPlanningView planning(hub);
    planning.resize(1300, 700);
    planning.show();
    QVERIFY(QTest::qWaitForWindowExposed(&planning));
    auto *model = qobject_cast<PlanningModel *>(planning.grid()->model());
    // The menu is prepared on 8 October 2025 before the rotation command is checked and triggered.
    QVERIFY(planning.prepareContextMenu(model->indexOf(QDate(2025, 10, 8))));
    QAction *rotation = planning.commandAction(PlanningCommand::CreerRotation);
    QVERIFY(rotation->isVisible() && rotation->isEnabled());

    // Three templates from 6 October to 16 November, over the autumn holidays.
    Answerer answerer;
    // Set by the handler when the dialog opens with the person's contract dates as its range.
    bool proposedContract = false;
    // The dialog's own message boxes come up while it runs: it is driven from
    // a fresh event, so that the answerer can answer them.
    answerer.handler = [&](QWidget *w) {
        // The handler is called on every tick while the dialog is up; the "driven" property makes
        // it fill and start the dialog only once.
        auto *dialog = qobject_cast<RotationDialog *>(w);
        if (!dialog || dialog->property("driven").toBool())
            return;
        dialog->setProperty("driven", true);
        proposedContract = dialog->startEdit()->date() == QDate(2025, 9, 1) && dialog->endEdit()->date() == QDate(2026, 8, 31);
        // Templates go in positions 1, 2 and 4; position 3 is left empty.
        dialog->setPosition(1, m_templates.at(0));
        dialog->setPosition(2, m_templates.at(1));
        dialog->setPosition(4, m_templates.at(2));
        dialog->startEdit()->setDate(QDate(2025, 10, 6));
        dialog->endEdit()->setDate(QDate(2025, 11, 16));
        // With the dialog as context, the queued call is dropped if the dialog is gone before it
        // runs.
        QTimer::singleShot(0, dialog, &RotationDialog::Affecter);
    };
    rotation->trigger();
    QVERIFY(proposedContract);
    // The first box seen is the success message of the assignment.
    QCOMPARE(answerer.boxes.value(0).text, QStringLiteral("Affectation des modèles de semaine réalisée avec succès"));
    // Expected Mondays and their templates: the codes follow 0, 1, 2, 0, 1, and Monday 20 October
    // must stay without a template.
    const QList<QPair<QDate, qint64>> expected = {{QDate(2025, 10, 6), m_templates.at(0)},  {QDate(2025, 10, 13), m_templates.at(1)},
                                                  {QDate(2025, 11, 3), m_templates.at(2)},  {QDate(2025, 11, 10), m_templates.at(0)},
                                                  {QDate(2025, 11, 17), m_templates.at(1)}};
    QList<QPair<QDate, qint64>> weeksOf;
    for (const auto &[monday, code] : expected)
        weeksOf << qMakePair(monday, persons::weekTemplate(store, person, monday).value_or(0));
    QCOMPARE(weeksOf, expected);
    QVERIFY(!persons::weekTemplate(store, person, QDate(2025, 10, 20)));
    // The planning shows the new template on 4 November once it has refreshed.
    QTRY_COMPARE(planning.planningLayout().cellOn(QDate(2025, 11, 4))->templateCode, m_templates.at(2));
    // Undone whole from the planning.
    QCOMPARE(planning.undoStack()->undoText(), QStringLiteral("Créer une rotation de semaine"));
    // The whole rotation is one undo step, and undoing it leaves the person with no annual week.
    planning.undoStack()->undo();
    QCOMPARE(persons::annualWeekCount(store, person), 0);

    // No template chosen: a message, nothing written.
    answerer.handler = [&](QWidget *w) {
        auto *dialog = qobject_cast<RotationDialog *>(w);
        if (!dialog || dialog->property("driven").toBool())
            return;
        dialog->setProperty("driven", true);
        QTimer::singleShot(0, dialog, [dialog] {
            dialog->Affecter();
            dialog->reject();
        });
    };
    // The menu is prepared again on the same day before the second trigger.
    planning.prepareContextMenu(model->indexOf(QDate(2025, 10, 8)));
    rotation->trigger();
    QCOMPARE(answerer.boxes.last().text, QStringLiteral("Choisissez au moins un modèle de semaine dans le tableau de rotation."));
    QCOMPARE(persons::annualWeekCount(store, person), 0);
    // The person made for this test is deleted before the overview test, which counts persons not
    // on fixed hours.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Code personnel"))), {person});
}

void TestViewWeeklySchedules::overviewCommandsAndRights()
{
    Store &store = m_db->store();
    RotationOverviewView view(store, nullptr);
    view.resize(1366, 768);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const PeriodTable &t = view.table()->table();
    // The overview has one row per person not on fixed hours.
    const int onTemplates = store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Horaire fixe"))),
                                         {false})
                                .toInt();
    QCOMPARE(t.rowCount(), onTemplates);
    // The row of the person on templates and the column of Monday 1 December must both exist.
    const int row = t.rowOf(m_onTemplates);
    const int column = t.columnOf(QDate(2025, 12, 1));
    QVERIFY(row >= 0 && column >= 0);

    // A writer gives the week a template through the dialog.
    QMenu *menu = view.prepareContextMenu(row, column);
    QCOMPARE(enabledItems(menu, QStringLiteral("M_saisie_modele_semaine_")), QStringList({"affectation", "creation_rotation"}));
    QCOMPARE(view.Id_personnel(), m_onTemplates);
    QCOMPARE(view.DateDebutSemaine(), QDate(2025, 12, 1));
    Answerer answerer;
    const qint64 chosen = m_templates.at(1);
    // The dialog's row whose first cell carries the chosen code is selected, then "Enregistrer" is
    // clicked.
    answerer.handler = [&](QWidget *w) {
        if (auto *dialog = qobject_cast<persons::TemplateAssignDialog *>(w)) {
            for (int r = 0; r < dialog->table()->rowCount(); ++r)
                if (dialog->table()->item(r, 0)->data(Qt::UserRole).toLongLong() == chosen)
                    dialog->table()->selectRow(r);
            dialog->findChild<QPushButton *>(QStringLiteral("Enregistrer"))->click();
        }
    };
    // The template is stored for the week of 1 December and shown in the same cell of the
    // overview.
    view.Affectation_semaine();
    QCOMPARE(persons::weekTemplate(store, m_onTemplates, QDate(2025, 12, 1)).value_or(0), chosen);
    QCOMPARE(view.table()->table().value(row, column), chosen);

    // A reader of the person's category: the commands are disabled on the row.
    const qint64 category = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                             .arg(q(QStringLiteral("Id_categorie")), q(QStringLiteral("Personnel")), q(QStringLiteral("Code personnel"))),
                                         {m_onTemplates})
                                .toLongLong();
    // A new user with the standard right; its rights rows are then deleted and one read right on
    // that category is added, so it is the user's only right row.
    const qint64 user = store.insert(QStringLiteral("Utilisateur"), {QStringLiteral("Nom"), QStringLiteral("Droit")},
                                     {QStringLiteral("lecteur"), QStringLiteral("Utilisateur standard")}, QStringLiteral("Code"));
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Droit")), q(QStringLiteral("Id_user"))), {user});
    store.insertRow(QStringLiteral("Droit"), {QStringLiteral("Id_user"), QStringLiteral("Id_categorie"), QStringLiteral("Niveau_droit")},
                    {user, category, QStringLiteral("Lecture")});
    // The shared session values are copied and restored after the reader's checks, so the print
    // below runs with the saved values.
    SharedValues saved = shared();
    shared().Login_requis = true;
    shared().Droit_utilisateur = rightStandardUser;
    shared().Code_utilisateur = user;
    // The refresh reads the rights again, so the person's row becomes read-only and its menu has
    // no enabled command.
    view.refresh();
    const int readerRow = view.table()->table().rowOf(m_onTemplates);
    QVERIFY(readerRow >= 0);
    QVERIFY(view.table()->table().row(readerRow).readOnly);
    QVERIFY(enabledItems(view.prepareContextMenu(readerRow, column), QStringLiteral("M_saisie_modele_semaine_")).isEmpty());
    view.Affectation_semaine(); // nothing opens, nothing changes
    shared() = saved;
    // The reader's call changed nothing: the week keeps the template chosen above.
    QCOMPARE(persons::weekTemplate(store, m_onTemplates, QDate(2025, 12, 1)).value_or(0), chosen);

    // Printed: the title, the names, the footer on each page.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is needed to read the pages back");
    // The print job takes the overview's table; &P and &N in the footer are expected to read as
    // "Page 1 de 1" in the text below.
    PeriodPrintJob job;
    job.table = view.table()->table();
    job.footer = QStringLiteral("Page &P de &N");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rotation.pdf"));
    QCOMPARE(savePeriodTablePdf(job, pdf), 1);
    QProcess read;
    // -layout keeps the page layout, and "-" sends the text to standard output; the process gets
    // at most 60 seconds.
    read.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(read.waitForFinished(60000));
    const QString text = QString::fromUtf8(read.readAllStandardOutput());
    QVERIFY(text.contains(QStringLiteral("Rotation des modèles de semaine - Année 2025-2026")));
    QVERIFY(text.contains(view.table()->table().row(readerRow).label));
    QVERIFY(text.contains(QStringLiteral("Page 1 de 1")));
}

// QTEST_MAIN makes the application object, needed for the widgets, and runs every slot in order.
QTEST_MAIN(TestViewWeeklySchedules)
#include "test_view_weeklyschedules.moc"
