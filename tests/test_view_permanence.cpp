// The permanence views on the demonstration school: the day dialog from the
// annual planning (double-click, menu, undo, the required type, the copy of
// another person's days), the category view (a new category, its model days,
// the creation of its persons' days, the protected deletion, the printed
// list), and the permanence-type view's refusal of a type in use.
//
// With CALVENOR_SCREENSHOTS set to a folder, the views are also written
// there as pictures.
#include "demo/demo.h"
#include "permanence/categories.h"
#include "permanence/permanencedays.h"
#include "permanence/permanencegrids.h"
#include "permanence/views/categorychooser.h"
#include "permanence/views/categoryview.h"
#include "permanence/views/daydialog.h"
#include "permanence/views/listprint.h"
#include "permanence/views/oncallview.h"
#include "permanence/views/permanencetableview.h"
#include "widgets/periodtableprint.h"
#include "widgets/periodtableview.h"
#include "shell/users.h"
#include "permanence/views/typeview.h"
#include "shell/sharedvalues.h"
#include "persons/annualplanningedit.h"
#include "staff/personnel.h"
#include "persons/views/annualplanningdialogs.h"
#include "staff/views/annualplanningmodel.h"
#include "staff/views/annualplanningview.h"
#include "staff/views/staffhub.h"
#include "store/errors.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::permanence;
using calvenor::test::TestDatabase;

namespace {

// Answers whatever modal window comes up: message boxes with the next answer
// of the queue (Yes when empty), other dialogs through the test's handler.
class Answerer : public QObject {
public:
    // What each answered message box showed, kept in the order the boxes came up.
    struct Box {
        QString title;
        QString text;
    };
    // The timer keeps firing inside the nested event loop of any modal exec(), so a box or dialog
    // opened by the test is answered every 15 ms until it closes.
    Answerer()
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(15);
    }
    QList<Box> boxes;
    QList<QMessageBox::StandardButton> answers;
    std::function<void(QWidget *)> handler;

private:
    void poll()
    {
        // A popup menu is closed first, before any modal window is handled.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menu->close();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        // Nothing to do while no modal window is up or it is not shown yet.
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->windowTitle(), box->text()});
            // Answers are consumed in order, Yes once the queue is empty; if the box has no such
            // button, its first button is clicked instead.
            const QMessageBox::StandardButton answer = answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst();
            QAbstractButton *b = box->button(answer);
            (b ? b : box->buttons().value(0))->click();
            return;
        }
        // The handler is called on every tick while the same dialog stays modal, so each test's
        // handler guards itself to act only once; with no handler, dialogs are rejected.
        if (handler)
            handler(modal);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }
    QTimer m_timer;
};

// A function-local static filled by the ErrorReporter sink; init() empties it and cleanup() fails
// the test with the first report's text.
QList<ErrorReport> &failures()
{
    static QList<ErrorReport> r;
    return r;
}

