// The week-template views: the grid turning clicks and drags back into
// activities and free slots, the commands of the template view with their
// confirmations, undo and redo, the night switch, the activity dialog's
// checks, the list with its duplication, the rights, and the printed page.
#include "support/testdb.h"

#include "store/timevalues.h"
#include "shell/sharedvalues.h"
#include "store/errors.h"
#include "store/store.h"
#include "weeks/activity.h"
#include "weeks/rights.h"
#include "weeks/templates.h"
#include "weeks/views/activitydialog.h"
#include "weeks/views/datetimedialog.h"
#include "weeks/views/printoptionsdialog.h"
#include "weeks/views/templatelistview.h"
#include "weeks/views/templateview.h"
#include "weeks/views/weekgridview.h"
#include "weeks/views/weekprint.h"
#include "widgets/printpreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::weeks;
using calvenor::test::TestDatabase;

namespace {

// Parses an "HH:mm" literal. Every time in these tests goes through it, so a mistyped literal
// yields an invalid QTime rather than a compile error.
QTime t(const char *hhmm) { return QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("HH:mm")); }

// Handles whatever modal window or menu comes up next: message boxes are
// answered with `answer` and remembered; other dialogs and menus go to the
// handler the test gives.
class Answerer : public QObject {
public:
    // A copy of each answered message box, kept because the box is gone once its button is
    // clicked; tests check its wording and icon afterwards.
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    // The timer keeps firing inside the nested event loop of any exec() call. That is how a test
    // can call a blocking command such as editActivity() directly and still have its dialogs and
    // confirmations answered.
    explicit Answerer(QMessageBox::StandardButton answer = QMessageBox::Yes) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(15);
    }

    // Changes the button for boxes still to come; boxes already answered keep the answer they got.
    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }

    // Only message boxes are recorded here, and they never count in handled.
    QList<Box> boxes;
    // Counts menus and non-message-box modal windows, whether or not a handler is set; tests wait
    // on it with QTRY_COMPARE to know the window came and went.
    int handled = 0;
    // Runs before a menu is closed, or instead of the default rejection for a dialog. It must
    // close or accept a dialog itself, otherwise the dialog stays up and is handled again on the
    // next tick.
    std::function<void(QWidget *)> handler; // dialogs and menus

private:
    void poll()
    {
        // Popup menus are checked first because an open menu is the active popup, not a modal
        // widget; closing it after the handler ends the menu's own loop.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            ++handled;
            if (handler)
                handler(menu);
            menu->close();
            return;
        }
        // Nothing is done while no modal window is visible.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->windowTitle(), box->text(), box->icon()});
            // Clicks the requested button when the box has one, otherwise its first button, so a
            // box with only OK still closes under an answerer set to Yes.
            QAbstractButton *b = box->button(m_answer);
            (b ? b : box->buttons().value(0))->click();
            return;
        }
        ++handled;
        // Without a handler a dialog is rejected, so the test never stays blocked on it.
        if (handler)
            handler(modal);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }

    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// Function-local static list, filled by the ErrorReporter sink installed in initTestCase and
// emptied in init, so each test sees only the reports it caused.
QList<ErrorReport> &reports()
{
    static QList<ErrorReport> r;
    return r;
}

// Per-test fixture: a fresh SQLite test database initialised through Init_logiciel, holding one
// saved template "Cuisine" whose key is kept in code.
struct Setup {
    TestDatabase db{Engine::SQLite};
    // Declared after db because members initialise in declaration order; placed above db, it would
    // bind to a store not yet built.
    Store &s = db.store();
    // add() files activities under this key. A test may point it at another template, as the
    // night-switch test does after creating one through the view.
    qint64 code = 0;
    // Every activity in these tests goes to the template activity table.
    const ActivityTable &table = ActivityTable::templates();

    // night is written into the template before its first save, so a view opened on it starts with
    // that axis.
    explicit Setup(bool night = false)
    {
        Init_logiciel(s, shared());
        WeekTemplate w;
        w.name = QStringLiteral("Cuisine");
        w.description = QStringLiteral("Semaine de la cuisine");
        w.night = night;
        code = saveTemplate(s, w);
    }
    // Inserts one activity for the template in code and returns its key. The duration comes from
    // activityDuration over the two times, the comment defaults to "Ménage", and both sectors are
    // the shared "none" entries.
    qint64 add(int weekday, const char *start, const char *end, const QString &comment = QStringLiteral("Ménage"))
    {
        Activity a;
        a.owner = code;
        a.weekday = weekday;
        a.start = t(start);
        a.end = t(end);
        a.duration = activityDuration(a.start, a.end, true);
        a.comment = comment;
        a.activitySector = shared().Secteur_activite_aucun;
        a.geographicSector = shared().Secteur_geographique_aucun;
        return insertActivity(s, table, a);
    }
    // Lists a weekday's activities as "HH:mm-HH:mm" in the order activitiesOfDay returns them;
    // tests compare exact lists, so that order is part of what they check.
    QStringList day(int weekday)
    {
        QStringList r;
        for (const Activity &a : activitiesOfDay(s, table, code, weekday))
            r << a.start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + a.end.toString(QStringLiteral("HH:mm"));
        return r;
    }
};

// The right button as the platform gives it: the press, then the menu event.
void rightClick(WeekGridView *grid, const QPoint &pos)
{
    // QTest has no context-menu helper, so the menu event is sent by hand between press and
    // release, with its global position mapped from the viewport.
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, pos);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, grid->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(grid->viewport(), &event);
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, pos);
}

