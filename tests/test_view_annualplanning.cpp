// The annual planning tab on a person of the demonstration school: the grid
// laid out with its merged weeks and its count, the context menu of a reader
// and of a writer, the editing commands through the menu with their dialogs,
// undo and redo by the keys, the hour-count frame, and the printed planning.
//
// With CALVENOR_SCREENSHOTS set to a folder, the tab and the printed page
// are also written there as pictures.
#include "demo/demo.h"
#include "calendar/theoretical.h"
#include "store/timevalues.h"
#include "shell/sharedvalues.h"
#include "persons/annualplanningedit.h"
#include "persons/views/annualplanningdialogs.h"
#include "staff/views/annualplanningmodel.h"
#include "staff/views/annualplanningview.h"
#include "staff/views/holidaydialog.h"
#include "reports/catalogue.h"
#include "reports/print/reportprint.h"
#include "staff/views/staffhub.h"
#include "store/errors.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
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
    // One message box as it was seen, kept in order of appearance.
    struct Box {
        QString title;
        QString text;
    };
    // Polls every 15 ms for the same reason as any blocking dialog: the timer fires inside the
    // nested event loop of the box or menu that blocks the test's call.
    explicit Answerer(QMessageBox::StandardButton answer = QMessageBox::Yes) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(15);
    }
    QList<Box> boxes;
    // Counts the popup menus seen. Each one is closed at once without choosing, so a context menu
    // raised by the test does not block.
    int menus = 0;
    std::function<void(QWidget *)> handler;

private:
    void poll()
    {
        // A context menu is a popup, not a modal widget, so popups are looked for first.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            ++menus;
            menu->close();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->windowTitle(), box->text()});
            QAbstractButton *b = box->button(m_answer);
            (b ? b : box->buttons().value(0))->click();
            return;
        }
        // Any other modal dialog goes to the handler, or is rejected when none is set, so no
        // unexpected dialog hangs a test. The handler is called again on every tick while the
        // dialog stays open, so it must close the dialog or guard itself.
        if (handler)
            handler(modal);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// Collects error reports during a test. It is a function-local static so that the sink lambda,
// which captures nothing, can reach it; cleanup fails the test if any were reported.
QList<ErrorReport> &errorReports()
{
    static QList<ErrorReport> r;
    return r;
}

// Forwards to Store::q; used when table and column names are put into SQL.
QString q(const QString &n)
{
    return Store::q(n);
}

} // namespace

class TestViewAnnualPlanning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void laysOutADemoPerson();
    void clicksFindTheDayWithinMergedWeeks();
    void readerMenuHasNoEditing();
    void rttDayThroughTheMenuWithUndo();
    void holidayDialogAddsAndChanges();
    void templateGivenToAWeek();
    void planningCopiedFromAnotherPerson();
    void modifiedWeekCopiedAndPasted();
    void printedPlanning();

private:
    // Returns the first day cell, scanning month rows in order and days 1 to 31, that satisfies
    // the predicate; returns an invalid date when none does.
    QDate dateWhere(const std::function<bool(const PlanningCell &)> &test) const;
    void trigger(PlanningCommand command, const QDate &date);
    int rows(const QString &table, const QString &column, qint64 person);

    std::unique_ptr<TestDatabase> m_db;
    qint64 m_person = 0; // works on week templates
    qint64 m_other = 0;
    // The hub and the view are rebuilt in init and destroyed in cleanup, view first, because the
    // view is built on the hub.
    std::unique_ptr<StaffHub> m_hub;
    std::unique_ptr<AnnualPlanningView> m_view;
};

// One database holding a 40-person demonstration school serves every test, so a test that adds
// data it must not leave (such as the modified week below) removes it itself.
void TestViewAnnualPlanning::initTestCase()
{
    // Closing the views and dialogs between tests must not end the application's event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // Reports are stored rather than failing at once; cleanup checks them after the test.
    ErrorReporter::setSink([](const ErrorReport &r) { errorReports().append(r); });
    m_db = std::make_unique<TestDatabase>(Engine::SQLite);
    Store &store = m_db->store();
    demo::DemoOptions options;
    options.persons = 40;
    options.today = QDate(2025, 10, 6);
    demo::generateDemoSchool(store, options);
    Init_logiciel(store, shared());
    // Two persons on week templates, both with weeks.
    QSqlQuery query = store.select(QStringLiteral("SELECT p.%1 FROM %2 p WHERE p.%3 = ? AND EXISTS (SELECT 1 FROM %4 h WHERE h.%1 = p.%1) ORDER BY p.%1")
                                       .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Personnel")), q(QStringLiteral("Horaire fixe")),
                                            q(QStringLiteral("Horaire annuel"))),
                                   {false});
    QVERIFY(query.next());
    m_person = query.value(0).toLongLong();
    QVERIFY(query.next());
    m_other = query.value(0).toLongLong();
}

