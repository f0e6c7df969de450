// The staff views: the record shown and saved (only by "Enregistrer"), the
// hours boxes' typing rules, the read-only record of a "Lecture" category,
// the two confirmations of a deletion, the direct creation and the wizard,
// the absence, authorisation and training dialogs, the list of staff, and
// the printed authorisation request.
#include "support/testdb.h"

#include "store/timevalues.h"
#include "reports/catalogue.h"
#include "reports/print/reportprint.h"
#include "shell/settings.h"
#include "shell/sharedvalues.h"
#include "shell/users.h"
#include "widgets/settingswidgets.h"
#include "staff/authorisationform.h"
#include "staff/personnel.h"
#include "staff/views/creationwizard.h"
#include "staff/views/perioddialog.h"
#include "staff/views/personnelview.h"
#include "staff/views/personsearchview.h"
#include "staff/views/recordwidgets.h"
#include "staff/views/staffhub.h"
#include "staff/weeklyplanning.h"
#include "store/errors.h"
#include "store/store.h"
#include "store/workstation.h"
#include "tracking/absences.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::staff;
using calvenor::test::TestDatabase;
using tracking::PeriodKind;
using tracking::PeriodRecord;

namespace {

// Answers the message boxes that come up, in the order of `answers` (then
// with `fallback`), and remembers them; other modal dialogs go to `handler`.
class Answerer : public QObject {
public:
    // One message box as it was when answered: its title, text and icon, kept so a test can check
    // which boxes came up, in what order and with what wording.
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    // The 10 ms timer starts at once, so an Answerer must be created before the call that opens a
    // box; a box opened from a modal exec keeps the event loop running, which is what lets the
    // timer fire while the box waits. Tests put it in its own block so that it, and its timer, go
    // away before the next step. With the default fallback Yes, an empty Answerer says Yes to
    // every question.
    explicit Answerer(QList<QMessageBox::StandardButton> answers = {},
                      QMessageBox::StandardButton fallback = QMessageBox::Yes)
        : m_answers(std::move(answers)), m_fallback(fallback)
    {
        // Each timer tick runs poll, which looks at the current modal widget, if there is one, and
        // deals with it.
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(10);
    }

    // Boxes are appended in the order they were answered, so index 0 is the first question asked.
    // Any other kind of dialog goes to the handler; without one it is rejected.
    QList<Box> boxes;
    std::function<void(QDialog *)> handler;

private:
    // Handles at most one modal widget per tick. A box that is not yet visible is left for a later
    // tick, so nothing is clicked before it is shown.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->windowTitle(), box->text(), box->icon()});
            // Answers are used up one per box, and the fallback is used once the list is empty.
            // For example, Answerer({Yes, No}) in the deletion test says Yes to the first box and
            // No to the second; a third box would get Yes.
            const QMessageBox::StandardButton answer = m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
            // When the asked-for button is not on the box (Yes asked of an information box that
            // only has OK), the box's first button is clicked instead. This lets a default
            // Answerer also dismiss plain information boxes.
            QAbstractButton *b = box->button(answer);
            (b ? b : box->buttons().value(0))->click();
            return;
        }
        // The handler is called again on each tick for as long as the dialog stays the visible
        // active modal widget, so it should leave the dialog closed, as the reject below does.
        if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            if (handler)
                handler(dialog);
            else
                dialog->reject();
        }
    }

    QList<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_fallback;
    QTimer m_timer;
};

// Passes a UTF-8 table or column name to Store::q. The result is spliced with arg into the raw SQL
// strings below, where names such as "Grade signataire" contain spaces or accents.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Finds a named descendant of any depth. When it is missing, the warning names it before the test
// goes on to use the null pointer, which makes a renamed widget easy to spot.
template <typename T>
T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// Only visible top-level staff views are counted. A view that has been closed but not yet deleted
// is hidden, so it is left out even before the deferred deletions run.
QList<PersonnelView *> openViews()
{
    QList<PersonnelView *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<PersonnelView *>(w); v && v->isVisible())
            list << v;
    return list;
}

// Closes every view left open (abandoning their changes).
void closeAll()
{
    // Answers Yes to the "fermer sans les enregistrer ?" question that a modified view asks, so
    // each close goes through and the edits are dropped.
    Answerer yes;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<PersonnelView *>(w) || qobject_cast<PersonSearchView *>(w)))
            w->close();
    // Closed windows that were given deleteLater are really destroyed here, so the next test does
    // not find them among the top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The fixture: a fresh SQLite test database with the software initialised, one grade, and two
// people in different categories, so rights can be set per category.
struct Setup {
    TestDatabase db{Engine::SQLite};
    Store &s = db.store();
    QList<Choice> cats;
    qint64 martin = 0;
    qint64 durand = 0;

    Setup()
    {
        // Initialisation comes first. The category list is read from the store only after it has
        // run.
        Init_logiciel(s, shared());
        cats = categories(s);
        // This single grade gives the "Grade" combo an entry at index 0. The save test picks it
        // and then expects the saved record to have a grade.
        s.insert(QStringLiteral("Grade"), {QString::fromUtf8("Libellé emploi")}, {QStringLiteral("Adjoint technique")},
                 QStringLiteral("Code grade"));
        // Martin goes into the second category of the list and Durand into the third. The rights
        // tests rely on the two being in different categories.
        martin = add(QStringLiteral("Martin"), QStringLiteral("Anne"), cats.value(1).key);
        durand = add(QStringLiteral("Durand"), QStringLiteral("Paul"), cats.value(2).key);
    }

    // Creates a full-time person (quotite 1) for the 2025/2026 school year, with 1607 annual and
    // theoretical hours, which the views show as "1607:00". Saturday work is on so that unticking
    // it counts as a change. Returns the new key.
    qint64 add(const QString &nom, const QString &prenom, qint64 category)
    {
        PersonRecord p;
        p.civilite = QStringLiteral("Mme");
        p.sexe = QStringLiteral("F");
        p.nom = nom;
        p.prenom = prenom;
        p.debut = QDate(2025, 9, 1);
        p.fin = QDate(2026, 8, 31);
        p.quotite = 1;
        p.totalTempsTravailAnnuel = 1607;
        p.totalHeureTheorique = 1607;
        p.categorie = category;
        p.horaireFixe = false;
        p.travailleSamedi = true;
        return createPerson(s, p);
    }

