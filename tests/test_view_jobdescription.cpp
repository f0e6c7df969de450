// The job description in the staff view (text mode: previews, editor, copies,
// document; document mode: import, open, replace, delete and the paths it
// refuses), the template list and detail, and the report previews opened by
// the staff view's and the main window's printing commands.
#include "support/testdb.h"

#include "reports/views/reportpreview.h"
#include "shell/sharedvalues.h"
#include "shell/users.h"
#include "app/mainwindow.h"
#include "staff/jobdescription.h"
#include "staff/personnel.h"
#include "staff/views/annualplanningmodel.h"
#include "staff/views/annualplanningview.h"
#include "staff/views/jobdescriptionviews.h"
#include "staff/views/personnelview.h"
#include "staff/views/staffhub.h"
#include "store/errors.h"
#include "tracking/absences.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::staff;
using calvenor::test::TestDatabase;

namespace {

// Answers the message boxes in order (then with the fallback) and hands the
// other modal dialogs to `handler`.
class Answerer : public QObject {
public:
    // The fallback answers every box after the listed answers run out; it defaults to Yes.
    explicit Answerer(QList<QMessageBox::StandardButton> answers = {}, QMessageBox::StandardButton fallback = QMessageBox::Yes)
        : m_answers(std::move(answers)), m_fallback(fallback)
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(10);
    }
    // Tests check these with value(0), which gives an empty string when no box appeared, so the
    // check fails rather than reading out of range.
    QStringList boxes; // "title: text"
    // Used by the first dialog that is not a message box and then cleared, so each dialog needs a
    // new handler assigned; a dialog with none is rejected.
    std::function<void(QDialog *)> handler;

private:
    // Only the active modal widget is looked at, and only once it is visible.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
            // Example: {Yes, Ok} answers the first box Yes, the second Ok, and any later box with
            // the fallback.
            const QMessageBox::StandardButton answer = m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
            QAbstractButton *b = box->button(answer);
            (b ? b : box->buttons().value(0))->click();
            // A QMessageBox is also a QDialog, so this return keeps a message box from being
            // handed to the dialog handler as well.
            return;
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            // Copied and cleared before the call, so a handler can set a new handler for the next
            // dialog without the clear undoing it.
            std::function<void(QDialog *)> h = handler;
            handler = nullptr; // each handler answers one dialog
            if (h)
                h(dialog);
            else
                dialog->reject();
        }
    }
    // Consumed from the front, one answer per box.
    QList<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_fallback;
    // Stops when the Answerer is destroyed, which ends the answering at the close of its block.
    QTimer m_timer;
};

// Passes a UTF-8 name through Store::q; the UPDATE statements below build their table and column
// names with it, including a name with a space in it.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Looks up a child by object name. The result is null when the name is absent, and tests use it
// without checking.
template <typename T>
T *child(QObject *w, const QString &name)
{
    return w->findChild<T *>(name);
}

// The visible report previews among the top-level windows; hidden ones waiting for deletion are
// not counted.
QList<reports::ReportPreview *> previews()
{
    QList<reports::ReportPreview *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<reports::ReportPreview *>(w); p && p->isVisible())
            list << p;
    return list;
}