// The view is shown and waited on until exposed, so the geometry that the mouse tests use
// (visualRect, column positions) is real.
void TestViewAnnualPlanning::init()
{
    errorReports().clear();
    m_hub = std::make_unique<StaffHub>(m_db->store());
    m_hub->setCurrentPerson(m_person);
    m_view = std::make_unique<AnnualPlanningView>(*m_hub);
    m_view->resize(1180, 640);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // The demonstration year may lie in the past: show its weeks as they are.
    QAction *elapsed = m_view->commandAction(PlanningCommand::SemainesEcoulees);
    QVERIFY(elapsed->isChecked());
    elapsed->trigger();
    QVERIFY(!m_view->showsElapsedWeeks());
}

void TestViewAnnualPlanning::cleanup()
{
    m_view.reset();
    m_hub.reset();
    // The ternary keeps first() from being called on an empty list while the message is built.
    QVERIFY2(errorReports().isEmpty(), qPrintable(errorReports().isEmpty() ? QString() : errorReports().first().text()));
}

QDate TestViewAnnualPlanning::dateWhere(const std::function<bool(const PlanningCell &)> &test) const
{
    // A month row has 31 day slots; isDay() filters out the cells that are not days.
    const PlanningLayout &layout = m_view->planningLayout();
    for (int r = 0; r < layout.months(); ++r)
        for (int d = 1; d <= 31; ++d)
            if (layout.cell(r, d).isDay() && test(layout.cell(r, d)))
                return layout.cell(r, d).date;
    return {};
}

// A right-click on the date's cell, then the command of the menu.
void TestViewAnnualPlanning::trigger(PlanningCommand command, const QDate &date)
{
    // The menu is only prepared, not shown, yet that sets the commands' visibility and enabled
    // state; the action is then triggered directly.
    auto *model = qobject_cast<PlanningModel *>(m_view->grid()->model());
    const QModelIndex index = model->indexOf(date);
    QVERIFY(index.isValid());
    QMenu *menu = m_view->prepareContextMenu(index);
    QVERIFY(menu);
    QAction *a = m_view->commandAction(command);
    QVERIFY2(a->isVisible() && a->isEnabled(), qPrintable(a->text()));
    a->trigger();
}

int TestViewAnnualPlanning::rows(const QString &table, const QString &column, qint64 person)
{
    // Counts the rows of a table whose given column holds the person's code.
    return m_db->store().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(q(table), q(column)), {person}).toInt();
}