    // A standard user logged in with these levels (category key -> level).
    qint64 logIn(const QList<QPair<qint64, QString>> &levels)
    {
        // Creates a standard user and gives it one level per listed category. A category that is
        // not listed gets no level set, which the no-right test relies on.
        const qint64 user = users::createUser(s, QStringLiteral("Agent"), QStringLiteral("pw"), rightStandardUser);
        for (const auto &[category, level] : levels)
            users::setUserRight(s, user, category, level);
        // These shared values make the new user the one logged in. init resets shared() before
        // each test, so a log-in lasts for that test only.
        shared().Code_utilisateur = user;
        shared().Droit_utilisateur = rightStandardUser;
        return user;
    }
};

} // namespace

// Each private slot is one test case. init and cleanup run around every one of them.
class TestViewStaff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Resets the shared values, so no user or separator is carried over from the previous test,
    // and points CALVENOR_CONFIG_DIR at the temporary directory. That directory lives as long as
    // the test object, so settings written by EcrireINI go there.
    void init()
    {
        shared() = SharedValues();
        qputenv("CALVENOR_CONFIG_DIR", m_config.path().toLocal8Bit());
    }
    // Every test starts with no staff or search view open; several tests count the open views.
    void cleanup() { closeAll(); }

    void opensThePerson();
    void savesOnlyOnEnregistrer();
    void anotherWorkstationSavedMeanwhile();
    void weeklyCommentChangedMeanwhile();
    void hoursBoxes_data();
    void hoursBoxes();
    void nonTenuredFrame();
    void readOnlyForLecture();
    void noRightNoRecord();
    void deleteAsksTwice();
    void lastPersonIsKept();
    void directCreation();
    void wizardSavesAtOnce();
    void absenceDialog();
    void trainingDialogChecks();
    void absenceTabCommands();
    void searchView();
    void authorisationForm();

private:
    QTemporaryDir m_config;
};

// Opens Martin's record and checks what is on screen: fields, the tenured hours boxes, the tabs
// and the absence list. It then checks that opening a second person leaves only one view.
void TestViewStaff::opensThePerson()
{
    Setup f;
    // The absence is stored before the view opens, so the absence table is filled from the store
    // at opening time.
    tracking::PeriodRecord absence{0, f.martin, QStringLiteral("Maladie"), QDateTime(QDate(2025, 10, 6), QTime(8, 0)),
                                   QDateTime(QDate(2025, 10, 7), QTime(18, 0)), QStringLiteral("Grippe"),
                                   QStringLiteral("Sans récupération")};
    tracking::savePeriod(f.s, PeriodKind::Absence, absence);

    PersonnelView *v = openPersonnel(nullptr, f.s, f.martin);
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), QStringLiteral(" Gestion du personnel - Martin Anne"));
    QCOMPARE(v->hub().currentPerson(), f.martin);
    QVERIFY(v->hub().canWrite());
    QVERIFY(!v->isReadOnly());
    QCOMPARE(child<QLineEdit>(v, "Nom")->text(), QStringLiteral("Martin"));
    QCOMPARE(child<QComboBox>(v, "Civilite")->currentText(), QStringLiteral("Mme"));
    QCOMPARE(child<QComboBox>(v, "Categorie")->currentData().toLongLong(), f.cats.value(1).key);
    QCOMPARE(child<QComboBox>(v, "Employeur")->currentText(), QStringLiteral("Etat"));
    // Tenured: the full-time hours and the saved theoretical hours.
    QVERIFY(!child<HoursLineEdit>(v, "Text6")->isHidden());
    QVERIFY(child<QTimeEdit>(v, "DTpicker_duree_jour_contractuel")->isHidden());
    QCOMPARE(child<HoursLineEdit>(v, "Text6")->text(), QStringLiteral("1607:00"));
    QCOMPARE(child<HoursLineEdit>(v, "Total_heure_theorique")->text(), QStringLiteral("1607:00"));
    QCOMPARE(child<QLabel>(v, "Label_duree")->text(), QStringLiteral("Heures théorique annuelle pour un plein temps:"));
    // The weekly planning's tab is there, switched off; the job description's is on.
    QTabWidget *tabs = v->tabs();
    QCOMPARE(tabs->count(), 8);
    QCOMPARE(tabs->tabText(PersonnelView::Emploi), QStringLiteral(" Emploi et statut"));
    QVERIFY(!tabs->isTabEnabled(PersonnelView::HoraireHebdomadaire));
    QVERIFY(tabs->isTabEnabled(PersonnelView::FicheDePoste));
    QVERIFY(tabs->isTabEnabled(PersonnelView::HoraireAnnuel));
    // The absence list shows the start in column 1 as dd/MM/yyyy HH:mm and the reason text in
    // column 4.
    QTableView *absences = child<QTableView>(v, "Tableau_absence");
    QCOMPARE(absences->model()->rowCount(), 1);
    QCOMPARE(absences->model()->index(0, 1).data().toString(), QStringLiteral("06/10/2025 08:00"));
    QCOMPARE(absences->model()->index(0, 4).data().toString(), QStringLiteral("Grippe"));
    QVERIFY(!v->isModified());

    // Opening another person closes the first view: one staff view at a time.
    PersonnelView *other = openPersonnel(nullptr, f.s, f.durand);
    QVERIFY(other);
    // Destroys the first view, closed by the second opening, before the views are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(openViews().size(), 1);
}