// Closing and then flushing deferred deletes, so previews scheduled for deletion are gone before
// the next count.
void closePreviews()
{
    for (reports::ReportPreview *p : previews())
        p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Saves a screenshot only when CALVENOR_SCREENSHOTS names a folder, and does nothing otherwise.
// Events are processed first so pending layout and painting show in the grab.
void shoot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("CALVENOR_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Each test gets a fresh SQLite database, an initialised program, a main window, and two people in
// the same category.
struct Setup {
    // Declared before `s`, because members are initialised in declaration order and `s` refers to
    // the database.
    TestDatabase db{Engine::SQLite};
    Store &s = db.store();
    // Both people are put in the second listed category, the one readOnly restricts to reading.
    QList<Choice> cats;
    qint64 martin = 0;
    qint64 durand = 0;
    // Holds the files a test creates; it is removed together with the Setup.
    QTemporaryDir dir;

    // The program's frame, through which a view prints its reports.
    std::unique_ptr<MainWindow> window;

    Setup()
    {
        Init_logiciel(s, shared());
        window = std::make_unique<MainWindow>(s);
        cats = categories(s);
        martin = add(QStringLiteral("Martin"), QStringLiteral("Anne"), cats.value(1).key);
        durand = add(QStringLiteral("Durand"), QStringLiteral("Paul"), cats.value(1).key);
    }

    // Creates a person who works the whole school year with the given name and category, and
    // returns the code used to open their view and to own their job sections.
    qint64 add(const QString &nom, const QString &prenom, qint64 category)
    {
        PersonRecord p;
        p.civilite = QStringLiteral("Mme");
        p.nom = nom;
        p.prenom = prenom;
        p.debut = QDate(2025, 9, 1);
        p.fin = QDate(2026, 8, 31);
        p.totalTempsTravailAnnuel = 1607;
        p.totalHeureTheorique = 1607;
        p.categorie = category;
        p.horaireFixe = false;
        return createPerson(s, p);
    }

    // Opens the staff view on the job description tab, at a fixed size, and processes events so
    // the tab is built.
    std::unique_ptr<PersonnelView> open(qint64 code)
    {
        auto v = std::make_unique<PersonnelView>(s, nullptr, code);
        v->resize(1366, 768);
        v->show();
        v->tabs()->setCurrentIndex(PersonnelView::FicheDePoste);
        QApplication::processEvents();
        return v;
    }

    // The UPDATE has no WHERE clause, so it sets the flag on every row of the constants table. An
    // open tab picks the change up only when it is refreshed, which is why readOnly calls
    // Fiche_de_poste_affiche_onglet after switching.
    void documentMode(bool on)
    {
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q("Constantes"), q("Fiche_poste_integre")), {on});
    }

    // Writes a few marker bytes under the given name and returns the path; the tests rely on the
    // file's name and extension.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

// The job description tab inside a staff view, found by type.
JobDescriptionTab *tabOf(PersonnelView *v)
{
    return v->findChild<JobDescriptionTab *>();
}

} // namespace

class TestViewJobDescription : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Shared values are reset before each test, so the user and rights set by readOnly do not
    // carry over into later tests.
    void init() { shared() = SharedValues(); }
    // Closes leftover previews after each test.
    void cleanup() { closePreviews(); }
    void textMode();
    void copiesAndDocument();
    void documentMode();
    void readOnly();
    void templates();
    void previewsFromCommands();
};

void TestViewJobDescription::textMode()
{
    Setup f;
    auto v = f.open(f.martin);
    JobDescriptionTab *tab = tabOf(v.get());
    QVERIFY(tab && tab->isVisible());
    QVERIFY(!tab->isDocumentMode());
    QCOMPARE(child<QGroupBox>(tab, QStringLiteral("Frame_groupe_2"))->title(), QStringLiteral("2 - Architecture du poste"));

    // Section 7 in the editor: a text longer than 30 characters, with apostrophes.
    const QString text = QStringLiteral("Nettoyage quotidien des salles d'étude et de l'internat\nEntretien des sols");
    // Created before the click, because the editor dialog opens modally from it.
    Answerer a;
    a.handler = [&](QDialog *d) {
        auto *editor = qobject_cast<SectionEditorDialog *>(d);
        QVERIFY(editor);
        QCOMPARE(d->windowTitle(), QStringLiteral("Edition "));
        QVERIFY(editor->editor()->toPlainText().isEmpty());
        editor->editor()->setPlainText(text);
        shoot(d, QStringLiteral("job_editor"));
        // Saves the text; the stored value is read back from the store below.
        editor->Enregistrer();
    };
    tab->sections()->modifyButton(7)->click();
    // The preview shows the first 30 characters: "Nettoyage quotidien des salles" is exactly 30,
    // and the rest of the text is hidden.
    QCOMPARE(tab->sections()->preview(7)->text(), text.left(30));
    QCOMPARE(readJobSection(f.s, JobOwner::person(f.martin), 7), std::optional<QString>(text));
    shoot(v.get(), QStringLiteral("job_tab_text"));

    // Reopened: the whole text; changed then closed: asked, and kept as it was on "Non".
    a.handler = [&](QDialog *d) {
        auto *editor = qobject_cast<SectionEditorDialog *>(d);
        QCOMPARE(editor->editor()->toPlainText(), text);
        editor->editor()->setPlainText(QStringLiteral("autre"));
        // Queued so that poll returns first; the close question then opens in a later event, when
        // the timer can run poll again to answer it.
        QTimer::singleShot(0, d, [d] { d->reject(); });
    };
    tab->sections()->modifyButton(7)->click();
    QCOMPARE(readJobSection(f.s, JobOwner::person(f.martin), 7), std::optional<QString>(text));
    // value(0) is empty if no box was shown, so the check fails with the list of boxes printed.
    QVERIFY2(a.boxes.value(0).contains(QStringLiteral("Fermer sans l'enregistrer")), qPrintable(a.boxes.join(QLatin1Char('|'))));
}