// Clicks after the answerer's turn, so that a box the click opens is answered too.
void later(QAbstractButton *button)
{
    // The queued click runs from the event loop once the current handler has returned, while the
    // dialog's exec() loop is still running, so the answerer can also answer any box the click
    // opens.
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

QString q(const char *n)
{
    // Quotes an SQL identifier through Store::q, needed for names with spaces such as "Code
    // personnel".
    return Store::q(QString::fromUtf8(n));
}

void screenshot(QWidget *w, const QString &name)
{
    // Pictures are written only when CALVENOR_SCREENSHOTS names a folder, as <folder>/<name>.png.
    if (const QString dir = qEnvironmentVariable("CALVENOR_SCREENSHOTS"); !dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TestViewPermanence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void dayDialogFromTheAnnualPlanning();
    void daysCopiedFromAnotherPerson();
    void categoryViewModelsAndCreation();
    void protectedDeletionsShowTheirMessages();
    void permanenceTableCommands();
    void permanenceTableExportAndPrint();
    void readOnlyRowsChangeNothing();
    void onCallToggles();

private:
    // First weekday in a school holiday with no text in the annual planning, or an invalid date
    // when there is none.
    QDate emptyHolidayWeekday(staff::AnnualPlanningView &view) const;
    int days(qint64 person);

    // One database for the whole run: changes made by one test, such as the day saved in the
    // planning test, stay for the tests after it.
    std::unique_ptr<TestDatabase> m_db;
    // The two lowest person codes among those with both a start and an end date, read in
    // initTestCase.
    qint64 m_person = 0;
    qint64 m_other = 0;
};

void TestViewPermanence::initTestCase()
{
    // Closing the tests' dialogs and views must not end the application while later tests still
    // run.
    QApplication::setQuitOnLastWindowClosed(false);
    ErrorReporter::setSink([](const ErrorReport &r) { failures().append(r); });
    m_db = std::make_unique<TestDatabase>(Engine::SQLite);
    Store &store = m_db->store();
    demo::DemoOptions options;
    // A demonstration school of 40 persons with today fixed at 6 October 2025, so the periods and
    // holidays found by the tests stay the same from run to run.
    options.persons = 40;
    options.today = QDate(2025, 10, 6);
    demo::generateDemoSchool(store, options);
    Init_logiciel(store, shared());
    // Persons are ordered by code, so the first two rows give m_person and m_other.
    QSqlQuery query = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS NOT NULL AND %4 IS NOT NULL ORDER BY %1")
                                       .arg(q("Code personnel"), q("Personnel"), q("Debut"), q("Fin")));
    QVERIFY(query.next());
    m_person = query.value(0).toLongLong();
    QVERIFY(query.next());
    m_other = query.value(0).toLongLong();
}

void TestViewPermanence::init()
{
    failures().clear();
}

void TestViewPermanence::cleanup()
{
    // Any error reported during the test fails it, showing the first report's text.
    QVERIFY2(failures().isEmpty(), qPrintable(failures().isEmpty() ? QString() : failures().first().text()));
}

int TestViewPermanence::days(qint64 person)
{
    return personDayCount(m_db->store(), person);
}

QDate TestViewPermanence::emptyHolidayWeekday(staff::AnnualPlanningView &view) const
{
    const staff::PlanningLayout &layout = view.planningLayout();
    // Walks each month row and day columns 1 to 31; cells for which isDay is false are skipped,
    // and dayOfWeek below 6 keeps Monday to Friday only.
    for (int r = 0; r < layout.months(); ++r)
        for (int d = 1; d <= 31; ++d) {
            const staff::PlanningCell &c = layout.cell(r, d);
            if (c.isDay() && c.layer == staff::Layer::SchoolHoliday && c.text.isEmpty() && c.date.dayOfWeek() < 6)
                return c.date;
        }
    return {};
}

void TestViewPermanence::dayDialogFromTheAnnualPlanning()
{
    Store &store = m_db->store();
    staff::StaffHub hub(store);
    hub.setCurrentPerson(m_person);
    staff::AnnualPlanningView view(hub);
    view.resize(1180, 640);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QDate day = emptyHolidayWeekday(view);
    QVERIFY(day.isValid());
    const int before = days(m_person);

    // A double-click on an empty holiday: a new day, 07:00 - 13:00, 6 hours.
    Answerer answerer;
    QString state, caption, hours;
    int stage = 0;
    answerer.handler = [&](QWidget *w) {
        auto *dialog = qobject_cast<PermanenceDayDialog *>(w);
        if (!dialog)
            return;
        if (stage == 0) {
            stage = 1;
            state = dialog->isModification() ? QStringLiteral("Modification") : QStringLiteral("Ajout");
            caption = dialog->windowTitle();
            hours = dialog->durationLabel()->text();
            QCOMPARE(dialog->morningStart()->time(), QTime(7, 0));
            // An afternoon starting where it ends counts for nothing, so the 6 hours shown come
            // from the 07:00–13:00 morning alone.
            QCOMPARE(dialog->afternoonStart()->time(), dialog->afternoonEnd()->time());
            QVERIFY(!dialog->deleteButton()->isEnabled());
            later(dialog->saveButton()); // no type: refused, the dialog stays
            return;
        }
        if (stage == 1 && answerer.boxes.size() == 1) {
            stage = 2;
            dialog->morningStart()->setTime(QTime(8, 0));
            dialog->morningEnd()->setTime(QTime(12, 0));
            dialog->afternoonStart()->setTime(QTime(13, 30));
            dialog->afternoonEnd()->setTime(QTime(17, 0));
            // 08:00–12:00 gives 4 hours and 13:30–17:00 gives 3.5, so the label reads 07:30, saved
            // below as 7.5.
            QCOMPARE(dialog->durationLabel()->text(), QStringLiteral("07:30"));
            dialog->typeCombo()->setCurrentIndex(0);
            dialog->commentEdit()->setText(QStringLiteral("Loge"));
            screenshot(dialog, QStringLiteral("permanence_day_dialog"));
            later(dialog->saveButton());
        }
    };
    auto *model = qobject_cast<staff::PlanningModel *>(view.grid()->model());
    const QModelIndex index = model->indexOf(day);
    const QRect rect = view.grid()->visualRect(index);
    // The double-click returns only once the dialog has closed, so the checks below see what the
    // handler recorded.
    QTest::mouseDClick(view.grid()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(state, QStringLiteral("Ajout"));
    QCOMPARE(hours, QStringLiteral("06:00"));
    QVERIFY(caption.startsWith(QStringLiteral("Détail de la journée pour le ")));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("Vous devez selectionner un type de permanence."));
    QCOMPARE(days(m_person), before + 1);
    const DayRecord saved = *readPersonDay(store, m_person, day);
    QCOMPARE(saved.heures, 7.5f);
    // The comment is stored with one blank before the typed text.
    QCOMPARE(saved.commentaire, QStringLiteral(" Loge"));
    // The planning shows it at once, and the change undoes.
    QCOMPARE(view.planningLayout().cellOn(day)->layer, staff::Layer::Permanence);
    view.undoStack()->undo();
    QCOMPARE(days(m_person), before);
    QVERIFY(view.planningLayout().cellOn(day)->layer != staff::Layer::Permanence);
    view.undoStack()->redo();
    QCOMPARE(days(m_person), before + 1);

    // A double-click on it opens it in "Modification"; the comment shows as typed.
    state.clear();
    answerer.handler = [&](QWidget *w) {
        if (auto *dialog = qobject_cast<PermanenceDayDialog *>(w); dialog && state.isEmpty()) {
            state = dialog->isModification() ? QStringLiteral("Modification") : QStringLiteral("Ajout");
            QCOMPARE(dialog->commentEdit()->text(), QStringLiteral("Loge"));
            later(dialog->saveButton());
        }
    };
    QTest::mouseDClick(view.grid()->viewport(), Qt::LeftButton, {}, view.grid()->visualRect(model->indexOf(day)).center());
    QCOMPARE(state, QStringLiteral("Modification"));
    QCOMPARE(readPersonDay(store, m_person, day)->commentaire, QStringLiteral(" Loge")); // one blank, not two

    // Adding a day where one is (the menu offers it on a weekend, another
    // workstation may have added one) asks before replacing it.
    answerer.answers = {QMessageBox::No};
    answerer.boxes.clear();
    PermanenceDayDialog adding(store, PermanenceDayDialog::Kind::Person, m_person, QStringLiteral("Ajout"), day, &view);
    QVERIFY(!adding.isModification());
    adding.typeCombo()->setCurrentIndex(0);
    adding.Enregistrer();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("Voulez vous écraser la journée de permanence existante ?"));
    QCOMPARE(readPersonDay(store, m_person, day)->commentaire, QStringLiteral(" Loge"));
    screenshot(&view, QStringLiteral("annual_planning_permanence"));
}