// Another workstation saved the record since this view read it: the save is
// refused with nothing written; "Non" keeps the edits on screen, "Oui"
// reloads the stored record, which can then be changed and saved.
void TestViewStaff::anotherWorkstationSavedMeanwhile()
{
    Setup f;
    PersonnelView *v = openPersonnel(nullptr, f.s, f.martin);
    QVERIFY(v);
    {
        // A second Store opened on the same database, with its own connection, plays the other
        // workstation. It is closed when the block ends.
        Store other;
        other.open(ConnectionConfig::fromLocator(f.db.locator()));
        PersonRecord theirs = *readPerson(other, f.martin);
        theirs.nom = QStringLiteral("Dupont");
        savePerson(other, theirs, {}, {});
    }
    // The first name is edited after the other save, so the view holds an older copy of the record
    // plus its own change.
    auto *prenom = child<QLineEdit>(v, "Prenom");
    prenom->selectAll();
    QTest::keyClicks(prenom, QStringLiteral("Annie"));

    {
        // Answers No to the conflict question. The checks after this block show that nothing is
        // written and that the edit stays on screen, still marked as modified.
        Answerer no({QMessageBox::No});
        child<QPushButton>(v, "Enregistrer")->click();
        QCOMPARE(no.boxes.size(), 1);
        QCOMPARE(no.boxes[0].title, QStringLiteral("Modification par un autre poste"));
        QVERIFY(no.boxes[0].text.startsWith(QStringLiteral("Un autre poste a modifié ces données (la fiche de la personne)")));
        QVERIFY(no.boxes[0].text.contains(QStringLiteral("Voulez-vous recharger")));
    }
    QCOMPARE(readPerson(f.s, f.martin)->nom, QStringLiteral("Dupont"));
    QCOMPARE(readPerson(f.s, f.martin)->prenom, QStringLiteral("Anne"));
    QVERIFY(v->isModified());
    QCOMPARE(prenom->text(), QStringLiteral("Annie"));

    {
        // Answering Yes reloads the stored record. The typed "Annie" is dropped, the name shows
        // "Dupont", and the view is no longer marked as modified.
        Answerer yes({QMessageBox::Yes});
        child<QPushButton>(v, "Enregistrer")->click();
        QCOMPARE(yes.boxes.size(), 1);
    }
    QVERIFY(!v->isModified());
    QCOMPARE(child<QLineEdit>(v, "Nom")->text(), QStringLiteral("Dupont"));
    QCOMPARE(prenom->text(), QStringLiteral("Anne"));

    // After the reload the same edit saves without any conflict, so the reload also brought the
    // view's copy of the record up to date.
    prenom->selectAll();
    QTest::keyClicks(prenom, QStringLiteral("Annie"));
    Answerer ok;
    child<QPushButton>(v, "Enregistrer")->click();
    QCOMPARE(ok.boxes.size(), 1);
    QCOMPARE(ok.boxes[0].text, QStringLiteral("Enregistrement réussi."));
    QCOMPARE(readPerson(f.s, f.martin)->nom, QStringLiteral("Dupont"));
    QCOMPARE(readPerson(f.s, f.martin)->prenom, QStringLiteral("Annie"));
}

// Edits several fields, checks that closing asks first and writes nothing, then saves with
// "Enregistrer". It checks the stored values and which signals were sent.
void TestViewStaff::savesOnlyOnEnregistrer()
{
    Setup f;
    PersonnelView *v = openPersonnel(nullptr, f.s, f.martin);
    QVERIFY(v);
    auto *nom = child<QLineEdit>(v, "Nom");
    nom->selectAll();
    QTest::keyClicks(nom, QStringLiteral("Leroy"));
    QVERIFY(v->isModified());
    QCOMPARE(v->windowTitle(), QStringLiteral(" Gestion du personnel - Leroy Anne"));
    // The civility "M." is saved as sexe "M", so sexe is taken from the civility.
    child<QComboBox>(v, "Civilite")->setCurrentText(QStringLiteral("M."));
    child<QCheckBox>(v, "Check_samedi")->setChecked(false);
    child<QComboBox>(v, "Grade")->setCurrentIndex(0);
    child<DateField>(v, "Date_naissance")->setValue(QDate(1975, 4, 12));

    {
        // Closing asks; "Non" keeps the view and its changes.
        Answerer no({QMessageBox::No});
        QVERIFY(!v->close());
        QCOMPARE(no.boxes.size(), 1);
        QCOMPARE(no.boxes[0].text, QStringLiteral("Les modifications de la fiche n'ont pas été enregistrées.\n"
                                                  "Voulez-vous fermer sans les enregistrer ?"));
    }
    QCOMPARE(readPerson(f.s, f.martin)->nom, QStringLiteral("Martin")); // nothing written behind the user's back

    Answerer ok;
    // The spies are set up before the click, so they catch the signals sent during the save.
    QSignalSpy saved(&v->hub(), &StaffHub::recordSaved);
    QSignalSpy refresh(&v->hub(), &StaffHub::planningRefreshRequested);
    child<QPushButton>(v, "Enregistrer")->click();
    QCOMPARE(ok.boxes.size(), 1);
    QCOMPARE(ok.boxes[0].title, QStringLiteral("Information"));
    QCOMPARE(ok.boxes[0].text, QStringLiteral("Enregistrement réussi."));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(refresh.size(), 1); // Saturday work changed: the planning is laid out again
    // The flag that asks for a planning refresh is cleared once the refresh signal has been sent.
    QVERIFY(!v->hub().Rafraichir_planning);
    QVERIFY(!v->isModified());
    const PersonRecord p = *readPerson(f.s, f.martin);
    QCOMPARE(p.nom, QStringLiteral("Leroy"));
    QCOMPARE(p.sexe, QStringLiteral("M"));
    QVERIFY(!p.travailleSamedi);
    QVERIFY(p.grade.has_value());
    QCOMPARE(p.dateNaissance, QDate(1975, 4, 12));
    // The theoretical hours stay at 1607, since nothing that affects them was changed.
    QCOMPARE(p.totalHeureTheorique, 1607.0f);

    // A change of the name alone does not lay the planning out again.
    nom->selectAll();
    QTest::keyClicks(nom, QStringLiteral("Lefebvre"));
    child<QPushButton>(v, "Enregistrer")->click();
    QCOMPARE(refresh.size(), 1);
    QCOMPARE(saved.size(), 2);
}

// The weekly comment goes with the record: when another workstation changed
// it meanwhile, the record is saved, the comment is not, and the last box
// says so rather than announcing a plain success.
void TestViewStaff::weeklyCommentChangedMeanwhile()
{
    Setup f;
    PersonnelView *v = openPersonnel(nullptr, f.s, f.martin);
    QVERIFY(v);
    {
        Store other;
        other.open(ConnectionConfig::fromLocator(f.db.locator()));
        // The other workstation changes the weekly comment before the view's own comment is typed,
        // so the view's copy of the comment is out of date.
        saveWeeklyComment(other, f.martin, QStringLiteral("Le leur"));
    }
    child<QPlainTextEdit>(v, "commentaire_planning_hebdo")->setPlainText(QStringLiteral("Le mien"));
    auto *prenom = child<QLineEdit>(v, "Prenom");
    prenom->selectAll();
    QTest::keyClicks(prenom, QStringLiteral("Annie"));

    // No is given to the conflict question about the comment. Two boxes follow in all: the
    // question, then the note that only the record was saved.
    Answerer no({QMessageBox::No});
    child<QPushButton>(v, "Enregistrer")->click();
    QCOMPARE(no.boxes.size(), 2);
    QCOMPARE(no.boxes[0].title, QStringLiteral("Modification par un autre poste"));
    QCOMPARE(no.boxes[1].text, QStringLiteral("La fiche a été enregistrée, mais pas le commentaire de l'horaire hebdomadaire."));
    QCOMPARE(readPerson(f.s, f.martin)->prenom, QStringLiteral("Annie"));
    QCOMPARE(readWeeklyComment(f.s, f.martin), QStringLiteral("Le leur"));
}