void TestViewJobDescription::copiesAndDocument()
{
    Setup f;
    // The template has only section 1, Martin only section 2, and Durand only section 3; this
    // makes each kind of copy visible.
    const qint64 model = createJobTemplate(f.s, QStringLiteral("Agent d'accueil"));
    writeJobSection(f.s, JobOwner::jobTemplate(model), 1, QStringLiteral("Accueil du public"));
    writeJobSection(f.s, JobOwner::person(f.martin), 2, QStringLiteral("Sous l'autorité du gestionnaire"));
    writeJobSection(f.s, JobOwner::person(f.durand), 3, QStringLiteral("Adjoints techniques"));
    auto v = f.open(f.martin);
    JobDescriptionTab *tab = tabOf(v.get());

    // Nothing chosen: nothing changes.
    Answerer a;
    a.handler = [](QDialog *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Choissisez un modèle"));
        // With no row selected, the list's index is -1, and accepting the dialog leaves Martin's
        // texts as they were.
        QCOMPARE(qobject_cast<JobCopyDialog *>(d)->list()->currentIndex(), -1);
        d->accept();
    };
    child<QPushButton>(tab, QStringLiteral("Recuperer_modele"))->click();
    // The 31-character text is cut to 30, which drops its final "e".
    QCOMPARE(tab->sections()->preview(2)->text(), QStringLiteral("Sous l'autorité du gestionnair"));
    // The template chosen: all twelve texts replaced.
    a.handler = [](QDialog *d) {
        auto *c = qobject_cast<JobCopyDialog *>(d);
        c->list()->setCurrentIndex(0);
        d->accept();
    };
    child<QPushButton>(tab, QStringLiteral("Recuperer_modele"))->click();
    QCOMPARE(tab->sections()->preview(1)->text(), QStringLiteral("Accueil du public"));
    // Copying the template overwrites every section, including those the template leaves empty, so
    // Martin's section 2 is cleared.
    QCOMPARE(tab->sections()->preview(2)->text(), QString());
    // Another person: the current one is not offered.
    a.handler = [&](QDialog *d) {
        auto *c = qobject_cast<JobCopyDialog *>(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Choissisez une personne"));
        // Only Durand is offered, because the current person is left out.
        QCOMPARE(c->list()->count(), 1);
        QCOMPARE(c->list()->itemData(0).toLongLong(), f.durand);
        c->list()->setCurrentIndex(0);
        d->accept();
    };
    child<QPushButton>(tab, QStringLiteral("Recuperer"))->click();
    QCOMPARE(tab->sections()->preview(3)->text(), QStringLiteral("Adjoints techniques"));

    // "Créer le document...": written where chosen, then handed to the desktop.
    const QString target = f.dir.filePath(QStringLiteral("fiche martin"));
    // Records the path that would be handed to the desktop, so the test can check it without
    // opening anything.
    QString opened;
    tab->chooseDocumentFile = [&](const QString &proposed) {
        // Word unless the settings name OpenOffice.org.
        return proposed.endsWith(QLatin1String(".docx")) ? target : QString();
    };
    // Returning false makes the tab report that no program opened the file; the "Aucun programme"
    // box checked below comes from this.
    tab->openFile = [&](const QString &path) {
        opened = path;
        return false;
    };
    child<QPushButton>(tab, QStringLiteral("Generer_doc"))->click();
    // The chosen name has no extension, and the tab adds ".docx" to it before writing the file.
    QCOMPARE(opened, target + QStringLiteral(".docx"));
    QVERIFY(QFileInfo::exists(opened));
    QVERIFY2(a.boxes.value(0).contains(QStringLiteral("Aucun programme")), qPrintable(a.boxes.join(QLatin1Char('|'))));
}

void TestViewJobDescription::documentMode()
{
    Setup f;
    // Switched on before the view opens, so the tab starts in document mode without a refresh.
    f.documentMode(true);
    auto v = f.open(f.martin);
    JobDescriptionTab *tab = tabOf(v.get());
    QVERIFY(tab->isDocumentMode());
    QCOMPARE(tab->existsLabel()->text(), QStringLiteral("La fiche de poste n'existe pas pour cette personne."));
    QCOMPARE(tab->importButton()->text(), QStringLiteral("Importer la fiche de poste"));
    // Open and delete stay disabled until a document exists.
    QVERIFY(!tab->openButton()->isEnabled());
    QVERIFY(!tab->deleteButton()->isEnabled());

    // Import, then open.
    tab->chooseImportFile = [&] { return f.file(QStringLiteral("Fiche.ODT"), "odt"); };
    tab->importButton()->click();
    // The stored copy is named after the person's code, with the extension in lower case:
    // "Fiche.ODT" becomes "<code>.odt" in the job document folder.
    const QString stored = QDir(jobDocumentFolder(f.s)).filePath(QStringLiteral("%1.odt").arg(f.martin));
    QCOMPARE(tab->existsLabel()->text(), QStringLiteral("La fiche de poste pour cette personne existe déjà."));
    // The label shows native separators, while the path handed to openFile below is compared as it
    // is.
    QCOMPARE(tab->pathLabel()->text(), QDir::toNativeSeparators(stored));
    QCOMPARE(tab->importButton()->text(), QStringLiteral("Remplacer la fiche de poste"));
    shoot(v.get(), QStringLiteral("job_tab_document"));
    QString opened;
    tab->openFile = [&](const QString &path) {
        opened = path;
        return true;
    };
    tab->openButton()->click();
    QCOMPARE(opened, stored);

    // A stored path leading out of FP: neither opened nor deleted, said so.
    const QString foreign = f.file(QStringLiteral("autre.pdf"), "%PDF");
    // Points the stored path at a file outside the job document folder; the refresh that follows
    // makes the tab read it again.
    f.s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Personnel"), q("Chemin_fiche_poste"), q("Code personnel")), {foreign, f.martin});
    tab->Fiche_de_poste_affiche_onglet();
    opened.clear();
    {
        Answerer a;
        tab->openButton()->click();
        QVERIFY(opened.isEmpty());
        QVERIFY2(a.boxes.value(0).contains(QStringLiteral("dossier FP")), qPrintable(a.boxes.join(QLatin1Char('|'))));
        // Yes confirms the deletion and Ok acknowledges the refusal; the outside file must still
        // exist afterwards.
        Answerer yes({QMessageBox::Yes, QMessageBox::Ok});
        tab->deleteButton()->click();
        QVERIFY(QFileInfo::exists(foreign));
    }

    // Replaced by a PDF, then deleted after one question (No keeps it).
    tab->chooseImportFile = [&] { return f.file(QStringLiteral("fiche.pdf"), "%PDF"); };
    // Importing the PDF replaces the stored path, and the outside file is left untouched.
    tab->importButton()->click();
    const QString pdf = QDir(jobDocumentFolder(f.s)).filePath(QStringLiteral("%1.pdf").arg(f.martin));
    QCOMPARE(tab->pathLabel()->text(), QDir::toNativeSeparators(pdf));
    QVERIFY(QFileInfo::exists(foreign));
    {
        // A single question is asked, and No keeps the file.
        Answerer no({QMessageBox::No});
        tab->deleteButton()->click();
        QCOMPARE(no.boxes.size(), 1);
        QVERIFY(QFileInfo::exists(pdf));
    }
    {
        // Yes deletes the stored file, and the tab goes back to its import state.
        Answerer yes({QMessageBox::Yes});
        tab->deleteButton()->click();
        QVERIFY(!QFileInfo::exists(pdf));
    }
    QCOMPARE(tab->importButton()->text(), QStringLiteral("Importer la fiche de poste"));
    QVERIFY(!tab->openButton()->isEnabled());
}

void TestViewJobDescription::readOnly()
{
    Setup f;
    writeJobSection(f.s, JobOwner::person(f.martin), 1, QStringLiteral("Cuisinier"));
    // The user has the standard right, plus reading only on the category both people are in; it
    // becomes the current user before the view opens.
    const qint64 user = users::createUser(f.s, QStringLiteral("Agent"), QStringLiteral("pw"), rightStandardUser);
    users::setUserRight(f.s, user, f.cats.value(1).key, QStringLiteral("Lecture"));
    shared().Code_utilisateur = user;
    shared().Droit_utilisateur = rightStandardUser;
    auto v = f.open(f.martin);
    JobDescriptionTab *tab = tabOf(v.get());
    QVERIFY(!child<QPushButton>(tab, QStringLiteral("Recuperer"))->isEnabled());
    QVERIFY(!child<QPushButton>(tab, QStringLiteral("Recuperer_modele"))->isEnabled());
    // Creating the document stays allowed for a reader.
    QVERIFY(child<QPushButton>(tab, QStringLiteral("Generer_doc"))->isEnabled());
    // The editor shows the text without letting it change.
    Answerer a;
    a.handler = [](QDialog *d) {
        auto *editor = qobject_cast<SectionEditorDialog *>(d);
        QVERIFY(editor->editor()->isReadOnly());
        QCOMPARE(editor->editor()->toPlainText(), QStringLiteral("Cuisinier"));
        // The save button is found by its object name and must be disabled.
        QVERIFY(!d->findChild<QPushButton *>(QStringLiteral("Enregistrer"))->isEnabled());
        d->reject();
    };
    tab->sections()->modifyButton(1)->click();
    // Switched on while the view is open, so the tab is refreshed to apply it; the import button
    // is then disabled for this reader as well.
    f.documentMode(true);
    tab->Fiche_de_poste_affiche_onglet();
    QVERIFY(!tab->importButton()->isEnabled());
}

void TestViewJobDescription::templates()
{
    Setup f;
    // Opened with no parent; the list is then found among the top-level windows.
    openJobTemplates(nullptr, f.s);
    JobTemplateListView *list = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<JobTemplateListView *>(w))
            list = l;
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Gestion des modèles de fiche de poste"));
    // A fresh database holds no templates.
    QCOMPARE(list->model()->rowCount(), 0);

    // Id 0 opens a new, unsaved template, whose sections stay hidden until it has been saved.
    JobTemplateDetailView *detail = openJobTemplateDetail(nullptr, f.s, 0);
    QVERIFY(!detail->sections()->isVisible());
    {
        Answerer a;
        // Saving with an empty name fails and gives a single warning.
        QVERIFY(!detail->Enregistrer());
        QCOMPARE(a.boxes, QStringList{QStringLiteral("Attention: Le nom du modèle est vide.")});
    }
    detail->nameBox()->setText(QStringLiteral("Agent d'accueil"));
    // Once saved, the template gets an id, its sections are shown, and the open list gains a row
    // with the name in column 1.
    QVERIFY(detail->Enregistrer());
    QVERIFY(detail->templateId() > 0);
    QVERIFY(detail->sections()->isVisible());
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->model()->item(0, 1)->text(), QStringLiteral("Agent d'accueil"));
    QCOMPARE(detail->sections()->preview(1)->parentWidget()->property("title").toString(), QStringLiteral("I - Présentation du poste"));
    {
        Answerer a;
        a.handler = [](QDialog *d) {
            auto *editor = qobject_cast<SectionEditorDialog *>(d);
            editor->editor()->setPlainText(QStringLiteral("Accueil physique et téléphonique"));
            editor->Enregistrer();
        };
        detail->sections()->modifyButton(1)->click();
    }
    // "Accueil physique et téléphonique" has 32 characters, so the preview drops the final "ue".
    QCOMPARE(detail->sections()->preview(1)->text(), QStringLiteral("Accueil physique et téléphoniq"));
    detail->resize(900, 700);
    detail->show();
    shoot(detail, QStringLiteral("job_template_detail"));
    // Kept so the deletion can be checked through the id afterwards.
    const qint64 id = detail->templateId();
    {
        Answerer yes({QMessageBox::Yes});
        detail->Supprimer();
        QVERIFY(yes.boxes.value(0).contains(QStringLiteral("Etes vous certain de vouloir supprimer ce modèle?")));
    }
    // No name is returned for the deleted id, and the list is refreshed to no rows.
    QVERIFY(!jobTemplateName(f.s, id));
    QCOMPARE(list->model()->rowCount(), 0);
    list->close();
}