// Viewport point for the quarter at (row, column); the pointer tests rely on it to land on one
// quarter even where a block spans many columns.
QPoint centre(WeekGridView *grid, int row, int column)
{
    const QRect r = grid->cellRect(row, column);
    // The middle of the quarter itself, even inside a merged block.
    const int x = grid->columnViewportPosition(column) + grid->columnWidth(column) / 2;
    return QPoint(x, r.center().y());
}

// Builds and shows a template view on the given key; the tests pass 0 for a new, unsaved template.
// The short qWait lets the show and layout events run before any geometry is read.
std::unique_ptr<TemplateView> openView(Setup &setup, qint64 code)
{
    auto view = std::make_unique<TemplateView>(setup.s, code);
    view->resize(1000, 520);
    view->show();
    QTest::qWait(1);
    return view;
}

} // namespace

// Each slot builds its own Setup and view. init and cleanup reset the state that outlives a test:
// the error reports, the activity clipboard shared by views, and the write rule.
class TestViewWeeks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void gridMapsClicksToActivitiesAndSlots();
    void contextMenuFollowsTheCell();
    void dragCreatesActivityWithUndo();
    void dialogEditsAndDeletes();
    void pasteAndDayPasteUndoRedo();
    void newTemplateAndNightSwitch();
    void deletionRefusedWhileUsed();
    void activityDialogChecks_data();
    void activityDialogChecks();
    void geographicSectorExtendsComment();
    void quarterPickerAndDateChooser();
    void readOnlyUserCannotEdit();
    void listAndDuplication();
    void printedWeekAsPdf();
};

void TestViewWeeks::initTestCase()
{
    // Keeps the application alive when the deletion test closes the last visible view.
    QApplication::setQuitOnLastWindowClosed(false);
    // Reports are collected instead of shown, so a test can tell a handled refusal from a failed
    // statement.
    ErrorReporter::setSink([](const ErrorReport &r) { reports().append(r); });
}

void TestViewWeeks::init()
{
    reports().clear();
    // The activity clipboard is static and shared by every TemplateView; without this reset, a cut
    // made in one test could be pasted in the next.
    TemplateView::activityClipboard() = {};
    setWriteRule({});
}

void TestViewWeeks::cleanup()
{
    // Also reset here, so a test that fails after installing the read-only rule does not leave
    // that rule for the tests that follow.
    setWriteRule({});
}

// Two Monday activities, 08:00-12:00 and 13:00-14:20, give 4:00 + 1:20 = 5:20. In this grid,
// column 9 is 08:00 and each column is one quarter, so column c starts at 08:00 + (c - 9) x 15
// min; the four-hour block spans 16 columns.
void TestViewWeeks::gridMapsClicksToActivitiesAndSlots()
{
    Setup setup;
    const qint64 morning = setup.add(1, "08:00", "12:00", QStringLiteral("Self"));
    setup.add(1, "13:00", "14:20", QStringLiteral("Plonge"));
    auto view = openView(setup, setup.code);
    WeekGridView *grid = view->grid();
    QVERIFY(grid->isVisible());
    QCOMPARE(grid->model()->columnCount(), 62);
    QCOMPARE(view->totalText(), QStringLiteral("5:20"));

    // Any pixel of the 08:00-12:00 block is that activity, its first cell the block's.
    for (int column : {9, 15, 24}) {
        const GridHit hit = grid->hitAt(grid->indexAt(centre(grid, 1, column)));
        QCOMPARE(hit.activity, morning);
        QCOMPARE(hit.blockFirst, 9);
    }
    QCOMPARE(grid->columnSpan(1, 9), 16);
    // The free quarter after 14:20 proposes 14:20; the next ones their own edge.
    GridHit free = grid->hitAt(grid->indexAt(centre(grid, 1, 34)));
    QCOMPARE(free.activity, 0);
    QCOMPARE(free.weekday, 1);
    QCOMPARE(free.proposedStart, t("14:20"));
    QCOMPARE(grid->hitAt(grid->indexAt(centre(grid, 4, 40))).proposedStart, t("15:45"));
    // Tooltip and status text of the block.
    const QModelIndex block = grid->indexAt(centre(grid, 1, 12));
    // The tooltip joins start, end and comment, while the hover status text uses another layout.
    // The status text arrives through statusTextChanged only after the mouse move, hence
    // QTRY_VERIFY.
    QCOMPARE(block.data(Qt::ToolTipRole).toString(), QStringLiteral("08:00 - 12:00 :  Self"));
    QSignalSpy status(grid, &WeekGridView::statusTextChanged);
    QTest::mouseMove(grid->viewport(), centre(grid, 1, 12));
    QTRY_VERIFY(!status.isEmpty());
    QCOMPARE(status.last().first().toString(), QStringLiteral("08:00 12:00 -  Self"));

    // Double-click opens the dialog on the activity under the pointer.
    Answerer answerer;
    QTime shownStart;
    // The handler reads the start time the dialog shows and closes it with "Fermer", so handled
    // climbs by one per double-click.
    answerer.handler = [&](QWidget *w) {
        auto *dialog = qobject_cast<ActivityDialog *>(w);
        QVERIFY(dialog);
        shownStart = dialog->findChild<QTimeEdit *>(QStringLiteral("Heure_debut"))->time();
        dialog->findChild<QPushButton *>(QStringLiteral("Fermer"))->click();
    };
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, 1, 20));
    QTRY_COMPARE(answerer.handled, 1);
    QCOMPARE(view->Numero_detail_modele_semaine(), morning);
    QCOMPARE(shownStart, t("08:00"));
    // On a free cell: a new activity starting at the slot.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, 6, 13));
    QTRY_COMPARE(answerer.handled, 2);
    QCOMPARE(view->Numero_detail_modele_semaine(), 0);
    QCOMPARE(view->Jour_semaine_ligne_modele(), 6);
    QCOMPARE(shownStart, t("09:00"));
}