// Each row gives a hours box, the keys typed into it, the text shown after saving and the stored
// value in decimal hours. For example "7:5" shows as 07:05 and stores 7 + 5/60 ≈ 7.0833; "1593:36"
// stores 1593 + 36/60 = 1593.6; and "7a:3:0" keeps only "7:30", which stores 7.5.
void TestViewStaff::hoursBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    QTest::newRow("hours alone") << "Text5" << "7" << "07:00" << 7.0;
    QTest::newRow("one-digit minutes") << "Text5" << "7:5" << "07:05" << 7.0 + 5 / 60.0;
    QTest::newRow("too many minutes") << "Text5" << "7:75" << "07:00" << 7.0;
    QTest::newRow("minutes alone") << "Text5" << ":30" << "00:30" << 0.5;
    QTest::newRow("letters and a second colon refused") << "Text5" << "7a:3:0" << "07:30" << 7.5;
    QTest::newRow("negative adjustment") << "Text5" << "-0:30" << "-00:30" << -0.5;
    QTest::newRow("no minus for the annual hours") << "Text6" << "-1600" << "1600:00" << 1600.0;
    QTest::newRow("annual hours") << "Text6" << "1593:36" << "1593:36" << 1593.6;
}

// The box is cleared and then typed into key by key, so every keystroke passes the box's typing
// rules. The shown text is read after the save, because that is when the typed text has been
// turned into the hh:mm form.
void TestViewStaff::hoursBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    Setup f;
    PersonnelView *v = openPersonnel(nullptr, f.s, f.martin);
    QVERIFY(v);
    auto *edit = v->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, typed);
    Answerer ok;
    QVERIFY(v->Enregistrer());
    QCOMPARE(edit->text(), shown);
    const PersonRecord p = *readPerson(f.s, f.martin);
    // Text5 is saved into heureLibre and Text6 into totalTempsTravailAnnuel. They are stored as
    // floats, hence the 1e-3 tolerance.
    const float value = box == QLatin1String("Text5") ? p.heureLibre : p.totalTempsTravailAnnuel;
    QVERIFY2(qAbs(value - stored) < 1e-3, qPrintable(QString::number(value)));
    if (box == QLatin1String("Text6")) {
        // The annual hours of a tenured person recompute the theoretical hours.
        QCOMPARE(child<HoursLineEdit>(v, "Total_heure_theorique")->text(), shown);
        QVERIFY(qAbs(p.totalHeureTheorique - stored) < 1e-3);
    }
}

void TestViewStaff::nonTenuredFrame()
{
    Setup f;
    // The comma must be the decimal separator before the view opens, for the full stop typed below
    // to be turned into a comma.
    shared().Separateur_decimal = QStringLiteral(",");
    PersonnelView *v = openPersonnel(nullptr, f.s, f.martin);
    QVERIFY(v);
    // Unticking "titulaire" swaps the boxes: the day-length time edit and the hours-to-work box
    // appear, and the annual full-time hours box is hidden.
    child<QCheckBox>(v, "Check_titulaire")->setChecked(false);
    QVERIFY(!child<QTimeEdit>(v, "DTpicker_duree_jour_contractuel")->isHidden());
    QVERIFY(child<HoursLineEdit>(v, "Text6")->isHidden());
    QVERIFY(!child<HoursLineEdit>(v, "Total_heure_realiser")->isHidden());
    QCOMPARE(child<QLabel>(v, "Label_duree")->text(), QStringLiteral("Durée de la journée:"));
    // A full stop typed in the leave days becomes the decimal comma.
    auto *leave = child<QLineEdit>(v, "Text_nbre_jour_conge_mois");
    leave->clear();
    QTest::keyClicks(leave, QStringLiteral("2.5"));
    QCOMPARE(leave->text(), QStringLiteral("2,5"));
    // The hours to work are read as shown on screen. The test then checks that the stored
    // theoretical hours, turned back into text, match them exactly.
    const QString toWork = child<HoursLineEdit>(v, "Total_heure_realiser")->text();
    QVERIFY(toWork != QLatin1String("00:00"));
    Answerer ok;
    QVERIFY(v->Enregistrer());
    // Non-tenured staff owe the hours to work after leave.
    const PersonRecord p = *readPerson(f.s, f.martin);
    QVERIFY(!p.titulaire);
    QCOMPARE(p.nbreJourCongeMois, 2.5f);
    QCOMPARE(calvenor::normaliseHoursText(Decimal_to_heure(p.totalHeureTheorique)), toWork);

    // Reopened: the saved hours to work are shown without recomputing.
    f.s.exec(QStringLiteral("UPDATE %1 SET %2 = 1000").arg(q("Personnel"), q("Total_heure_theorique")));
    closeAll();
    v = openPersonnel(nullptr, f.s, f.martin);
    QCOMPARE(child<HoursLineEdit>(v, "Total_heure_realiser")->text(), QStringLiteral("1000:00"));
}