void TestViewJobDescription::previewsFromCommands()
{
    Setup f;
    // A morning authorisation, saved before the view opens so the view reads it.
    tracking::PeriodRecord a{0, f.martin, QStringLiteral("Examen"), QDateTime(QDate(2025, 10, 6), QTime(8, 0)),
                             QDateTime(QDate(2025, 10, 6), QTime(12, 0)), QString(), QStringLiteral("Sans récupération")};
    tracking::savePeriod(f.s, tracking::PeriodKind::Authorisation, a);
    auto v = f.open(f.martin);

    // The staff file preview: its title, object name, buttons, maximised state and PDF action are
    // checked below.
    child<QPushButton>(v.get(), QStringLiteral("Imprimer_dossier"))->click();
    QCOMPARE(previews().size(), 1);
    reports::ReportPreview *p = previews().first();
    QCOMPARE(p->windowTitle(), QStringLiteral("Apercu avant impression du dossier"));
    QCOMPARE(p->objectName(), QStringLiteral("apercu"));
    QCOMPARE(p->printerSetupButton()->text(), QStringLiteral("Paramétrer l'imprimante"));
    QCOMPARE(p->closeButton()->text(), QStringLiteral("Fermer"));
    QVERIFY(p->isMaximized() || p->windowState() & Qt::WindowMaximized);
    QVERIFY(p->findChild<QAction *>(QStringLiteral("savePdf")));
    // The body is a variant; std::get throws if the preview holds another kind of report, which
    // fails the test.
    QCOMPARE(std::get<reports::ListReport>(p->report().body).subtitle, QStringLiteral("Mme Anne Martin"));
    shoot(p, QStringLiteral("preview_staff_file"));
    // The preview outlives the view it was printed from; "Fermer" closes it.
    v.reset();
    QCOMPARE(previews().size(), 1);
    p->closeButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(previews().size(), 0);

    // The annual planning from its context menu, as the tab shows it.
    v = f.open(f.martin);
    v->tabs()->setCurrentIndex(PersonnelView::HoraireAnnuel);
    QApplication::processEvents();
    auto *planning = v->findChild<AnnualPlanningView *>();
    auto *model = qobject_cast<PlanningModel *>(planning->grid()->model());
    // Prepared on a day's cell before the print action is fetched, as for the count actions.
    QVERIFY(planning->prepareContextMenu(model->indexOf(QDate(2025, 10, 6))));
    planning->commandAction(PlanningCommand::ImprimerPlanning)->trigger();
    QCOMPARE(previews().size(), 1);
    QCOMPARE(previews().first()->windowTitle(), QStringLiteral("Planning"));
    // The planning title begins with the person's name and the start of the year.
    QVERIFY(std::get<reports::PlanningReport>(previews().first()->report().body).title.startsWith(QStringLiteral("Anne Martin - Planning du 01/09/2025")));
    closePreviews();

    // The authorisation request from the "Absence" tab.
    v = f.open(f.martin);
    v->tabs()->setCurrentIndex(PersonnelView::Absence);
    // Called directly once the Absence tab is current.
    v->Imprimer_autorisation();
    QCOMPARE(previews().size(), 1);
    QCOMPARE(previews().first()->windowTitle(), QStringLiteral("Demande d'autorisation d'absence"));
    closePreviews();

    // The main window's commands.
    MainWindow w(f.s);
    const QList<QPair<QString, QString>> commands = {{QStringLiteral("M_visite_medicale"), QStringLiteral("Visite médicale")},
                                                     {QStringLiteral("M_suivi_registre_absence"), QStringLiteral("Registre des absences")},
                                                     {QStringLiteral("M_suivi_registre_autorisation"), QStringLiteral("Registre des autorisations absences")},
                                                     {QStringLiteral("M_suivi_registre_formation"), QStringLiteral("Registre des formations")}};
    for (const auto &[command, title] : commands) {
        QAction *action = w.command(command);
        QVERIFY2(action && action->isEnabled(), qPrintable(command));
        action->trigger();
        QCOMPARE(previews().size(), 1);
        QCOMPARE(previews().first()->windowTitle(), title);
        if (command == QLatin1String("M_suivi_registre_autorisation"))
            shoot(previews().first(), QStringLiteral("preview_register"));
        // Escape on the pages closes it, as "Fermer" does.
        reports::ReportPreview *shown = previews().first();
        // Activating the preview makes the key event reach it, through its focus widget when it
        // has one.
        QApplication::setActiveWindow(shown);
        QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(previews().size(), 0);
    }
    // The job template command is still enabled after the four previews have been opened and
    // closed.
    QVERIFY(w.command(QStringLiteral("Mnu_modele_fiche_poste"))->isEnabled());
}

QTEST_MAIN(TestViewJobDescription)
#include "test_view_jobdescription.moc"