void TestViewWeeks::contextMenuFollowsTheCell()
{
    Setup setup;
    const qint64 key = setup.add(2, "08:00", "10:00");
    auto view = openView(setup, setup.code);
    WeekGridView *grid = view->grid();

    // Collects the enabled actions whose object name starts with "M_", cutting off the
    // "M_planning_hebdo_modele_" prefix by its length so the comparisons use the short suffixes.
    const auto enabledItems = [&](const GridHit &hit) {
        QStringList names;
        for (QAction *a : view->contextMenu(hit)->actions())
            if (a->isEnabled() && !a->objectName().isEmpty() && a->objectName().startsWith(QLatin1String("M_")))
                names << a->objectName().mid(int(qstrlen("M_planning_hebdo_modele_")));
        return names;
    };
    // On the activity (column 10, 08:15), cut, copy, edit and delete are enabled but "coller" and
    // "ajout_activite" are not. On the free 13:15 quarter (column 30) it is the reverse, while the
    // three day commands are enabled on both.
    QCOMPARE(enabledItems(grid->grid().hit(2, 10)),
             (QStringList{QStringLiteral("couper"), QStringLiteral("copier"), QStringLiteral("couper_journee"),
                          QStringLiteral("copier_journee"), QStringLiteral("coller_journer"),
                          QStringLiteral("modif_activite"), QStringLiteral("suppr_activite")}));
    QCOMPARE(enabledItems(grid->grid().hit(2, 30)),
             (QStringList{QStringLiteral("coller"), QStringLiteral("couper_journee"), QStringLiteral("copier_journee"),
                          QStringLiteral("coller_journer"), QStringLiteral("ajout_activite")}));

    // The right button shows the menu and remembers the cell.
    Answerer answerer;
    QStringList captions;
    answerer.handler = [&](QWidget *w) {
        for (QAction *a : static_cast<QMenu *>(w)->actions())
            if (!a->isSeparator())
                captions << a->text();
    };
    rightClick(grid, centre(grid, 2, 12));
    QTRY_COMPARE(answerer.handled, 1);
    QCOMPARE(view->Numero_detail_modele_semaine(), key);
    // Only the first nine captions are compared; whatever follows them in the menu is not checked.
    QCOMPARE(captions.mid(0, 9),
             (QStringList{QStringLiteral("Couper"), QStringLiteral("Copier"), QStringLiteral("Coller"),
                          QStringLiteral("Couper la journée"), QStringLiteral("Copier la journée"),
                          QStringLiteral("Coller la journée"), QStringLiteral("Ajouter une activité"),
                          QStringLiteral("Modifier une activité"), QStringLiteral("Supprimer une activité")}));
    // Column 41 is 08:00 + 32 quarters = 16:00 on Wednesday, a free quarter, so the view records
    // no activity, weekday 3 and 16:00.
    rightClick(grid, centre(grid, 3, 41));
    QTRY_COMPARE(answerer.handled, 2);
    QCOMPARE(view->Numero_detail_modele_semaine(), 0);
    QCOMPARE(view->Jour_semaine_ligne_modele(), 3);
    QCOMPARE(view->Heure_colonne_modele(), t("16:00"));
}