void TestViewPermanence::daysCopiedFromAnotherPerson()
{
    Store &store = m_db->store();
    // The source gets a day outside the target's contract, which is not copied.
    const std::optional<staff::PersonRecord> target = staff::readPerson(store, m_other);
    QVERIFY(target && target->debut.isValid());
    DayRecord outside;
    outside.jour = target->debut.addDays(-3);
    outside.type = listPermanenceTypes(store).first().id;
    savePersonDay(store, m_person, outside);
    QList<QDate> expected;
    for (const DayRecord &d : readPersonDays(store, m_person))
        if (d.jour >= target->debut && (!target->fin.isValid() || d.jour <= target->fin))
            expected << d.jour;
    QVERIFY(!expected.isEmpty());

    // The target's own dates before the copy, to compare against after the undo.
    QList<QDate> own;
    for (const DayRecord &d : readPersonDays(store, m_other))
        own << d.jour;
    staff::StaffHub hub(store);
    hub.setCurrentPerson(m_other);
    staff::AnnualPlanningView view(hub);
    view.resize(1180, 640);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Answerer answerer;
    // The chooser lists persons with their code under Qt::UserRole; the source person's row is
    // made current before accepting.
    answerer.handler = [&](QWidget *w) {
        if (auto *chooser = qobject_cast<persons::PersonChooserDialog *>(w)) {
            for (int i = 0; i < chooser->list()->count(); ++i)
                if (chooser->list()->item(i)->data(Qt::UserRole).toLongLong() == m_person)
                    chooser->list()->setCurrentRow(i);
            chooser->accept();
        }
    };
    const QDate day = emptyHolidayWeekday(view);
    // prepareContextMenu sets up the commands for the clicked date and must succeed before the
    // copy action is triggered.
    QVERIFY(view.prepareContextMenu(qobject_cast<staff::PlanningModel *>(view.grid()->model())->indexOf(day)));
    view.commandAction(staff::PlanningCommand::CopierPermanences)->trigger();
    QList<QDate> copied;
    for (const DayRecord &d : readPersonDays(store, m_other))
        copied << d.jour;
    // After the copy, the target's dates are exactly the source's dates inside the contract, so
    // the outside day is absent.
    QCOMPARE(copied, expected);
    QCOMPARE(answerer.boxes.last().text, QStringLiteral("La copie des jours de permanence s'est correctement effectuée."));
    // Undone as one command: the person's own days are back.
    view.undoStack()->undo();
    QList<QDate> back;
    for (const DayRecord &d : readPersonDays(store, m_other))
        back << d.jour;
    QCOMPARE(back, own);
}