void TestViewStaff::readOnlyForLecture()
{
    Setup f;
    // "Lecture" on both people's categories leaves no category with "Ecriture", which is why
    // "Ajouter" is disabled below.
    f.logIn({{f.cats.value(1).key, QStringLiteral("Lecture")}, {f.cats.value(2).key, QStringLiteral("Lecture")}});
    PersonnelView *v = openPersonnel(nullptr, f.s, f.martin);
    QVERIFY(v);
    QVERIFY(v->isReadOnly());
    QVERIFY(!v->hub().canWrite());
    QVERIFY(v->windowTitle().endsWith(QStringLiteral(" - Lecture seule")));
    QVERIFY(!child<QPushButton>(v, "Enregistrer")->isEnabled());
    QVERIFY(!child<QPushButton>(v, "Supprimer")->isEnabled());
    QVERIFY(!child<QPushButton>(v, "Ajouter")->isEnabled()); // no category with "Ecriture"
    QVERIFY(child<QLineEdit>(v, "Nom")->isReadOnly());
    QVERIFY(child<DateField>(v, "DTPicker5")->isReadOnly());
    QVERIFY(!child<QComboBox>(v, "Categorie")->isEnabled());
    for (const char *command : {"Saisir_autorisation", "Modifier_autorisation", "Supprimer_autorisation", "Saisir_absence",
                                "Modifier_absence", "Supprimer_absence", "Saisir_formation", "Modifier_formation",
                                "Supprimer_formation", "Ajouter_enfant", "Ajouter_etablissement"})
        QVERIFY2(!child<QPushButton>(v, command)->isEnabled(), command);
    QVERIFY(child<QPushButton>(v, "Imprimer_autorisation")->isEnabled()); // printing changes nothing
    QCOMPARE(child<QTableView>(v, "Tableau_historique")->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Calling the slots directly is refused as well, not only the disabled buttons, and both
    // people are still stored.
    QVERIFY(!v->Enregistrer());
    QVERIFY(!v->Supprimer());
    QCOMPARE(personCount(f.s), 2);
    closeAll();

    // With "Ecriture" on one category the person of that category is
    // editable, and the category list offers that category only.
    users::setUserRight(f.s, *shared().Code_utilisateur, f.cats.value(2).key, QStringLiteral("Ecriture"));
    v = openPersonnel(nullptr, f.s, f.durand);
    QVERIFY(!v->isReadOnly());
    QVERIFY(child<QPushButton>(v, "Ajouter")->isEnabled());
    auto *category = child<QComboBox>(v, "Categorie");
    QCOMPARE(category->count(), 1);
    QCOMPARE(category->currentData().toLongLong(), f.cats.value(2).key);
}

void TestViewStaff::noRightNoRecord()
{
    Setup f;
    // Only Durand's category is given a level, so Martin's category has none.
    f.logIn({{f.cats.value(2).key, QStringLiteral("Ecriture")}});
    Answerer ok;
    // With no right on the category, openPersonnel shows one box and returns null, and no view is
    // left open.
    QVERIFY(!openPersonnel(nullptr, f.s, f.martin)); // "Aucun" on Martin's category
    QCOMPARE(ok.boxes.size(), 1);
    QCOMPARE(ok.boxes[0].title, QStringLiteral("Pas d'autorisation"));
    QVERIFY(openViews().isEmpty());
}

void TestViewStaff::deleteAsksTwice()
{
    Setup f;
    // A holiday row tied to Martin. After the deletion it must be gone as well.
    f.s.insertRow(QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
                  {f.martin, QDate(2025, 10, 31), true});
    PersonnelView *v = openPersonnel(nullptr, f.s, f.martin);
    QVERIFY(v);
    {
        // Yes to the first question and No to the second: the person and the view both stay.
        Answerer yesThenNo({QMessageBox::Yes, QMessageBox::No});
        QVERIFY(!v->Supprimer());
        QCOMPARE(yesThenNo.boxes.size(), 2);
        QCOMPARE(yesThenNo.boxes[0].title, QStringLiteral("Confirmation de suppression"));
        QCOMPARE(yesThenNo.boxes[0].text, QStringLiteral("Etes vous sur de vouloir supprimer cette personne ?"));
        QCOMPARE(yesThenNo.boxes[0].icon, QMessageBox::Question);
        QCOMPARE(yesThenNo.boxes[1].title, QStringLiteral("Attention"));
        QCOMPARE(yesThenNo.boxes[1].text,
                 QStringLiteral("La suppression de la personne sera définitive !\nEtes vous sûr de vouloir continuer ?"));
        QCOMPARE(yesThenNo.boxes[1].icon, QMessageBox::Critical);
    }
    QVERIFY(readPerson(f.s, f.martin));
    QCOMPARE(openViews().size(), 1);
    {
        // No to the first question stops at once, so only one box appears.
        Answerer no({QMessageBox::No});
        QVERIFY(!v->Supprimer());
        QCOMPARE(no.boxes.size(), 1);
    }
    // Saying Yes throughout gives three boxes: the two confirmations, then the notice that the
    // person was deleted.
    Answerer yes;
    QVERIFY(v->Supprimer());
    QCOMPARE(yes.boxes.size(), 3);
    QCOMPARE(yes.boxes[2].text, QStringLiteral("La personne a bien été supprimée."));
    QVERIFY(!readPerson(f.s, f.martin));
    QCOMPARE(f.s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q("Vacance_personnel"))).toInt(), 0);
    // Runs the deferred deletion of the view, which closes after a successful deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(openViews().isEmpty());
}

void TestViewStaff::lastPersonIsKept()
{
    Setup f;
    // With Durand deleted, Martin is the only person left. The deletion is then refused with a
    // single box, before any confirmation is asked.
    deletePerson(f.s, f.durand);
    PersonnelView *v = openPersonnel(nullptr, f.s, f.martin);
    Answerer yes;
    QVERIFY(!v->Supprimer());
    QCOMPARE(yes.boxes.size(), 1); // no question: the refusal straight away
    QCOMPARE(yes.boxes[0].title, QStringLiteral("Suppression de personne"));
    QCOMPARE(personCount(f.s), 1);
}