void TestViewWeeks::dragCreatesActivityWithUndo()
{
    Setup setup;
    auto view = openView(setup, setup.code);
    WeekGridView *grid = view->grid();
    Answerer answerer;
    QString shownDuration;
    // The handler reads the duration label, types a two-line comment and a factor of 1.5, then
    // saves.
    answerer.handler = [&](QWidget *w) {
        auto *dialog = qobject_cast<ActivityDialog *>(w);
        QVERIFY(dialog);
        shownDuration = dialog->findChild<QLabel *>(QStringLiteral("Duree"))->text();
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("Text2"))->setPlainText(QStringLiteral("Self\nPlonge"));
        dialog->findChild<QComboBox *>(QStringLiteral("Majoration"))->setEditText(QStringLiteral("1.5"));
        dialog->findChild<QPushButton *>(QStringLiteral("Enregistrer"))->click();
    };
    // Wednesday, from the 08:00 quarter to the 09:45 quarter.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, centre(grid, 3, 9));
    // The release on column 16, the 09:45 quarter, ends the activity at that quarter's close,
    // 10:00, so the dialog shows 02:00 for 08:00-10:00.
    QTest::mouseMove(grid->viewport(), centre(grid, 3, 12));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre(grid, 3, 16));
    QTRY_COMPARE(answerer.handled, 1);
    QCOMPARE(shownDuration, QStringLiteral("02:00"));
    QCOMPARE(setup.day(3), QStringList{QStringLiteral("08:00-10:00")});
    const Activity created = activitiesOfDay(setup.s, setup.table, setup.code, 3).first();
    // The plain duration stays 2.0 and the factor is stored apart; only the weighted total uses
    // it: 2:00 x 1.5 = 3:00.
    QCOMPARE(created.duration, 2.0f);
    QCOMPARE(created.factor, 1.5f);
    // The newline typed in the dialog is stored as CRLF, and the grid cell shows the lines joined
    // by " - " after a leading space.
    QCOMPARE(created.comment, QStringLiteral("Self\r\nPlonge"));
    QCOMPARE(created.activitySector, std::optional<qint64>(shared().Secteur_activite_aucun));
    // The weighted total follows at once, in the view and in the record.
    QCOMPARE(view->totalText(), QStringLiteral("3:00"));
    QCOMPARE(readTemplate(setup.s, setup.code)->total.value_or(-1), 3.0f);
    QCOMPARE(grid->grid().cell(3, 9).text, QStringLiteral(" Self - Plonge"));

    // Undo removes it, redo gives it back under the same key.
    QUndoStack *undo = view->undoStack();
    // The drag together with its dialog makes exactly one undo command.
    QCOMPARE(undo->count(), 1);
    QCOMPARE(undo->undoText(), QStringLiteral("Ajouter une activité"));
    undo->undo();
    QVERIFY(setup.day(3).isEmpty());
    QCOMPARE(view->totalText(), QStringLiteral("0:00"));
    undo->redo();
    QCOMPARE(activitiesOfDay(setup.s, setup.table, setup.code, 3).first(), created);
    QCOMPARE(view->totalText(), QStringLiteral("3:00"));
}

void TestViewWeeks::dialogEditsAndDeletes()
{
    Setup setup;
    const qint64 key = setup.add(4, "08:00", "12:00");
    auto view = openView(setup, setup.code);
    // Hit (4, 10) is a quarter inside the Thursday block, so editActivity works on that activity.
    // It runs the dialog modally, driven by the answerer's timer.
    view->setHit(view->grid()->grid().hit(4, 10));

    Answerer answerer(QMessageBox::Yes);
    answerer.handler = [&](QWidget *w) {
        auto *dialog = qobject_cast<ActivityDialog *>(w);
        dialog->findChild<QTimeEdit *>(QStringLiteral("Heure_fin"))->setTime(t("11:30"));
        dialog->findChild<QPushButton *>(QStringLiteral("Enregistrer"))->click();
    };
    view->editActivity();
    QCOMPARE(setup.day(4), QStringList{QStringLiteral("08:00-11:30")});
    // The new span 08:00-11:30 is 3.5 hours.
    QCOMPARE(readActivity(setup.s, setup.table, key)->duration, 3.5f);
    QCOMPARE(view->undoStack()->undoText(), QStringLiteral("Modifier une activité"));

    // "Supprimer" of the dialog asks, then deletes.
    answerer.handler = [&](QWidget *w) {
        qobject_cast<ActivityDialog *>(w)->findChild<QPushButton *>(QStringLiteral("Supprimer"))->click();
    };
    view->setHit(view->grid()->grid().hit(4, 10));
    view->editActivity();
    // The deletion asks exactly once, and the answer is Yes.
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Suppression de l'activité"));
    QCOMPARE(answerer.boxes.first().text, QStringLiteral("Etes vous sûr de vouloir supprimer cette activité ?"));
    QCOMPARE(answerer.boxes.first().icon, QMessageBox::Question);
    QVERIFY(setup.day(4).isEmpty());
    // Undo walks back in order: first the deletion, then the end-time change, ending at
    // 08:00-12:00.
    view->undoStack()->undo();
    QCOMPARE(setup.day(4), QStringList{QStringLiteral("08:00-11:30")});
    view->undoStack()->undo();
    QCOMPARE(setup.day(4), QStringList{QStringLiteral("08:00-12:00")});
}