void TestViewAnnualPlanning::laysOutADemoPerson()
{
    const PlanningLayout &layout = m_view->planningLayout();
    QVERIFY(layout.months() >= 1);
    QCOMPARE(m_view->grid()->model()->rowCount(), layout.months());
    // Day d of a row sits in column d+1, as the span and position checks below use it.
    QCOMPARE(m_view->grid()->model()->columnCount(), 33);
    // Some week shows its template's name over several merged days.
    bool merged = false;
    for (int r = 0; r < layout.months() && !merged; ++r)
        for (const auto &[day, length] : layout.merges(r))
            if (layout.cell(r, day).layer == Layer::Template && length >= 5) {
                QCOMPARE(m_view->grid()->columnSpan(r, day + 1), length);
                merged = true;
                break;
            }
    QVERIFY(merged);
    QVERIFY(dateWhere([](const PlanningCell &c) { return c.layer == Layer::SchoolHoliday; }).isValid());

    // The count shown is the calendar rules' count of the person.
    std::optional<PlanningData> data = loadPlanningData(m_db->store(), m_person);
    // The view's total is compared with the calendar rules applied to freshly loaded data; the
    // labels are compared with that total's clock text and the count's difference text.
    const calendar::HourCount count = calendar::Horaire_annuel_decompte_heure(data->year, data->calendarSettings);
    QCOMPARE(m_view->hourCount().Compteur_total_heure, count.Compteur_total_heure);
    auto *total = m_view->findChild<QLabel *>(QStringLiteral("Total_heure_planning"));
    QCOMPARE(total->text(), durationAsClockText(count.Compteur_total_heure));
    QCOMPARE(m_view->findChild<QLabel *>(QStringLiteral("Lbl_difference_heure_planning_annuel"))->text(), count.differenceText());
    QVERIFY(m_view->findChild<QPushButton *>(QStringLiteral("Command1"))->isEnabled());

    // Moving over a day writes the status text; leaving writes "Prêt".
    QSignalSpy status(m_view.get(), &AnnualPlanningView::statusTextChanged);
    auto *model = qobject_cast<PlanningModel *>(m_view->grid()->model());
    const QDate day = dateWhere([](const PlanningCell &c) { return c.layer == Layer::Template; });
    const QRect cell = m_view->grid()->visualRect(model->indexOf(day));
    // The offset puts the pointer inside the cell rather than on its border.
    QTest::mouseMove(m_view->grid()->viewport(), cell.topLeft() + QPoint(3, 3));
    QVERIFY(status.last().first().toString().contains(QStringLiteral(" - Semaine : ")));
    QVERIFY(model->data(model->indexOf(day), Qt::ToolTipRole).toString().startsWith(status.last().first().toString()));
    // The leave event is sent directly instead of moving the mouse out of the grid.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_view->grid()->viewport(), &leave);
    QCOMPARE(status.last().first().toString(), QStringLiteral("Prêt"));

    if (const QString dir = qEnvironmentVariable("CALVENOR_SCREENSHOTS"); !dir.isEmpty())
        QVERIFY(m_view->grab().save(dir + QStringLiteral("/annual_planning.png")));
}

void TestViewAnnualPlanning::clicksFindTheDayWithinMergedWeeks()
{
    const PlanningLayout &layout = m_view->planningLayout();
    QTableView *table = m_view->grid();
    // Returns the centre of a day's cell in viewport coordinates. Within a merged week that point
    // still falls inside the merge, so the clicks on the third and fourth day must resolve to
    // those days, not to the first day of the merge.
    auto centre = [table](int row, int day) {
        return QPoint(table->columnViewportPosition(day + 1) + table->columnWidth(day + 1) / 2,
                      table->rowViewportPosition(row) + table->rowHeight(row) / 2);
    };
    // The third day of a merged template week.
    int row = -1, first = 0;
    for (int r = 0; r < layout.months() && row < 0; ++r)
        for (const auto &[day, length] : layout.merges(r))
            if (layout.cell(r, day).layer == Layer::Template && length >= 5) {
                row = r;
                first = day;
                break;
            }
    QVERIFY(row >= 0);
    Answerer answerer;
    // The signal is emitted directly. The answerer closes and counts the menu that results, and
    // the hub's date must become the clicked day.
    Q_EMIT table->customContextMenuRequested(centre(row, first + 2));
    QCOMPARE(answerer.menus, 1);
    QCOMPARE(m_hub->Date_jour, layout.cell(row, first + 2).date);
    QSignalSpy status(m_view.get(), &AnnualPlanningView::statusTextChanged);
    QTest::mouseMove(table->viewport(), centre(row, first + 3));
    QVERIFY(!status.isEmpty());
    QCOMPARE(status.last().first().toString(), statusText(layout.cell(row, first + 3)));

    // A double click on a holiday opens its dialog in "Modification" on that day.
    const QDate holiday = dateWhere([](const PlanningCell &c) { return c.layer == Layer::PublicHoliday; });
    QVERIFY(holiday.isValid());
    QString state;
    // Etat_jour is read while the dialog is open, then the dialog is rejected.
    answerer.handler = [&](QWidget *w) {
        if (auto *dialog = qobject_cast<HolidayDialog *>(w)) {
            state = m_hub->Etat_jour;
            QCOMPARE(dialog->dateEdit()->date(), holiday);
            dialog->reject();
        }
    };
    const auto pos = layout.position(holiday);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre(pos->first, pos->second));
    QCOMPARE(state, QStringLiteral("Modification"));
    QCOMPARE(m_hub->Date_jour, holiday);
}