void TestViewStaff::directCreation()
{
    Setup f;
    // A public holiday stored before the creation. After the save, the new person has exactly one
    // row in Jour_ferie_personnel.
    f.s.insertRow(QStringLiteral("Jour_ferie"), {QStringLiteral("Date"), QStringLiteral("TRAVAIL"), QStringLiteral("Description")},
                  {QDate(2025, 11, 11), QStringLiteral("Oui"), QStringLiteral("Armistice")});
    // Creation values for the year 2025. After the save, the stored record has a start of
    // 2025-09-01 and 1607 theoretical hours.
    PersonnelView *v = openPersonCreation(nullptr, f.s, staff::directCreationValues(f.s, 2025));
    QVERIFY(v);
    QVERIFY(v->isCreating());
    QCOMPARE(v->windowTitle(), QStringLiteral("Gestion du personnel"));
    QCOMPARE(v->hub().currentPerson(), 0);
    // Every tab from Emploi through FicheDePoste is off during creation; this loop relies on those
    // tabs being numbered in a row.
    for (int t = PersonnelView::Emploi; t <= PersonnelView::FicheDePoste; ++t)
        QVERIFY(!v->tabs()->isTabEnabled(t));
    QVERIFY(!child<QPushButton>(v, "Supprimer")->isEnabled());
    QVERIFY(child<QWidget>(v, "Frame_enfants")->isHidden());
    QCOMPARE(personCount(f.s), 2); // not stored yet
    {
        Answerer ok;
        v->Ajouter();
        QCOMPARE(ok.boxes.size(), 1);
        QCOMPARE(ok.boxes[0].text, QStringLiteral("Vous ne pouvez pas créer une nouvelle personne, vous êtes déjà en création."));
    }
    {
        // The blank names are refused.
        Answerer ok;
        // While the name is still blank the save is refused with the "nom" box, and nothing is
        // stored.
        QVERIFY(!v->Enregistrer());
        QCOMPARE(ok.boxes.value(0).text, QStringLiteral("Le nom ne peut pas être vide !"));
    }
    child<QLineEdit>(v, "Nom")->setText(QStringLiteral("Nouveau"));
    child<QLineEdit>(v, "Prenom")->setText(QStringLiteral("Jean"));
    Answerer ok;
    QVERIFY(v->Enregistrer());
    QCOMPARE(ok.boxes.size(), 1);
    QCOMPARE(ok.boxes[0].title, QStringLiteral("Création réussie"));
    QVERIFY(!v->isCreating());
    const qint64 code = v->hub().currentPerson();
    // The new key is larger than the last key created by the fixture.
    QVERIFY(code > f.durand);
    QCOMPARE(v->windowTitle(), QStringLiteral(" Gestion du personnel - Nouveau Jean"));
    QVERIFY(v->tabs()->isTabEnabled(PersonnelView::Emploi));
    QVERIFY(!child<QWidget>(v, "Frame_enfants")->isHidden());
    const PersonRecord p = *readPerson(f.s, code);
    QCOMPARE(p.debut, QDate(2025, 9, 1));
    QCOMPARE(p.totalHeureTheorique, 1607.0f);
    QCOMPARE(f.s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(q("Jour_ferie_personnel"), q("Id_personnel")), {code}).toInt(),
             1);
}

// Checks the wizard's defaults and that it refuses a blank name and then a blank first name. It
// then passes its values to openPersonCreation, which stores the person at once.
void TestViewStaff::wizardSavesAtOnce()
{
    Setup f;
    CreationWizard w(f.s, 2025);
    QCOMPARE(child<QComboBox>(&w, "Civilite")->currentText(), QStringLiteral("Mme"));
    QCOMPARE(child<QComboBox>(&w, "Periode")->currentText(), QStringLiteral("Année scolaire"));
    QCOMPARE(child<QDateEdit>(&w, "Date_debut")->date(), QDate(2025, 9, 1));
    QVERIFY(!child<QDateEdit>(&w, "Date_debut")->isEnabled());
    // The wizard's result starts at the full-time 1607 hours, shown as 1607:00.
    QCOMPARE(child<QLabel>(&w, "Resultat")->text(), QStringLiteral("1607:00"));
    {
        Answerer ok;
        QVERIFY(!w.Creer_personne());
        QCOMPARE(ok.boxes.value(0).text, QStringLiteral("Le nom ne peut pas être vide !"));
        QCOMPARE(ok.boxes.value(0).title, QStringLiteral("Attention"));
    }
    child<QLineEdit>(&w, "Nom")->setText(QStringLiteral("Cœur"));
    {
        Answerer ok;
        QVERIFY(!w.Creer_personne());
        QCOMPARE(ok.boxes.value(0).text, QStringLiteral("Le prénom ne peut pas être vide !"));
    }
    child<QLineEdit>(&w, "Prenom")->setText(QStringLiteral("Léa"));
    // A quotite of 0,5 halves the hours: 1607 × 0.5 = 803.5 hours, shown as 803:30.
    child<QComboBox>(&w, "Quotite")->setCurrentText(QStringLiteral("0,5"));
    QCOMPARE(child<QLabel>(&w, "Resultat")->text(), QStringLiteral("803:30"));
    // Index 2 is the user-defined period, which unlocks the start date.
    child<QComboBox>(&w, "Periode")->setCurrentIndex(2); // "Définie par l'utilisateur"
    QVERIFY(child<QDateEdit>(&w, "Date_debut")->isEnabled());
    child<QCheckBox>(&w, "Check_titulaire")->setChecked(false);
    QVERIFY(!child<QTimeEdit>(&w, "Duree_journee")->isHidden());
    // Creer_personne only checks the fields and fills the values here. The person is stored by
    // openPersonCreation below.
    QVERIFY(w.Creer_personne());
    const CreationValues c = w.values();
    QVERIFY(c.fromWizard);
    QVERIFY(!c.titulaire);
    QCOMPARE(c.quotite, 0.5);
    QCOMPARE(c.totalHeureTheorique, w.theoreticalHours());

    Answerer ok;
    // Wizard values (fromWizard) are saved as soon as the view opens. The view leaves creation
    // mode at once, after one "Création réussie" box.
    PersonnelView *v = openPersonCreation(nullptr, f.s, c);
    QVERIFY(v);
    QCOMPARE(ok.boxes.size(), 1);
    QCOMPARE(ok.boxes[0].title, QStringLiteral("Création réussie"));
    QVERIFY(!v->isCreating());
    const PersonRecord p = *readPerson(f.s, v->hub().currentPerson());
    QCOMPARE(p.nom, QStringLiteral("Cœur"));
    QCOMPARE(p.sexe, QStringLiteral("F"));
    QVERIFY(!p.titulaire);
    // The theoretical hours pass through a float field in the store, so they are compared within
    // 0.01.
    QVERIFY(qAbs(p.totalHeureTheorique - c.totalHeureTheorique) < 0.01f);
}