void TestViewWeeks::pasteAndDayPasteUndoRedo()
{
    Setup setup;
    // Monday holds 2:20 + 2:00 and Thursday 1:00, a 5:20 total before the day copy.
    const qint64 source = setup.add(1, "08:00", "10:20");
    setup.add(1, "13:00", "15:00");
    setup.add(4, "06:00", "07:00");
    auto view = openView(setup, setup.code);
    const WeekGrid &grid = view->grid()->grid();
    Answerer answerer(QMessageBox::Yes);

    // Cut an activity, paste it on Friday at 14:00: moved; undo puts it back
    // and gives the clipboard back.
    view->setHit(grid.hit(1, 10));
    // The cut is pasted on Friday's column 33, 08:00 + 24 quarters = 14:00; the activity keeps its
    // 2:20 length and ends at 16:20.
    view->Popup_couper();
    view->setHit(grid.hit(5, 33));
    view->Popup_coller();
    QCOMPARE(setup.day(5), QStringList{QStringLiteral("14:00-16:20")});
    QCOMPARE(setup.day(1), QStringList{QStringLiteral("13:00-15:00")});
    // Pasting a cut empties the clipboard key; undoing the paste puts the source key back.
    QCOMPARE(TemplateView::activityClipboard().key, 0);
    view->undoStack()->undo();
    QCOMPARE(setup.day(1), (QStringList{QStringLiteral("08:00-10:20"), QStringLiteral("13:00-15:00")}));
    QVERIFY(setup.day(5).isEmpty());
    QCOMPARE(TemplateView::activityClipboard().key, source);
    view->undoStack()->redo();
    QCOMPARE(setup.day(5), QStringList{QStringLiteral("14:00-16:20")});
    // This last undo leaves Monday with both activities, so the day copy below carries both.
    view->undoStack()->undo();

    // Copy Monday onto Thursday, after the question.
    view->setHit(grid.hit(1, 40));
    // Column 40 is a free quarter; the day commands still act on the whole row.
    view->Popup_copier_journee();
    view->setHit(grid.hit(4, 40));
    view->Popup_coller_journee();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Duplication de journée"));
    QCOMPARE(answerer.boxes.first().text,
             QStringLiteral("Vous allez coller une journée. Toutes les informations existantes de cette journées seront "
                            "écrasées. \r\nEtes vous sûr de vouloir continuer ?"));
    const QStringList monday{QStringLiteral("08:00-10:20"), QStringLiteral("13:00-15:00")};
    QCOMPARE(setup.day(4), monday);
    // The paste replaces Thursday's 06:00-07:00 with Monday's two activities: 4:20 + 4:20 = 8:40.
    // Undo brings back 4:20 + 1:00 = 5:20.
    QCOMPARE(view->totalText(), QStringLiteral("8:40"));
    view->undoStack()->undo();
    QCOMPARE(setup.day(4), QStringList{QStringLiteral("06:00-07:00")});
    QCOMPARE(view->totalText(), QStringLiteral("5:20"));
    view->undoStack()->redo();
    QCOMPARE(setup.day(4), monday);

    // Answering No changes nothing; the day clipboard empties when the view
    // becomes active anew.
    answerer.setAnswer(QMessageBox::No);
    view->setHit(grid.hit(6, 40));
    // Answered No, so Saturday stays empty.
    view->Popup_coller_journee();
    QVERIFY(setup.day(6).isEmpty());
    // activated() resets the day clipboard to 0.
    view->activated();
    QCOMPARE(view->dayClipboard(), 0);
}

void TestViewWeeks::newTemplateAndNightSwitch()
{
    Setup setup;
    // With key 0 the view holds an unsaved template: no grid, no night box, and the total in the
    // "00:00" form; after the first save it reads "0:00".
    auto view = openView(setup, 0);
    QVERIFY(!view->grid()->isVisible());
    QVERIFY(!view->findChild<QCheckBox *>(QStringLiteral("Ctl_travail_nuit"))->isVisible());
    QCOMPARE(view->totalText(), QStringLiteral("00:00"));

    // The first save stores an empty name as one blank and shows the grid.
    view->findChild<QPushButton *>(QStringLiteral("Appliquer"))->click();
    // code() gives the key of the new record, which is also published in the static
    // Code_semaine_en_cours.
    const qint64 code = view->code();
    QVERIFY(code > 0);
    QCOMPARE(TemplateView::Code_semaine_en_cours, code);
    QCOMPARE(readTemplate(setup.s, code)->name, QStringLiteral(" "));
    QCOMPARE(view->findChild<QLineEdit *>(QStringLiteral("Nom_semaine"))->text(), QStringLiteral(" "));
    QVERIFY(view->grid()->isVisible());
    QCOMPARE(view->totalText(), QStringLiteral("0:00"));

    // An activity crossing midnight, then the night switch: the grid takes
    // the night axis (Sunday first) and the flag is written; undo restores.
    setup.code = code;
    // The template was created by the view, so Setup's key is repointed before add().
    const qint64 night = setup.add(1, "22:00", "06:00", QStringLiteral("Veille"));
    // refresh() reloads the grid, because the activity was inserted without going through the
    // view.
    view->refresh();
    QCheckBox *box = view->findChild<QCheckBox *>(QStringLiteral("Ctl_travail_nuit"));
    // Clicking the box writes the flag at once, without "Appliquer", and pushes an undo command.
    box->click();
    QVERIFY(readTemplate(setup.s, code)->night);
    WeekGridView *grid = view->grid();
    // The night axis has 58 columns against 62 by day, and row 1 is Sunday, so Monday moves to row
    // 2. There column 17 is 22:00, and the 8-hour activity spans 32 quarters, columns 17 through
    // 48, leaving column 16 free.
    QCOMPARE(grid->model()->columnCount(), 58);
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("Di"));
    QCOMPARE(grid->grid().hit(2, 17).activity, night);
    QCOMPARE(grid->grid().hit(2, 48).activity, night);
    QCOMPARE(grid->grid().hit(2, 16).activity, 0);
    QCOMPARE(grid->columnSpan(2, 17), 32);
    QCOMPARE(view->totalText(), QStringLiteral("8:00"));
    // Undo clears the flag in the record, unticks the box and restores the 62-column day axis;
    // redo puts all three back.
    view->undoStack()->undo();
    QVERIFY(!readTemplate(setup.s, code)->night);
    QVERIFY(!box->isChecked());
    QCOMPARE(grid->model()->columnCount(), 62);
    view->undoStack()->redo();
    QVERIFY(box->isChecked());
    QCOMPARE(grid->model()->columnCount(), 58);
}