void TestViewPermanence::categoryViewModelsAndCreation()
{
    Store &store = m_db->store();
    CategoryView view(store);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Answerer answerer;

    // A new category, saved: listed and selected.
    view.Ajouter();
    // A new category has no key until saved, so its day button stays disabled.
    QVERIFY(view.detailShown());
    QVERIFY(!view.button(QStringLiteral("Bt_ajouter_jour"))->isEnabled()); // not saved yet
    view.nameEdit()->setText(QStringLiteral("Equipe d'été"));
    // Saving hides the detail and selects the new row, whose key is read back.
    view.Enregistrer();
    QVERIFY(!view.detailShown());
    const qint64 key = view.selectedKey();
    QCOMPARE(readCategory(store, key)->nom, QStringLiteral("Equipe d'été"));

    // Two model days through the dialog.
    view.Modifier();
    QVERIFY(view.detailShown());
    const qint64 type = listPermanenceTypes(store).first().id;
    QList<QDate> dates{QDate(2025, 10, 21), QDate(2025, 10, 22)};
    int made = 0;
    // The "handled" property marks each dialog so that repeated ticks act on it once; made picks
    // the next date from the list for each opened dialog.
    answerer.handler = [&](QWidget *w) {
        if (auto *dialog = qobject_cast<PermanenceDayDialog *>(w); dialog && !dialog->property("handled").toBool()) {
            dialog->setProperty("handled", true);
            QCOMPARE(dialog->objectName(), QStringLiteral("Detail_journee_modele"));
            dialog->dateEdit()->setDate(dates.value(made));
            dialog->typeCombo()->setCurrentIndex(dialog->typeCombo()->findData(type));
            ++made;
            later(dialog->saveButton());
        }
    };
    view.Ajouter_jour();
    view.Ajouter_jour();
    // Each Ajouter_jour opens one model-day dialog, so two calls give two rows, the last saved
    // date selected.
    QCOMPARE(view.dayGrid()->rowCount(), 2);
    QCOMPARE(view.selectedDay(), dates[1]);
    screenshot(&view, QStringLiteral("category_detail"));

    // Two persons of the category get the days; a second run creates nothing.
    const qint64 a = store.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom"), QStringLiteral("Id_categorie")},
                                  {QStringLiteral("ETE"), key}, QStringLiteral("Code personnel"));
    store.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom"), QStringLiteral("Id_categorie"), QStringLiteral("Debut")},
                 {QStringLiteral("ETE2"), key, QDate(2025, 10, 22)}, QStringLiteral("Code personnel"));
    answerer.boxes.clear();
    view.Mettre_a_jour();
    // Two boxes: a question, answered Yes by default, then the result.
    QCOMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes[1].text, QStringLiteral("3 journées de permanence ont été créées pour 2 personnes."));
    QCOMPARE(days(a), 2);
    answerer.boxes.clear();
    // A second run finds all 3 days already there and keeps them.
    view.Mettre_a_jour();
    QVERIFY(answerer.boxes[1].text.startsWith(QStringLiteral("0 journées de permanence ont été créées")));
    QVERIFY(answerer.boxes[1].text.contains(QStringLiteral("3 journées déjà présentes ont été conservées.")));

    // Copying the models of another category (chosen in the chooser).
    const qint64 other = saveCategory(store, 0, QStringLiteral("Autre"));
    saveModelDay(store, other, {}, [&] {
        DayRecord d;
        d.jour = QDate(2025, 10, 23);
        d.type = type;
        return d;
    }());
    answerer.boxes.clear();
    answerer.handler = [&](QWidget *w) {
        if (auto *chooser = qobject_cast<CategoryChooserDialog *>(w)) {
            // The chooser leaves out the category being edited, so its key is not found.
            QCOMPARE(chooser->combo()->findData(key), -1); // not itself
            chooser->combo()->setCurrentIndex(chooser->combo()->findData(other));
            chooser->accept();
        }
    };
    view.Recuperer_jours();
    QCOMPARE(view.dayGrid()->rowCount(), 3);
    QCOMPARE(answerer.boxes.last().text, QStringLiteral("La copie s'est bien effectuée.\n1 jour copié."));
    view.Revenir();
    QVERIFY(!view.detailShown());

    // The printed list names every category.
    QTemporaryDir dir;
    ListPrintJob job;
    job.title = QStringLiteral("Liste des catégories de personnel");
    job.headers = {QStringLiteral("N°"), QStringLiteral("Nom")};
    // Fractions of the page width, summing to 1; the first column numbers rows from 1.
    job.widths = {0.1, 0.9};
    for (const Category &c : listCategories(store))
        job.rows << QStringList{QString::number(job.rows.size() + 1), c.nom};
    const QString pdf = dir.filePath(QStringLiteral("categories.pdf"));
    QCOMPARE(saveListPdf(job, pdf), 1);
    QProcess text;
    // Unlike the period table test, a missing or failing pdftotext skips only the text checks
    // here.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (text.waitForFinished(20000) && text.exitCode() == 0) {
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(out.contains(QStringLiteral("Liste des catégories de personnel")));
        QVERIFY(out.contains(QStringLiteral("Equipe d'été")));
    }
    screenshot(&view, QStringLiteral("category_list"));
}