void TestViewAnnualPlanning::readerMenuHasNoEditing()
{
    // A far-off date is used as a sentinel: a reader's menu must leave it unchanged.
    m_hub->setCanWrite(false);
    m_hub->Date_jour = QDate(2000, 1, 1);
    auto *model = qobject_cast<PlanningModel *>(m_view->grid()->model());
    for (Layer kind : {Layer::Template, Layer::SchoolHoliday, Layer::Weekend}) {
        const QDate day = dateWhere([kind](const PlanningCell &c) { return c.layer == kind; });
        QVERIFY(day.isValid());
        QMenu *menu = m_view->prepareContextMenu(model->indexOf(day));
        QVERIFY(menu);
        // For each of the three cell kinds, every command is visible exactly when it is not an
        // editing command.
        for (int i = 0; i < kCommandCount; ++i) {
            const auto c = PlanningCommand(i);
            QCOMPARE(m_view->commandAction(c)->isVisible(), !isEditingCommand(c));
        }
        QVERIFY(!m_view->commandAction(PlanningCommand::CopierRtt)->isVisible());
        QVERIFY(m_view->commandAction(PlanningCommand::ImprimerPlanning)->isEnabled());
    }
    QCOMPARE(m_hub->Date_jour, QDate(2000, 1, 1)); // a reader does not set the date
    QVERIFY(!m_view->freeHoursEdit()->isEnabled());
    // No menu on the month column.
    QVERIFY(!m_view->prepareContextMenu(model->index(0, 0)));
}