void TestViewWeeks::deletionRefusedWhileUsed()
{
    Setup setup;
    setup.add(1, "08:00", "12:00");
    // An "Horaire annuel" row for a staff member points at the template, which puts the template
    // in use.
    const qint64 person = setup.s.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")}, {QStringLiteral("Martin")},
                                         QStringLiteral("Code personnel"));
    setup.s.insertRow(QStringLiteral("Horaire annuel"),
                      {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                      {person, QDate(2025, 10, 6), setup.code});
    auto view = openView(setup, setup.code);
    Answerer answerer(QMessageBox::Yes);
    view->findChild<QPushButton *>(QStringLiteral("Supprimer"))->click();
    // Two boxes come up: the confirmation, answered Yes, then the refusal.
    QTRY_COMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Suppression d'un modèle de semaine"));
    QCOMPARE(answerer.boxes.first().text, QStringLiteral("Etes vous certain de vouloir supprimer ce modèle de semaine ?"));
    // Refused with the reason and the number of weeks (not the error box of
    // a refused statement); everything stays.
    QVERIFY(reports().isEmpty());
    QCOMPARE(answerer.boxes.at(1).icon, QMessageBox::Warning);
    QVERIFY(answerer.boxes.at(1).text.startsWith(QStringLiteral("Ce modèle de semaine est utilisé par une semaine ")));
    QVERIFY(view->isVisible());
    QVERIFY(readTemplate(setup.s, setup.code));
    QCOMPARE(setup.day(1).size(), 1);

    // Unused, it goes and the view closes.
    setup.s.exec(QStringLiteral("DELETE FROM %1").arg(Store::q(QStringLiteral("Horaire annuel"))));
    // With every "Horaire annuel" row gone, the same click, again confirmed with Yes, deletes the
    // record and closes the view.
    view->findChild<QPushButton *>(QStringLiteral("Supprimer"))->click();
    QVERIFY(!readTemplate(setup.s, setup.code));
    QVERIFY(!view->isVisible());
}

void TestViewWeeks::activityDialogChecks_data()
{
    // Each row sets the axis, the two times and the factor text, then gives the duration label
    // expected before saving and the refusal text; an empty message means the save must succeed.
    QTest::addColumn<bool>("night");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("message"); // empty: saved

    QTest::newRow("day equal times refused") << false << "08:00" << "08:00" << "1" << "00:00"
                                             << ActivityDialog::endBeforeStartMessage();
    // By day, an end before the start is refused, and the label still shows the negative span,
    // -1:00.
    QTest::newRow("day end before start refused") << false << "10:00" << "09:00" << "1" << "-1:00"
                                                  << ActivityDialog::endBeforeStartMessage();
    // On the night axis, 22:00 to 06:00 crosses midnight for 8:00, and the factor is written with
    // a decimal comma.
    QTest::newRow("night crosses midnight") << true << "22:00" << "06:00" << "1,2" << "08:00" << QString();
    QTest::newRow("malformed factor") << false << "08:00" << "09:00" << "1,x" << "01:00"
                                      << ActivityDialog::badFactorMessage();
    QTest::newRow("empty factor is 1") << false << "08:00" << "09:15" << "" << "01:15" << QString();
}

void TestViewWeeks::activityDialogChecks()
{
    QFETCH(bool, night);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, factor);
    QFETCH(QString, duration);
    QFETCH(QString, message);
    ActivityDialogOptions options;
    options.nightAxis = night;
    // The dialog is built directly, with no view or store behind it.
    ActivityDialog dialog(ActivityDialog::newActivity(1, 2, t("08:00"), {}, 1, 1), {}, {}, options);
    dialog.findChild<QTimeEdit *>(QStringLiteral("Heure_debut"))->setTime(QTime::fromString(start, QStringLiteral("HH:mm")));
    dialog.findChild<QTimeEdit *>(QStringLiteral("Heure_fin"))->setTime(QTime::fromString(end, QStringLiteral("HH:mm")));
    dialog.findChild<QComboBox *>(QStringLiteral("Majoration"))->setEditText(factor);
    // The duration label already follows the time edits before any save.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Duree"))->text(), duration);

    // The dialog is shown, not exec'd: the click on "Enregistrer" runs synchronously, and any
    // warning box it raises is answered OK by the answerer's timer.
    dialog.show();
    Answerer answerer(QMessageBox::Ok);
    dialog.findChild<QPushButton *>(QStringLiteral("Enregistrer"))->click();
    if (message.isEmpty()) {
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(dialog.outcome(), ActivityDialog::Saved);
        // On success, the stored duration is the decimal form of the label text, and the factor is
        // whatever parseFactor makes of the typed text, the empty one included.
        QCOMPARE(dialog.activity().duration, Heure_to_decimal(duration));
        QCOMPARE(dialog.activity().factor, parseFactor(factor).value());
    } else {
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().title, QStringLiteral("Erreur"));
        QCOMPARE(answerer.boxes.first().text, message);
        QCOMPARE(answerer.boxes.first().icon, QMessageBox::Warning);
        // On refusal, the outcome stays Closed and the dialog stays open for correction.
        QCOMPARE(dialog.outcome(), ActivityDialog::Closed);
        QVERIFY(dialog.isVisible());
    }
}