void TestViewPermanence::protectedDeletionsShowTheirMessages()
{
    Store &store = m_db->store();
    Answerer answerer;
    CategoryView categories(store);
    // The protected category is refused with a single box and no question.
    categories.selectKey(listCategories(store).first().id); // " Aucune"
    categories.Supprimer();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("Vous ne pouvez pas modifier ou supprimer cette catégorie !"));

    const qint64 used = persons::personCategory(store, m_person).value();
    categories.selectKey(used);
    answerer.boxes.clear();
    categories.Supprimer();
    // The in-use category is first confirmed (Yes by default), then refused, and still exists
    // afterwards.
    QCOMPARE(answerer.boxes.size(), 2); // the question, then the refusal
    QCOMPARE(answerer.boxes[1].text, QStringLiteral("Vous ne pouvez pas supprimer cette catégorie, car elle a déjà été affecté."));
    QVERIFY(readCategory(store, used));

    PermanenceTypeView types(store);
    types.show();
    QVERIFY(QTest::qWaitForWindowExposed(&types));
    // The type of the person's first day is in use; the same question and refusal follow and the
    // type survives.
    const qint64 usedType = readPersonDays(store, m_person).first().type.value();
    types.selectKey(usedType);
    answerer.boxes.clear();
    types.Supprimer();
    QCOMPARE(answerer.boxes.size(), 2);
    QVERIFY(answerer.boxes[1].text.startsWith(QStringLiteral("Vous ne pouvez pas supprimer ce type de permanence, car il est utilisé par")));
    QVERIFY(readPermanenceType(store, usedType));
    screenshot(&types, QStringLiteral("permanence_types"));
}