void TestViewAnnualPlanning::rttDayThroughTheMenuWithUndo()
{
    // An empty weekday cell inside school holidays.
    const QDate day = dateWhere([](const PlanningCell &c) { return c.layer == Layer::SchoolHoliday && c.text.isEmpty() && c.date.dayOfWeek() < 6; });
    QVERIFY(day.isValid());
    // The witness for the RTT day: the person's rows in Vacance_personnel, which adding raises by
    // one.
    const int before = rows(QStringLiteral("Vacance_personnel"), QStringLiteral("Id_personnel"), m_person);
    trigger(PlanningCommand::AjouterRtt, day);
    QCOMPARE(m_hub->Date_jour, day);
    QCOMPARE(rows(QStringLiteral("Vacance_personnel"), QStringLiteral("Id_personnel"), m_person), before + 1);
    QVERIFY(m_view->planningLayout().cellOn(day)->text.startsWith(QStringLiteral("Rtt")));
    QVERIFY(m_view->countLabels().joursRtt.startsWith(QStringLiteral("Nombre de jours de RTT : ")));

    // The RTT cell offers only its deletion among the day commands.
    auto *model = qobject_cast<PlanningModel *>(m_view->grid()->model());
    QMenu *menu = m_view->prepareContextMenu(model->indexOf(day));
    // Shows the menu for real only to capture a picture; the checks below rely on the prepared
    // state alone.
    if (const QString dir = qEnvironmentVariable("CALVENOR_SCREENSHOTS"); !dir.isEmpty()) {
        menu->popup(m_view->mapToGlobal(QPoint(200, 100)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->grab().save(dir + QStringLiteral("/planning_menu_rtt.png"));
        menu->close();
    }
    QVERIFY(m_view->commandAction(PlanningCommand::SupprimerRtt)->isEnabled());
    QVERIFY(!m_view->commandAction(PlanningCommand::AjouterRtt)->isEnabled());

    // Ctrl+Z over the grid undoes it, Ctrl+Y does it again.
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    m_view->grid()->setFocus();
    QTest::keyClick(m_view->grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rows(QStringLiteral("Vacance_personnel"), QStringLiteral("Id_personnel"), m_person), before);
    QVERIFY(!m_view->planningLayout().cellOn(day)->text.startsWith(QStringLiteral("Rtt")));
    QTest::keyClick(m_view->grid(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rows(QStringLiteral("Vacance_personnel"), QStringLiteral("Id_personnel"), m_person), before + 1);
    trigger(PlanningCommand::SupprimerRtt, day);
    QCOMPARE(rows(QStringLiteral("Vacance_personnel"), QStringLiteral("Id_personnel"), m_person), before);
    // A reader's keys undo nothing.
    m_hub->setCanWrite(false);
    QTest::keyClick(m_view->grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rows(QStringLiteral("Vacance_personnel"), QStringLiteral("Id_personnel"), m_person), before);
}

void TestViewAnnualPlanning::holidayDialogAddsAndChanges()
{
    const QDate day = dateWhere([](const PlanningCell &c) { return c.layer == Layer::Template && c.date.dayOfWeek() == 3; });
    QVERIFY(day.isValid());
    Answerer answerer;
    // The dialog is filled with 3 h 30, not counted, and a note, then saved; 3 h 30 is read back
    // as 3.5.
    answerer.handler = [](QWidget *w) {
        auto *dialog = qobject_cast<HolidayDialog *>(w);
        if (!dialog)
            return;
        if (const QString dir = qEnvironmentVariable("CALVENOR_SCREENSHOTS"); !dir.isEmpty())
            dialog->grab().save(dir + QStringLiteral("/holiday_dialog.png"));
        dialog->durationEdit()->setTime(QTime(3, 30));
        dialog->countedBox()->setChecked(false);
        dialog->notesEdit()->setPlainText(QStringLiteral("Pont"));
        dialog->saveButton()->click();
    };
    trigger(PlanningCommand::AjouterFerie, day);
    std::optional<persons::HolidayRecord> r = persons::readPublicHoliday(m_db->store(), m_person, day);
    QVERIFY(r);
    QCOMPARE(r->duree, 3.5f);
    QVERIFY(!r->decompte);
    QCOMPARE(m_view->planningLayout().cellOn(day)->text, QStringLiteral("Fer"));
    // The hub's refresh flag is expected to stay false after the save.
    QVERIFY(!m_hub->Rafraichir_planning);

    // "Modifier un jour férie" opens the row of the date; counting it again.
    answerer.handler = [](QWidget *w) {
        auto *dialog = qobject_cast<HolidayDialog *>(w);
        if (!dialog)
            return;
        QCOMPARE(dialog->notesEdit()->toPlainText(), QStringLiteral("Pont"));
        dialog->countedBox()->setChecked(true);
        dialog->saveButton()->click();
    };
    trigger(PlanningCommand::ModifierFerie, day);
    QVERIFY(persons::readPublicHoliday(m_db->store(), m_person, day)->decompte);
    // Delete from the dialog (answered Yes), then undo twice brings the first state back.
    bool clicked = false;
    // The flag makes the handler click only once, since the answerer calls it on every tick while
    // the dialog stays open.
    answerer.handler = [&clicked](QWidget *w) {
        // Clicked once the handler has returned: the click asks a question,
        // which the next rounds of the answerer answer.
        if (auto *dialog = qobject_cast<HolidayDialog *>(w); dialog && !clicked) {
            clicked = true;
            QTimer::singleShot(0, dialog->deleteButton(), &QPushButton::click);
        }
    };
    trigger(PlanningCommand::ModifierFerie, day);
    QVERIFY(!persons::readPublicHoliday(m_db->store(), m_person, day));
    QCOMPARE(answerer.boxes.last().title, QStringLiteral("Suppression de la journée"));
    // The history holds add, change and delete. Two undos reverse the delete and the change,
    // bringing back the uncounted day; a third undo removes the added day.
    m_view->undoStack()->undo();
    m_view->undoStack()->undo();
    r = persons::readPublicHoliday(m_db->store(), m_person, day);
    QVERIFY(r && !r->decompte);
    m_view->undoStack()->undo();
    QVERIFY(!persons::readPublicHoliday(m_db->store(), m_person, day));
}

void TestViewAnnualPlanning::templateGivenToAWeek()
{
    const QDate day = dateWhere([](const PlanningCell &c) { return c.layer == Layer::Work && c.date.dayOfWeek() == 2; });
    // Prefers a plain working Tuesday and falls back to a template Tuesday when there is none.
    const QDate target = day.isValid() ? day : dateWhere([](const PlanningCell &c) { return c.layer == Layer::Template && c.date.dayOfWeek() == 2; });
    QVERIFY(target.isValid());
    const QList<persons::TemplateChoice> templates = persons::templateChoices(m_db->store());
    const persons::TemplateChoice chosen = templates.last();
    Answerer answerer;
    answerer.handler = [&](QWidget *w) {
        auto *dialog = qobject_cast<persons::TemplateAssignDialog *>(w);
        if (!dialog)
            return;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Choisir un modèle de semaine"));
        // Selecting row size-1 assumes the dialog lists the templates in templateChoices() order,
        // so that row matches `chosen`.
        dialog->table()->selectRow(int(templates.size()) - 1);
        dialog->findChild<QPushButton *>(QStringLiteral("Enregistrer"))->click();
    };
    trigger(PlanningCommand::AffecterModele, target);
    QCOMPARE(persons::weekTemplate(m_db->store(), m_person, target), std::optional<qint64>(chosen.code));
    QCOMPARE(m_view->planningLayout().cellOn(target)->text, chosen.name);
    m_view->undoStack()->undo();
    QVERIFY(persons::weekTemplate(m_db->store(), m_person, target) != std::optional<qint64>(chosen.code));
}

void TestViewAnnualPlanning::planningCopiedFromAnotherPerson()
{
    // A new person with no planning gets the whole planning of another.
    Store &store = m_db->store();
    // The new person has no "Horaire annuel" rows, so the hour count in presence of pupils starts
    // at 0.
    const qint64 fresh = store.insert(QStringLiteral("Personnel"),
                                      {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                                       QStringLiteral("Horaire fixe"), QStringLiteral("Titulaire"), QStringLiteral("Quotité"),
                                       QStringLiteral("Total_heure_theorique")},
                                      {QStringLiteral("Zénon"), QStringLiteral("Zoé"), QDate(2025, 9, 1), QDate(2026, 8, 31), false, true, 1.0, 1600.0},
                                      QStringLiteral("Code personnel"));
    m_hub->setCurrentPerson(fresh);
    QCOMPARE(m_view->hourCount().Compteur_heure_en_presence_eleve, 0.0f);
    const QDate day = dateWhere([](const PlanningCell &c) { return c.layer == Layer::Work; });
    Answerer answerer;
    answerer.handler = [this](QWidget *w) {
        auto *chooser = qobject_cast<persons::PersonChooserDialog *>(w);
        if (!chooser)
            return;
        // Selects the row whose UserRole code is the copied person.
        for (int i = 0; i < chooser->list()->count(); ++i)
            if (chooser->list()->item(i)->data(Qt::UserRole).toLongLong() == m_person)
                chooser->list()->setCurrentRow(i);
        chooser->accept();
    };
    trigger(PlanningCommand::CopierPlanningDepuis, day);
    QCOMPARE(rows(QStringLiteral("Horaire annuel"), QStringLiteral("Code personnel"), fresh),
             rows(QStringLiteral("Horaire annuel"), QStringLiteral("Code personnel"), m_person));
    QVERIFY(m_view->hourCount().Compteur_heure_en_presence_eleve > 0);
    QCOMPARE(answerer.boxes.last().text, QStringLiteral("La copie du planning annuel s'est correctement effectuée."));
    // Copying onto itself is refused with its message.
    answerer.handler = [fresh](QWidget *w) {
        if (auto *chooser = qobject_cast<persons::PersonChooserDialog *>(w)) {
            for (int i = 0; i < chooser->list()->count(); ++i)
                if (chooser->list()->item(i)->data(Qt::UserRole).toLongLong() == fresh)
                    chooser->list()->setCurrentRow(i);
            chooser->accept();
        }
    };
    trigger(PlanningCommand::CopierPlanningDepuis, day);
    QCOMPARE(answerer.boxes.last().text, QStringLiteral("Vous ne pouvez pas copier le planning d'une personne sur elle même !"));
    // The refused copy adds nothing to the history, so one undo reverses the whole first copy and
    // leaves zero rows.
    m_view->undoStack()->undo();
    QCOMPARE(rows(QStringLiteral("Horaire annuel"), QStringLiteral("Code personnel"), fresh), 0);
    // A change of person starts a new history.
    m_view->undoStack()->redo();
    m_hub->setCurrentPerson(m_person);
    QVERIFY(!m_view->undoStack()->canUndo());
}

void TestViewAnnualPlanning::modifiedWeekCopiedAndPasted()
{
    Store &store = m_db->store();
    // Give the person a modified week on a template week, then copy it on another.
    const QDate source = dateWhere([](const PlanningCell &c) { return c.layer == Layer::Template && c.date.dayOfWeek() == 1; });
    QVERIFY(source.isValid());
    // Inserted straight into the table, bypassing the view, so refresh() is needed before the cell
    // shows the modified week.
    const qint64 week = store.insert(QStringLiteral("Semaine_modifie"),
                                     {QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine"), QStringLiteral("Commentaire"),
                                      QStringLiteral("Total_semaine")},
                                     {m_person, source, QStringLiteral("Sortie"), 30.0}, QStringLiteral("Id_semaine_modifie"));
    m_view->refresh();
    QCOMPARE(m_view->planningLayout().cellOn(source)->layer, Layer::ModifiedWeek);
    // At least 14 days after the source, so the target lies in another week.
    const QDate target = dateWhere([&](const PlanningCell &c) {
        return c.layer == Layer::Template && c.date.dayOfWeek() == 3 && c.date > source.addDays(14);
    });
    QVERIFY(target.isValid());
    // Cut from the Tuesday after the source Monday: a day of the week stands for its whole week.
    trigger(PlanningCommand::CouperSemaineModifiee, source.addDays(1));
    trigger(PlanningCommand::CollerSemaineModifiee, target);
    QVERIFY(!persons::findModifiedWeek(store, m_person, source));
    QVERIFY(persons::findModifiedWeek(store, m_person, target));
    QCOMPARE(m_view->planningLayout().cellOn(target)->layer, Layer::ModifiedWeek);
    // The cut week moved once: a second paste does nothing.
    const int weeks = rows(QStringLiteral("Semaine_modifie"), QStringLiteral("Id_personnel"), m_person);
    trigger(PlanningCommand::CollerSemaineModifiee, source);
    QCOMPARE(rows(QStringLiteral("Semaine_modifie"), QStringLiteral("Id_personnel"), m_person), weeks);
    // Undo puts it back where it was, with its key.
    m_view->undoStack()->undo();
    QCOMPARE(persons::findModifiedWeek(store, m_person, source), std::optional<qint64>(week));
    QVERIFY(!persons::findModifiedWeek(store, m_person, target));
    // Removes the inserted week so the shared database is left as the other tests expect.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Semaine_modifie")), q(QStringLiteral("Id_semaine_modifie"))), {week});
}

void TestViewAnnualPlanning::printedPlanning()
{
    calvenor::reports::ReportSelection selection;
    selection.person = m_person;
    calvenor::reports::ReportContext context;
    context.today = QDate(2025, 10, 6);
    const calvenor::reports::Report report = calvenor::reports::loadReport(m_db->store(), 5, selection, context);
    // std::get throws if report 5's body is not a planning report.
    const auto &planning = std::get<calvenor::reports::PlanningReport>(report.body);
    QVERIFY(planning.title.contains(QStringLiteral(" - Planning du ")));
    // The page shows the year as the tab lays it out.
    QCOMPARE(planning.layout.months(), m_view->planningLayout().months());
    QCOMPARE(planning.labels.total.value, m_view->countLabels().total.value);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("planning.pdf"));
    // The writer is expected to return 1 for this report.
    QCOMPARE(calvenor::reports::writeReportPdf(report, pdf), 1);
    // The text checks need the external extractor; without it the test is skipped after the PDF
    // has been written.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    // NFKC normalization turns the extractor's compatibility forms, such as ligatures, into plain
    // letters so the French strings compare equal.
    const QString out = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    QVERIFY2(out.contains(QStringLiteral("Planning du")), qPrintable(out.left(400)));
    QVERIFY(out.contains(QStringLiteral("Nombre d'heures théoriques dûs:")));
    QVERIFY(out.contains(QStringLiteral("Signature de l'interessé(e):")));
    QVERIFY(out.contains(QStringLiteral("Page 1 de 1")));
    // The report's day, taken from context.today, written out in French.
    QVERIFY(out.contains(QStringLiteral("6 octobre 2025")));
    if (const QString shots = qEnvironmentVariable("CALVENOR_SCREENSHOTS"); !shots.isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        QFile::copy(pdf, shots + QStringLiteral("/annual_planning.pdf"));
        // Optionally rasterizes the page at 60 dpi next to a copy of the PDF.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                                                      shots + QStringLiteral("/annual_planning_print")});
    }
}

QTEST_MAIN(TestViewAnnualPlanning)
#include "test_view_annualplanning.moc"