void TestViewWeeks::geographicSectorExtendsComment()
{
    // Two geographic sectors: the " Aucun" entry with no colour, and a named one.
    const QList<Sector> geographic{{1, QStringLiteral(" Aucun"), QStringLiteral(" Aucun"), std::nullopt},
                                   {2, QStringLiteral("Bât. A"), QStringLiteral("Bâtiment A"), 0xFF00u}};
    ActivityDialog dialog(ActivityDialog::newActivity(1, 2, t("08:00"), {}, 1, 1), {}, geographic, {});
    auto *list = dialog.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *comment = dialog.findChild<QPlainTextEdit *>(QStringLiteral("Text2"));
    QCOMPARE(list->currentText(), QStringLiteral(" Aucun"));
    // activated is emitted by hand because setCurrentIndex alone does not emit it; Qt sends that
    // signal only for user choices.
    Q_EMIT list->activated(0);
    // Choosing " Aucun" adds nothing to the comment.
    QCOMPARE(comment->toPlainText(), QString());
    list->setCurrentIndex(1);
    Q_EMIT list->activated(1);
    QCOMPARE(comment->toPlainText(), QStringLiteral("Bâtiment A"));
    // Choosing the same sector again does not add its name a second time.
    Q_EMIT list->activated(1);
    QCOMPARE(comment->toPlainText(), QStringLiteral("Bâtiment A"));
    comment->setPlainText(QStringLiteral("Ménage"));
    Q_EMIT list->activated(1);
    // With other text present, the sector's long name goes on a new line after it.
    QCOMPARE(comment->toPlainText(), QStringLiteral("Ménage\nBâtiment A"));
}

void TestViewWeeks::quarterPickerAndDateChooser()
{
    // The arrows move the minutes from quarter to quarter, around the clock.
    QuarterTimeEdit picker;
    picker.setTime(t("08:07"));
    picker.setCurrentSection(QDateTimeEdit::MinuteSection);
    // From 08:07, the step up goes to the next quarter, 08:15, and the step down to the previous
    // one, 08:00, rather than fifteen minutes away from 08:07.
    picker.stepBy(1);
    QCOMPARE(picker.time(), t("08:15"));
    picker.setTime(t("08:07"));
    picker.stepBy(-1);
    QCOMPARE(picker.time(), t("08:00"));
    picker.stepBy(-1);
    QCOMPARE(picker.time(), t("07:45"));
    // 23:45 plus one quarter wraps to 00:00 instead of stopping.
    picker.setTime(t("23:45"));
    picker.stepBy(1);
    QCOMPARE(picker.time(), t("00:00"));

    // Date_heure: no value proposes today at 08:00; "Annuler" gives back
    // exactly what it received; "OK" the chosen day and time.
    DateTimeDialog none{QDateTime()};
    QCOMPARE(none.findChild<QCalendarWidget *>(QStringLiteral("Jour"))->selectedDate(), QDate::currentDate());
    QCOMPARE(none.findChild<QTimeEdit *>(QStringLiteral("Heure"))->time(), t("08:00"));
    const QDateTime given(QDate(2025, 11, 3), QTime(13, 30));
    DateTimeDialog cancelled(given);
    cancelled.findChild<QTimeEdit *>(QStringLiteral("Heure"))->setTime(t("09:00"));
    // "Command2" cancels: the 09:00 typed is dropped, and Date_en_cours still holds the 13:30 it
    // was given.
    cancelled.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    QVERIFY(!cancelled.Reponse());
    QCOMPARE(cancelled.Date_en_cours(), given);
    DateTimeDialog confirmed(given);
    confirmed.findChild<QCalendarWidget *>(QStringLiteral("Jour"))->setSelectedDate(QDate(2025, 11, 4));
    confirmed.findChild<QTimeEdit *>(QStringLiteral("Heure"))->setTime(t("07:15"));
    // "Command1" confirms the calendar day and the time together.
    confirmed.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    QVERIFY(confirmed.Reponse());
    QCOMPARE(confirmed.Date_en_cours(), QDateTime(QDate(2025, 11, 4), QTime(7, 15)));
}

void TestViewWeeks::readOnlyUserCannotEdit()
{
    Setup setup;
    setup.add(1, "08:00", "12:00");
    // The rule refuses writing whatever argument it receives.
    setWriteRule([](std::optional<qint64>) { return false; });
    auto view = openView(setup, setup.code);
    WeekGridView *grid = view->grid();
    QVERIFY(grid->isReadOnly());
    QVERIFY(!view->findChild<QPushButton *>(QStringLiteral("Appliquer"))->isEnabled());
    QVERIFY(!view->findChild<QPushButton *>(QStringLiteral("Supprimer"))->isEnabled());
    QVERIFY(!view->findChild<QCheckBox *>(QStringLiteral("Ctl_travail_nuit"))->isEnabled());
    // With the rule refusing, contextMenu gives no menu at all.
    QVERIFY(!view->contextMenu(grid->grid().hit(1, 10)));

    QSignalSpy edits(grid, &WeekGridView::editRequested);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, 1, 12));
    // A double-click on the activity emits no editRequested.
    QCOMPARE(edits.size(), 0);
    // The commands refuse too, whatever calls them.
    view->setHit(grid->grid().hit(1, 10));
    // No answerer runs in this test, so these direct calls must return without opening any modal
    // window.
    view->Popup_copier_journee();
    view->setHit(grid->grid().hit(2, 10));
    view->Popup_coller_journee();
    QVERIFY(setup.day(2).isEmpty());
    QCOMPARE(setup.day(1).size(), 1);
    // Printing stays open to everyone.
    QVERIFY(view->findChild<QPushButton *>(QStringLiteral("Imprimer"))->isEnabled());
}