void TestViewPermanence::permanenceTableCommands()
{
    Store &store = m_db->store();
    PermanenceTableView view(store);
    view.resize(1366, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The autumn holiday of the demonstration year, every person shown.
    view.periodCombo()->setCurrentIndex(int(Period::Toussaint));
    view.allPersonsBox()->setChecked(true);
    const PermanenceTable &data = view.data();
    // One extra row holds the totals and one extra column the per-person totals.
    QCOMPARE(view.grid()->table().rowCount(), int(data.persons.size()) + 1); // and the totals
    QCOMPARE(view.grid()->table().columnCount(), data.range.dayCount() + 1);

    // Two writable persons, A with a day on two consecutive weekdays, B free on them.
    int a = -1, b = -1, first = -1;
    // a is the first row holding days on two consecutive dates, first being the column of the
    // earlier one; b is then the first other row free on both.
    for (int r = 0; r < int(data.persons.size()) && (a < 0 || b < 0); ++r) {
        for (int c = 0; c + 1 < data.range.dayCount(); ++c) {
            const QDate d = data.range.first.addDays(c);
            if (a < 0 && data.dayAt(r, d) && data.dayAt(r, d.addDays(1))) {
                a = r;
                first = c;
                break;
            }
        }
    }
    QVERIFY(a >= 0);
    for (int r = 0; r < int(data.persons.size()); ++r)
        if (r != a && !data.dayAt(r, data.range.first.addDays(first)) && !data.dayAt(r, data.range.first.addDays(first + 1))) {
            b = r;
            break;
        }
    QVERIFY(b >= 0);
    const qint64 personA = data.persons[std::size_t(a)].code, personB = data.persons[std::size_t(b)].code;
    const QDate d1 = data.range.first.addDays(first), d2 = d1.addDays(1);
    const QString typeA = data.dayAt(a, d1)->typeName;

    // No menu on a name, a header or the totals.
    QVERIFY(!view.prepareContextMenu(a, -1));
    QVERIFY(!view.prepareContextMenu(-1, first));
    QVERIFY(!view.prepareContextMenu(int(data.persons.size()), first));
    QVERIFY(!view.prepareContextMenu(a, data.range.dayCount()));
    // An empty cell offers "Ajouter"; a day cell the others.
    QVERIFY(view.prepareContextMenu(b, first));
    QVERIFY(view.command(PermanenceTableView::Command::Ajouter)->isEnabled());
    QVERIFY(!view.command(PermanenceTableView::Command::Modifier)->isEnabled());
    QVERIFY(!view.command(PermanenceTableView::Command::Coller)->isEnabled()); // nothing copied yet
    QCOMPARE(view.clickedPerson(), personB);
    QCOMPARE(view.clickedDate(), d1);

    // Copy A's two days as a block, paste them on B: two days, one command, undoable.
    auto *sel = view.grid()->selectionModel();
    auto *model = view.grid()->model();
    // Copier takes the whole two-cell selection, so the clipboard holds 2 days, and pasting at B's
    // first column lays both down as a single undo command.
    sel->select(QItemSelection(model->index(a, first), model->index(a, first + 1)), QItemSelectionModel::ClearAndSelect);
    QVERIFY(view.prepareContextMenu(a, first));
    QVERIFY(view.command(PermanenceTableView::Command::Copier)->isEnabled());
    view.run(PermanenceTableView::Command::Copier);
    QCOMPARE(view.clipboardSize(), 2);
    QVERIFY(view.prepareContextMenu(b, first));
    view.run(PermanenceTableView::Command::Coller);
    QCOMPARE(readPersonDay(store, personB, d1)->typeName, typeA);
    QVERIFY(readPersonDay(store, personB, d2));
    QCOMPARE(view.data().dayAt(b, d2)->typeName, typeA);
    QCOMPARE(view.undoStack()->count(), 1);

    // Pasting again over them asks first; "Non" changes nothing.
    Answerer answerer;
    answerer.answers = {QMessageBox::No};
    QVERIFY(view.prepareContextMenu(b, first));
    view.run(PermanenceTableView::Command::Coller);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("Voulez vous écraser la journée de permanence existante ?"));
    QCOMPARE(view.undoStack()->count(), 1);

    // Delete B's two days with the key, then undo twice: back to the start.
    view.grid()->setFocus();
    view.grid()->setCurrentCell(b, first);
    sel->select(QItemSelection(model->index(b, first), model->index(b, first + 1)), QItemSelectionModel::ClearAndSelect);
    answerer.boxes.clear();
    QTest::keyClick(view.grid(), Qt::Key_Delete);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("Etes vous sûr de vouloir supprimer ces 2 journées ?"));
    QVERIFY(!readPersonDay(store, personB, d1) && !readPersonDay(store, personB, d2));
    // The first undo restores the deleted days and the second removes the earlier paste, leaving B
    // free on d1.
    view.undoStack()->undo();
    QVERIFY(readPersonDay(store, personB, d1));
    view.undoStack()->undo();
    QVERIFY(!readPersonDay(store, personB, d1));

    // Cut A's first day and paste it on B: it moves.
    view.grid()->setCurrentCell(a, first);
    QVERIFY(view.prepareContextMenu(a, first));
    // A cut moves the day when pasted and empties the clipboard; undoing the paste restores A's
    // day, removes B's and refills the clipboard with 1 day.
    view.run(PermanenceTableView::Command::Couper);
    QVERIFY(view.prepareContextMenu(b, first));
    view.run(PermanenceTableView::Command::Coller);
    QVERIFY(!readPersonDay(store, personA, d1));
    QVERIFY(readPersonDay(store, personB, d1));
    QCOMPARE(view.clipboardSize(), 0);
    view.undoStack()->undo();
    QVERIFY(readPersonDay(store, personA, d1));
    QVERIFY(!readPersonDay(store, personB, d1));
    QCOMPARE(view.clipboardSize(), 1);

    // A double-click on an empty cell opens the day dialog in "Ajout" on its date.
    QDate opened;
    bool adding = false;
    answerer.handler = [&](QWidget *w) {
        if (auto *dialog = qobject_cast<PermanenceDayDialog *>(w)) {
            opened = dialog->date();
            adding = !dialog->isModification();
            dialog->reject();
        }
    };
    // Activating B's empty cell opens the day dialog in "Ajout" on d1; the handler records it and
    // rejects it.
    Q_EMIT view.grid()->cellActivated(b, first);
    QCOMPARE(opened, d1);
    QVERIFY(adding);
    screenshot(&view, QStringLiteral("permanence_table"));
    // The detailed display widens the day columns to 118.
    view.detailedBox()->setChecked(true);
    QCOMPARE(view.grid()->table().columnWidth, 118);
    screenshot(&view, QStringLiteral("permanence_table_detailed"));
}