void TestViewStaff::absenceDialog()
{
    Setup f;
    // A StaffHub with no view around it. The dialogs below read the person from it, and Id_absence
    // 0 asks for a new row.
    StaffHub hub(f.s);
    hub.setCurrentPerson(f.martin);
    hub.Id_absence = 0;
    {
        // A new absence saved unchanged.
        PeriodDialog d(hub, PeriodKind::Absence);
        QCOMPARE(d.windowTitle(), QStringLiteral("Absence"));
        // Saving the dialog untouched stores its defaults: today from 08:00 to 18:00, the first
        // absence reason, "Sans récupération" and a text of one space. It also sets the hub's
        // planning refresh flag.
        QVERIFY(d.Enregistrer());
        QVERIFY(hub.Rafraichir_planning);
    }
    const QList<PeriodRecord> list = tracking::listPeriods(f.s, PeriodKind::Absence, f.martin);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].debut, QDateTime(QDate::currentDate(), QTime(8, 0)));
    QCOMPARE(list[0].fin, QDateTime(QDate::currentDate(), QTime(18, 0)));
    QCOMPARE(list[0].type, shared().Motifs_absence.value(0));
    QCOMPARE(list[0].statut, QStringLiteral("Sans récupération"));
    QCOMPARE(list[0].text, QStringLiteral(" "));

    // A correction of the same row, for a whole day; the status is typed.
    hub.Id_absence = list[0].key;
    {
        PeriodDialog d(hub, PeriodKind::Absence);
        child<QDateEdit>(&d, "Date_debut")->setDate(QDate(2025, 12, 1));
        // A whole day disables the end date and the start time, and it is stored from 00:00 to
        // 23:59 on the start date.
        child<QCheckBox>(&d, "Check_journee_complete_debut")->setChecked(true);
        QVERIFY(!child<QDateEdit>(&d, "Date_fin")->isEnabled());
        QVERIFY(!child<QTimeEdit>(&d, "Heure_debut")->isEnabled());
        QVERIFY(child<QDateEdit>(&d, "Date_debut")->isEnabled());
        child<QComboBox>(&d, "Statut")->setCurrentText(QStringLiteral("Congés sans soldes"));
        child<QPlainTextEdit>(&d, "Motif")->setPlainText(QStringLiteral("L'enfant est malade"));
        QVERIFY(d.Enregistrer());
    }
    const PeriodRecord back = *tracking::readPeriod(f.s, PeriodKind::Absence, list[0].key);
    QCOMPARE(back.debut, QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
    QCOMPARE(back.fin, QDateTime(QDate(2025, 12, 1), QTime(23, 59)));
    QCOMPARE(back.statut, QStringLiteral("Congés sans soldes"));
    QCOMPARE(back.text, QStringLiteral("L'enfant est malade"));
    QCOMPARE(tracking::listPeriods(f.s, PeriodKind::Absence, f.martin).size(), 1);

    // An authorisation ending before it starts is refused, nothing written.
    hub.Id_absence = 0;
    PeriodDialog d(hub, PeriodKind::Authorisation);
    QCOMPARE(d.windowTitle(), QStringLiteral("Autorisation d'absence"));
    // The end time is set to 07:00, before the start time the dialog opens with on the same day.
    // The error box follows and no authorisation is stored.
    child<QTimeEdit>(&d, "Heure_fin")->setTime(QTime(7, 0));
    Answerer ok;
    QVERIFY(!d.Enregistrer());
    QCOMPARE(ok.boxes.size(), 1);
    QCOMPARE(ok.boxes[0].title, QStringLiteral("Erreur"));
    QCOMPARE(ok.boxes[0].text, QStringLiteral("La fin de l'autorisation d'absence ne peut pas être antérieure à son début !"));
    QVERIFY(tracking::listPeriods(f.s, PeriodKind::Authorisation, f.martin).isEmpty());
}

void TestViewStaff::trainingDialogChecks()
{
    Setup f;
    StaffHub hub(f.s);
    hub.setCurrentPerson(f.martin);
    PeriodDialog d(hub, PeriodKind::Training);
    QCOMPARE(d.windowTitle(), QStringLiteral("Formation"));
    // An end date the day before the start is checked first. Only once the dates are right is the
    // empty training type refused.
    child<QDateEdit>(&d, "Date_fin")->setDate(QDate::currentDate().addDays(-1));
    {
        Answerer ok;
        QVERIFY(!d.Enregistrer());
        QCOMPARE(ok.boxes.value(0).text, QStringLiteral("La date de fin de formation ne peut pas être antérieure à la date de début !"));
        QCOMPARE(ok.boxes.value(0).icon, QMessageBox::Warning);
    }
    child<QDateEdit>(&d, "Date_fin")->setDate(QDate::currentDate());
    {
        Answerer ok;
        QVERIFY(!d.Enregistrer());
        QCOMPARE(ok.boxes.value(0).text, QStringLiteral("La rubrique type de formation ne peut pas être vide !"));
    }
    QVERIFY(tracking::listPeriods(f.s, PeriodKind::Training, f.martin).isEmpty());
    child<QLineEdit>(&d, "Types")->setText(QStringLiteral("Habilitation électrique"));
    // For a training only the dates are compared, so an earlier end time on the same day is
    // accepted.
    child<QTimeEdit>(&d, "Heure_fin")->setTime(QTime(7, 0)); // earlier time on the same day: accepted
    QVERIFY(d.Enregistrer());
    const QList<PeriodRecord> list = tracking::listPeriods(f.s, PeriodKind::Training, f.martin);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].type, QStringLiteral("Habilitation électrique"));
}