void TestViewWeeks::listAndDuplication()
{
    Setup setup;
    setup.add(2, "08:00", "12:00");
    WeekTemplate blank;
    // A second template, saved from a default WeekTemplate, joins "Cuisine" and its Tuesday
    // activity.
    saveTemplate(setup.s, blank);
    TemplateListView list(setup.s, nullptr);
    list.show();
    QTableView *table = list.table();
    // Column 1 holds the template name.
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nom semaine"));
    // The blank name sorts first.
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral(" "));
    QCOMPARE(table->model()->index(1, 1).data().toString(), QStringLiteral("Cuisine"));

    // selectCode reports whether the key was found in the table; the duplication below starts from
    // that selection.
    QVERIFY(list.selectCode(setup.code));
    Answerer answerer(QMessageBox::Ok);
    QString prompt;
    answerer.handler = [&](QWidget *w) {
        auto *input = qobject_cast<QInputDialog *>(w);
        QVERIFY(input);
        prompt = input->windowTitle() + QLatin1Char('|') + input->labelText();
        input->setTextValue(QStringLiteral("Cuisine (été)"));
        input->accept();
    };
    // Runs the name prompt modally: the handler names the copy and accepts it, and the success box
    // that follows is answered OK.
    list.Duplique_semaine();
    QCOMPARE(prompt, QStringLiteral("Duplication du modèle de semaine|Tapez le nom du nouveau modèle de semaine"));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Duplication de semaine"));
    QCOMPARE(answerer.boxes.first().text, QStringLiteral("La duplication de la semaine a été réalisé avec succès."));
    QCOMPARE(answerer.boxes.first().icon, QMessageBox::Information);
    QCOMPARE(table->model()->rowCount(), 3);
    // After the copy, the selection is on a row whose key differs from the source; that record
    // carries the typed name and the Tuesday activity.
    const qint64 copy = list.selectedCode();
    QVERIFY(copy != setup.code);
    QCOMPARE(readTemplate(setup.s, copy)->name, QStringLiteral("Cuisine (été)"));
    QCOMPARE(activitiesOfDay(setup.s, setup.table, copy, 2).size(), 1);

    // An empty answer duplicates nothing.
    answerer.handler = [](QWidget *w) { qobject_cast<QInputDialog *>(w)->reject(); };
    // Rejecting the prompt leaves the table at three rows.
    list.Duplique_semaine();
    QCOMPARE(table->model()->rowCount(), 3);
}

void TestViewWeeks::printedWeekAsPdf()
{
    Setup setup;
    // Five weekdays, each with 07:00-11:30 and 12:00-14:00, give 4:30 + 2:00 = 6:30 a day and
    // 32:30 for the week; both totals are looked for in the PDF text.
    for (int day = 1; day <= 5; ++day) {
        setup.add(day, "07:00", "11:30", QStringLiteral("Plonge et préparation des entrées"));
        setup.add(day, "12:00", "14:00", QStringLiteral("Service"));
    }
    auto view = openView(setup, setup.code);
    WeekPrintJob job;
    job.header = QStringLiteral("Cuisine");
    job.title = QStringLiteral("Semaine de la cuisine");
    // &P, &N and &D in the footer are replaced by page number, page count and date. footerText
    // with page 2 of 3 shows the substitution and the dd/MM/yyyy date.
    job.footer = QStringLiteral("Lycée Jean Moulin") + QStringLiteral("          Page &P de &N          &D");
    // The job prints the grid and the total exactly as the view computed them.
    job.grid = view->grid()->grid();
    job.weekTotal = view->totalText();
    job.date = QDate(2025, 10, 6);
    QCOMPARE(footerText(job.footer, 2, 3, job.date),
             QStringLiteral("Lycée Jean Moulin          Page 2 de 3          06/10/2025"));

    // The PDFs go to a temporary directory that is removed with dir when the test ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("semaine.pdf"));
    // The listing of a full week runs onto a second page; the grid alone
    // fits one; zoomed, the rows grow and take more pages.
    QCOMPARE(saveWeekPdf(job, pdf), 2);
    job.detailed = false;
    QCOMPARE(saveWeekPdf(job, dir.filePath(QStringLiteral("seul.pdf"))), 1);
    job.detailed = true;
    job.zoom = 200;
    // For the zoomed job, only a lower bound on the page count is checked.
    QVERIFY(saveWeekPdf(job, dir.filePath(QStringLiteral("zoom.pdf"))) >= 3);

    // The text check needs pdftotext on the PATH. Without it the test is skipped, but only after
    // the page counts have been checked.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is needed to read the page back");
    QProcess read;
    // -layout keeps the physical layout of the page, and "-" sends the text to standard output.
    read.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(read.waitForFinished(60000));
    // NFKC folds compatibility characters the extractor may produce, such as ligatures, so the
    // plain strings below match.
    const QString text = QString::fromUtf8(read.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    for (const QString &expected :
         {QStringLiteral("Cuisine"), QStringLiteral("Semaine de la cuisine"), QStringLiteral("Total de la semaine"),
          QStringLiteral("32:30"), QStringLiteral("Mercredi"), QStringLiteral("Total de la journée"),
          QStringLiteral("6:30"), QStringLiteral("Page 1 de 2"), QStringLiteral("Page 2 de 2"), QStringLiteral("06/10/2025"), QStringLiteral("Service")})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

// QTEST_MAIN builds the QApplication the widget tests need and runs every private slot. The moc
// include supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestViewWeeks)
#include "test_view_weeks.moc"