void TestViewPermanence::permanenceTableExportAndPrint()
{
    Store &store = m_db->store();
    PermanenceTableView view(store);
    view.periodCombo()->setCurrentIndex(int(Period::Noel));
    QVERIFY(view.data().persons.size() > 0);
    const TablePerson &p = view.data().persons.front();
    const TableDay &day = view.data().days.front().front();
    // The print header names the period and ends with the category filter, "Tous" when no category
    // is chosen.
    QVERIFY(view.printHeader().startsWith(QStringLiteral("Période : Vacances de noël ")));
    QVERIFY(view.printHeader().endsWith(QStringLiteral(" - Catégorie de personnel: Tous")));

    // The workbook, read back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("permanences.xlsx"));
    Answerer answerer;
    // A successful export shows one "Informations" box.
    QVERIFY(view.exportTo(path));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Informations"));
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("Export réalisé avec succès"));
    QVERIFY(QFileInfo::exists(path));
    QProcess probe;
    // The workbook is read back only when python3 and openpyxl are present; each sheet row is
    // printed with cells joined by "|" and empty cells as "".
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (probe.waitForFinished(20000) && probe.exitCode() == 0) {
        QProcess read;
        read.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import openpyxl,sys\n"
                                   "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                   "for row in ws.iter_rows(values_only=True):\n"
                                   "  print('|'.join('' if v is None else str(v) for v in row))\n"),
                    path});
        QVERIFY(read.waitForFinished(30000));
        QCOMPARE(read.exitCode(), 0);
        const QString out = QString::fromUtf8(read.readAllStandardOutput());
        QVERIFY2(out.contains(p.name), qPrintable(out.left(400)));
        QVERIFY(out.contains(day.typeName));
        // The totals text is built from the person's day count and hours, the same way the grid
        // builds it.
        QVERIFY(out.contains(totalText(p.dayCount, p.hours)));
    }

    // The printed pages carry the header and the names.
    PeriodPrintJob job;
    // The printed table is the grid's own table with the view's print header on top.
    job.table = view.grid()->table();
    job.header = view.printHeader();
    const QString pdf = dir.filePath(QStringLiteral("permanences.pdf"));
    QVERIFY(savePeriodTablePdf(job, pdf) >= 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (text.waitForFinished(20000) && text.exitCode() == 0) {
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(out.contains(QStringLiteral("Période : Vacances de noël")));
        QVERIFY(out.contains(p.name));
    }
    if (const QString shots = qEnvironmentVariable("CALVENOR_SCREENSHOTS"); !shots.isEmpty())
        savePeriodTablePdf(job, shots + QStringLiteral("/permanence_table.pdf"));
}