void TestViewStaff::absenceTabCommands()
{
    Setup f;
    PersonnelView *v = openPersonnel(nullptr, f.s, f.martin);
    QVERIFY(v);
    QSignalSpy refresh(&v->hub(), &StaffHub::planningRefreshRequested);
    {
        // "Saisir une autorisation": the dialog opens on a new row.
        Answerer ok;
        // Runs inside the open dialog: it sets the status and saves, and the new row must then
        // appear in the authorisation table.
        ok.handler = [](QDialog *dialog) {
            auto *period = qobject_cast<PeriodDialog *>(dialog);
            QVERIFY(period);
            period->findChild<QComboBox *>(QStringLiteral("Statut"))->setCurrentText(QStringLiteral("Avec récupération"));
            period->Enregistrer();
        };
        child<QPushButton>(v, "Saisir_autorisation")->click();
    }
    QTableView *grid = child<QTableView>(v, "Tableau_autorisation");
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("Avec récupération"));
    // Saving from the tab sends one planning refresh signal and then clears the flag.
    QCOMPARE(refresh.size(), 1);
    QVERIFY(!v->hub().Rafraichir_planning);
    {
        // "Modifier une autorisation" edits the selected row; "Fermer" writes nothing.
        Answerer ok;
        qint64 edited = -1;
        // Records which row the dialog was opened on, then closes it with "Fermer". The key must
        // be that of the only authorisation, and since nothing was saved no refresh follows.
        ok.handler = [&edited, v](QDialog *dialog) {
            edited = v->hub().Id_absence;
            dialog->reject();
        };
        child<QPushButton>(v, "Modifier_autorisation")->click();
        QCOMPARE(edited, tracking::listPeriods(f.s, PeriodKind::Authorisation, f.martin).value(0).key);
    }
    QCOMPARE(refresh.size(), 1);
    {
        Answerer no({QMessageBox::No});
        child<QPushButton>(v, "Supprimer_autorisation")->click();
        QCOMPARE(no.boxes.value(0).text, QStringLiteral("Etes vous certain de vouloir supprimer cette autorisation d'absence ?"));
        QCOMPARE(no.boxes.value(0).title, QStringLiteral("Suppression"));
    }
    QCOMPARE(grid->model()->rowCount(), 1);
    {
        // Yes to the deletion question removes the row, which sends the second planning refresh.
        Answerer yes;
        child<QPushButton>(v, "Supprimer_autorisation")->click();
    }
    QCOMPARE(grid->model()->rowCount(), 0);
    QCOMPARE(refresh.size(), 2);
    Answerer ok;
    // With no authorisation left, printing only shows an information box.
    child<QPushButton>(v, "Imprimer_autorisation")->click();
    QCOMPARE(ok.boxes.value(0).title, QStringLiteral("Information"));
    QCOMPARE(ok.boxes.value(0).text, QStringLiteral("Il n'y a pas d'autorisation d'absence à imprimer."));
}

void TestViewStaff::searchView()
{
    Setup f;
    // A third person in Martin's category, so the list starts with three rows and the read-only
    // user below sees two.
    const qint64 lefevre = f.add(QStringLiteral("Lefèvre"), QStringLiteral("Zoé"), f.cats.value(1).key);
    auto *search = new PersonSearchView(f.s, nullptr);
    search->setAttribute(Qt::WA_DeleteOnClose);
    search->show();
    QCOMPARE(search->rowCount(), 3);
    auto *text = child<QLineEdit>(search, "Text1");
    // "zz" matches nobody, so the list is empty and "Afficher" is disabled.
    QTest::keyClicks(text, QStringLiteral("zz"));
    search->Recherche();
    QCOMPARE(search->rowCount(), 0);
    QVERIFY(!child<QPushButton>(search, "Afficher")->isEnabled());
    // One person left: shown at once, and the list closes.
    text->setText(QStringLiteral("lefe"));
    search->Recherche();
    // The list was set to delete on close; this runs that deletion before the open views are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<PersonnelView *> views = openViews();
    QCOMPARE(views.size(), 1);
    QCOMPARE(views[0]->hub().currentPerson(), lefevre);
    closeAll();

    // A user with "Lecture" only cannot create anybody.
    f.logIn({{f.cats.value(1).key, QStringLiteral("Lecture")}});
    PersonSearchView readOnly(f.s, nullptr);
    QCOMPARE(readOnly.rowCount(), 2); // Martin and Lefèvre, not Durand
    QVERIFY(!child<QPushButton>(&readOnly, "Ajouter_personne")->isEnabled());
}

void TestViewStaff::authorisationForm()
{
    Setup f;
    // Sets the school's name, town, signer's grade and signer's name in every Etablissement row,
    // so they appear on the printed request.
    f.s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?")
                 .arg(q("Etablissement"), q("Libelle"), q("Ville"), q("Grade signataire"), q("Nom signatiare")),
             {QStringLiteral("Lycée Jean Jaurès"), QStringLiteral("Montreuil"), QStringLiteral("Gestionnaire"),
              QStringLiteral("Mme Roux")});
    PeriodRecord a{0, f.martin, QStringLiteral("Examen"), QDateTime(QDate(2025, 10, 6), QTime(8, 0)),
                   QDateTime(QDate(2025, 10, 6), QTime(12, 0)), QStringLiteral("Concours"), QStringLiteral("Sans récupération")};
    tracking::savePeriod(f.s, PeriodKind::Authorisation, a);

    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    // A real 64×64 image file, so that schoolLogoPath, which only returns a path to a file that
    // exists, has one to find.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QVERIFY(image.save(logo));
    // The logo comes from the workstation's settings file, when the file exists.
    EcrireINI(QStringLiteral("Etablissement"), QStringLiteral("Path_logo"), logo);
    QCOMPARE(schoolLogoPath(), logo);
    EcrireINI(QStringLiteral("Etablissement"), QStringLiteral("Path_logo"), dir.filePath(QStringLiteral("absent.png")));
    QCOMPARE(schoolLogoPath(), QString());

    // The report context fixes today's date to 2025-10-01 and the annual hours to "1607:00". The
    // page must then read "Montreuil, le 01 octobre 2025" and carry 1607:00 in both deduction
    // sentences.
    reports::ReportSelection selection;
    selection.authorisation = a.key;
    reports::ReportContext context;
    context.annualHoursText = QStringLiteral("1607:00");
    context.logoPath = logo;
    context.today = QDate(2025, 10, 1);
    const reports::Report report = reports::loadReport(f.s, 9, selection, context);
    const QString pdf = dir.filePath(QStringLiteral("autorisation.pdf"));
    QCOMPARE(reports::writeReportPdf(report, pdf), 1);
    // The PDF has already been written and checked above; only the reading of its text needs
    // pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    // NFKC normalisation turns compatibility characters in the extracted text, such as ligatures,
    // into plain letters, so the accented expected strings can be found with contains.
    const QString page = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    for (const QString &expected :
         {QStringLiteral("Demande d'autorisation d'absence"), QStringLiteral("Lycée Jean Jaurès"),
          QStringLiteral("Montreuil, le 01 octobre 2025"), QStringLiteral("Martin"), QStringLiteral("Examen"),
          QStringLiteral("Du lundi 06 octobre 2025 08:00 au lundi 06 octobre 2025 12:00"),
          QStringLiteral("sera déduite du volume des 1607:00 heures annualisées"),
          QStringLiteral("ne sera pas déduite des 1607:00 heures annualisées"), QStringLiteral("Avis : Gestionnaire"),
          QStringLiteral("Mme Roux")})
        QVERIFY2(page.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + page));
}

// QTEST_MAIN builds the application object the widgets need and runs every test slot. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestViewStaff)
#include "test_view_staff.moc"