void TestViewPermanence::readOnlyRowsChangeNothing()
{
    Store &store = m_db->store();
    // The shared values are copied here and restored at the end, since the views below read the
    // current user and right from shared().
    const SharedValues saved = shared();
    const qint64 category = persons::personCategory(store, m_person).value();
    // A standard user with only the "Lecture" right on m_person's category, made the current user
    // below.
    const qint64 user = users::createUser(store, QStringLiteral("Lecteur"), QStringLiteral("pw"), rightStandardUser);
    users::setUserRight(store, user, category, QStringLiteral("Lecture"));
    shared().Code_utilisateur = user;
    shared().Droit_utilisateur = rightStandardUser;

    PermanenceTableView view(store);
    view.periodCombo()->setCurrentIndex(int(Period::AnneeScolaire));
    view.allPersonsBox()->setChecked(true);
    // Only the category the user may read, read-only.
    QVERIFY(view.data().persons.size() > 0);
    for (const TablePerson &p : view.data().persons)
        QCOMPARE(p.category, category);
    const int row = view.data().rowOf(m_person);
    QVERIFY(row >= 0);
    QVERIFY(view.grid()->table().row(row).readOnly);
    QVERIFY(view.prepareContextMenu(row, 10));
    // On a day cell of a read-only row none of the seven commands is enabled.
    for (auto c : {PermanenceTableView::Command::Ajouter, PermanenceTableView::Command::Supprimer, PermanenceTableView::Command::Modifier,
                   PermanenceTableView::Command::Copier, PermanenceTableView::Command::Couper, PermanenceTableView::Command::Coller,
                   PermanenceTableView::Command::Recuperer})
        QVERIFY(!view.command(c)->isEnabled());
    Answerer answerer;
    int dialogs = 0;
    answerer.handler = [&](QWidget *w) {
        ++dialogs;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    };
    Q_EMIT view.grid()->cellActivated(row, 10);
    // The 50 ms wait spans several 15 ms answerer ticks, so a dialog opened by the activation
    // would have been counted.
    QTest::qWait(50);
    QCOMPARE(dialogs, 0);

    OnCallView onCall(store);
    for (const OnCallPerson &p : onCall.data().persons)
        QCOMPARE(p.level, AccessLevel::Lecture);
    const int before = int(store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q("Astreintes"))).toInt());
    if (!onCall.data().persons.empty())
        onCall.toggle(0, 3);
    QCOMPARE(store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q("Astreintes"))).toInt(), before);
    users::deleteUser(store, user);
    shared() = saved;
}

void TestViewPermanence::onCallToggles()
{
    Store &store = m_db->store();
    OnCallView view(store);
    view.resize(1366, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const OnCallTable &data = view.data();
    QVERIFY(!data.persons.empty());
    // The columns are the Saturdays plus one count column, the first always being a Saturday.
    QCOMPARE(data.saturdays.front().dayOfWeek(), 6);
    const PeriodTable &table = view.grid()->table();
    QCOMPARE(table.columnCount(), int(data.saturdays.size()) + 1);
    // The demonstration's weekends show, counted in the last column.
    QCOMPARE(table.look(0, table.columnCount() - 1).text, QString::number(data.persons[0].count));

    int column = 0;
    // Finds person 0's first Saturday not on call, so the double-click below turns it on.
    while (data.isOnCall(0, column))
        ++column;
    const int count = data.persons[0].count;
    const qint64 code = data.persons[0].code;
    const QDate saturday = data.saturdays[std::size_t(column)];
    const QRect cell = view.grid()->cellRect(0, column);
    QTest::mouseDClick(view.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(isOnCall(store, code, saturday));
    // Toggling on stores the weekend, raises the count by one and marks the cell " X"; toggling
    // off undoes all three and leaves the cell empty.
    QCOMPARE(view.data().persons[0].count, count + 1);
    QCOMPARE(view.grid()->table().look(0, column).text, QStringLiteral(" X"));
    screenshot(&view, QStringLiteral("on_call"));
    view.toggle(0, column);
    QVERIFY(!isOnCall(store, code, saturday));
    QCOMPARE(view.data().persons[0].count, count);
    QVERIFY(view.grid()->table().isEmpty(0, column));

    if (const QString shots = qEnvironmentVariable("CALVENOR_SCREENSHOTS"); !shots.isEmpty()) {
        PeriodPrintJob job;
        job.table = view.grid()->table();
        job.header = QStringLiteral("Planning des astreintes");
        // The legend takes its colour from the shared on-call colour.
        job.legend = {{QStringLiteral("Week-end d'astreinte"), shared().couleur_astreinte}};
        savePeriodTablePdf(job, shots + QStringLiteral("/on_call.pdf"));
    }
}

QTEST_MAIN(TestViewPermanence)
#include "test_view_permanence.moc"
