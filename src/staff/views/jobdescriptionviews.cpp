/*
 * Builds the job description screens for people and for templates. JobSectionsPanel shows one
 * read-only preview per section and emits editRequested(number) from each section's button.
 * SectionEditorDialog reads one section with a version and writes it back with that version.
 * JobCopyDialog copies every text from another person or from a template. JobDescriptionTab shows
 * either the section texts or a single imported document, chosen from JobSettings reloaded at each
 * refresh, and calls Fiche_de_poste_affiche_onglet after every action. The template list and
 * detail views live in MDI sub windows and stay in step through the JobTemplateEvents singleton's
 * templatesChanged signal.
 */
#include "staff/views/jobdescriptionviews.h"

#include "widgets/viewsupport.h"
#include "persons/annualplanningedit.h"
#include "staff/jobdocument.h"
#include "staff/views/staffhub.h"
#include "store/errors.h"
#include "store/store.h"
#include "widgets/mdiactivation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace calvenor::staff {

namespace {

// Form name given to ErrorReporter for every error raised from the staff tab.
const QString kPersonnel = QStringLiteral("Personnel");

// The object name matters beyond display: findChild looks buttons up by it later, for example
// "Enregistrer" in JobDescriptionTab::Modifier and "Supprimer" in Remplir_fiche.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// A view shown in an MDI area is wrapped in a QMdiSubWindow, so the frame is closed rather than
// the view; closing only the view would leave its frame open. A top-level view is closed directly.
void closeWindowOf(QWidget *view)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(view->parentWidget()))
        sub->close();
    else
        view->close();
}

// Returns false when no desktop handler opened the file. The callers then show the path so the
// user can open it by hand.
bool defaultOpenFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

// ------------------------------------------------------------------ sections panel

JobSectionsPanel::JobSectionsPanel(bool templateCaptions, QWidget *parent) : QWidget(parent)
{
    // Sections come in jobOutline() order, and a new group box starts whenever the group differs
    // from the previous section's group. Sections of one group therefore need to be contiguous:
    // groups 0,0,1 give two boxes, but 0,1,0 give three.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QGroupBox *box = nullptr;
    QGridLayout *grid = nullptr;
    int row = 0;
    int group = -1;
    for (const JobSection &s : jobOutline()) {
        if (s.group != group) {
            group = s.group;
            box = new QGroupBox(jobGroupCaption(s.group, templateCaptions), this);
            box->setObjectName(QStringLiteral("Frame_groupe_%1").arg(s.group + 1));
            grid = new QGridLayout(box);
            grid->setColumnStretch(1, 1);
            layout->addWidget(box);
            row = 0;
        }
        // The label's mnemonic moves focus to the section's button.
        auto *label = new QLabel(s.label + QLatin1Char(':'), box);
        label->setWordWrap(true);
        label->setMinimumWidth(260);
        label->setMaximumWidth(380);
        auto *preview = new QLineEdit(box);
        preview->setObjectName(s.column);
        preview->setReadOnly(true);
        preview->setMinimumWidth(260);
        // Section numbers start at 1, but button names and array slots start at 0: section 1 gives
        // "Modifier_FP1_0" and slot 0.
        auto *modify = button(QStringLiteral("Modifier_FP1_%1").arg(s.number - 1), tr("Modifier"), box);
        label->setBuddy(modify);
        grid->addWidget(label, row, 0);
        grid->addWidget(preview, row, 1);
        grid->addWidget(modify, row, 2);
        ++row;
        // Each number must lie in 1..kJobSections, because the slot is number minus one and
        // std::array-style indexing does no range check here.
        m_previews[std::size_t(s.number - 1)] = preview;
        m_buttons[std::size_t(s.number - 1)] = modify;
        // Copied into the lambda by value, so each button emits its own section number rather than
        // the last one of the loop.
        const int number = s.number;
        connect(modify, &QPushButton::clicked, this, [this, number] { Q_EMIT editRequested(number); });
    }
    layout->addStretch(1);
}

void JobSectionsPanel::setTexts(const JobTexts &texts)
{
    for (int i = 0; i < kJobSections; ++i) {
        // Texts are indexed like the previews, by section number minus one.
        m_previews[std::size_t(i)]->setText(sectionPreview(texts[std::size_t(i)]));
        // setText leaves the cursor at the end, which would scroll a long line to its tail;
        // putting it back at 0 shows the beginning.
        m_previews[std::size_t(i)]->setCursorPosition(0);
        // The whole text on hovering, for a look without opening the editor.
        m_previews[std::size_t(i)]->setToolTip(texts[std::size_t(i)].left(600));
    }
}

void JobSectionsPanel::setEditable(bool editable)
{
    // Only the captions change and the buttons stay enabled, so a user without the write right can
    // still open a section to read it. Modifier makes that editor read-only.
    for (QPushButton *b : m_buttons)
        b->setText(editable ? tr("Modifier") : tr("Lire"));
}

// ------------------------------------------------------------------ editor

SectionEditorDialog::SectionEditorDialog(Store &store, const JobOwner &owner, int section, QWidget *parent)
    : QDialog(parent), m_store(store), m_owner(owner), m_section(section)
{
    // "tt" is also the form name passed to ErrorReporter by this dialog.
    setObjectName(QStringLiteral("tt"));
    setWindowTitle(tr("Edition "));
    setModal(true);
    auto *caption = new QLabel(jobSection(section).label, this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("Editeur"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    m_editor->setFont(font);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *save = button(QStringLiteral("Enregistrer"), tr("Enregistrer"), this);
    auto *close = button(QStringLiteral("Fermer"), tr("Fermer"), this);
    save->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &SectionEditorDialog::Enregistrer);
    connect(close, &QPushButton::clicked, this, &SectionEditorDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_editor, 1);
    layout->addLayout(buttons);

    // readVersioned runs the read and returns the version of the section's rows. That version goes
    // to writeJobSection on saving, whose RecordChanged handler deals with a change made
    // meanwhile. A missing section loads as an empty text. After a read failure, the error is
    // reported and the editor shows whatever m_loaded already held.
    try {
        m_version = readVersioned(m_store, jobSectionRows(m_owner, m_section),
                                  [&] { m_loaded = readJobSection(m_store, m_owner, m_section).value_or(QString()); });
    } catch (const StoreError &e) {
        // The form name tells person sheets from templates in the error report.
        ErrorReporter::report(e, m_owner.kind == JobOwner::Person ? QStringLiteral("affiche_fiche") : QStringLiteral("Affiche_modele"),
                              QStringLiteral("tt"));
    }
    m_editor->setPlainText(m_loaded);
    // The cursor starts at the end so typing continues the existing text.
    m_editor->moveCursor(QTextCursor::End);
    m_editor->setFocus();
    // A full page to write on, centred on the screen.
    const QRect screen = (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    resize(qMin(760, screen.width() - 40), qMin(560, screen.height() - 60));
    // rect() is in local coordinates, so subtracting its centre from the screen centre gives the
    // top-left corner that centres the dialog.
    move(screen.center() - rect().center());
}

void SectionEditorDialog::Enregistrer()
{
    try {
        // Passing &m_version lets the write compare against the version read. A successful write
        // presumably updates it for the next save.
        writeJobSection(m_store, m_owner, m_section, m_editor->toPlainText(), &m_version);
    } catch (const Refusal &r) {
        // A refusal leaves the dialog open with the typed text, so the user can correct it and
        // save again.
        showRefusal(this, r);
        return;
    } catch (const RecordChanged &e) {
        // Another workstation saved this text meanwhile: "Oui" shows it.
        if (offerReload(this, e)) {
            try {
                m_version = readVersioned(m_store, jobSectionRows(m_owner, m_section),
                                          [&] { m_loaded = readJobSection(m_store, m_owner, m_section).value_or(QString()); });
                m_editor->setPlainText(m_loaded);
            } catch (const StoreError &failure) {
                ErrorReporter::report(failure, QStringLiteral("Enregistre_fiche"), QStringLiteral("tt"));
            }
        }
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, m_owner.kind == JobOwner::Person ? QStringLiteral("Enregistre_fiche") : QStringLiteral("Enregistre_modele"),
                              QStringLiteral("tt"));
        return;
    }
    // m_saved is set only on this successful path. m_loaded is updated so it matches what is now
    // stored.
    m_saved = true;
    m_loaded = m_editor->toPlainText();
    accept();
}

void SectionEditorDialog::reject()
{
    // The question is asked only when the editor is writable and its text differs from the last
    // loaded or saved text, so a read-only editor closes silently. Escape, the Fermer button and
    // the window's close button all come here.
    if (!m_editor->isReadOnly() && m_editor->toPlainText() != m_loaded
        && !askYesNo(this, tr("Edition"), tr("Le texte a été modifié et n'est pas enregistré.\nFermer sans l'enregistrer ?")))
        return;
    QDialog::reject();
}

// ------------------------------------------------------------------ copy dialogs

JobCopyDialog::JobCopyDialog(Store &store, qint64 person, Source source, QWidget *parent)
    : QDialog(parent), m_store(store), m_person(person), m_source(source)
{
    // The object name and title depend on the source, and the object name is also the form name in
    // error reports.
    setObjectName(source == FromPerson ? QStringLiteral("Dialogue_recup_fiche") : QStringLiteral("Dialogue_recup_fiche_modele"));
    setWindowTitle(source == FromPerson ? tr("Choissisez une personne") : tr("Choissisez un modèle"));
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("ComboBox1"));
    m_list->setMinimumWidth(300);
    try {
        if (source == FromPerson) {
            // Another person: the current one is not offered.
            for (const persons::PersonChoice &p : persons::choosablePersons(store))
                if (p.code != person)
                    m_list->addItem(p.label, p.code); // namesakes told apart
        } else {
            // Templates keep their id as item data.
            for (const JobTemplateRow &t : jobTemplates(store))
                m_list->addItem(t.name, t.id);
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), objectName());
    }
    // Nothing is preselected, so OK without a choice copies nothing.
    m_list->setCurrentIndex(-1);
    fitComboToContents(m_list);
    auto *form = new QHBoxLayout;
    form->addWidget(new QLabel(tr("Nom :"), this));
    form->addWidget(m_list, 1);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    buttons->addButton(tr("Annuler"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &JobCopyDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void JobCopyDialog::accept()
{
    // Item data is read only when an item is chosen; otherwise the value is invalid and no copy
    // happens.
    const QVariant value = m_list->currentIndex() >= 0 ? m_list->currentData() : QVariant();
    if (value.isValid()) {
        const JobOwner source = m_source == FromPerson ? JobOwner::person(value.toLongLong()) : JobOwner::jobTemplate(value.toLongLong());
        try {
            // Copies the chosen source's texts for m_person and keeps the result in m_copied. A
            // failure is reported, and the dialog still closes as accepted.
            m_copied = copyJobTexts(m_store, m_person, source);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Recup_fiche"), objectName());
        }
    }
    QDialog::accept();
}

// ------------------------------------------------------------------ the tab

JobDescriptionTab::JobDescriptionTab(StaffHub &hub, QWidget *parent) : QWidget(parent), m_hub(hub)
{
    // chooseImportFile, chooseDocumentFile and openFile are member callables, set here to file
    // dialogs and the desktop handler. The actions call them rather than the dialogs directly, so
    // they can be replaced. The first filter lists both lower and upper case extensions.
    chooseImportFile = [this] {
        const QString patterns = QStringLiteral("*.odt *.docx *.doc *.pdf *.ODT *.DOCX *.DOC *.PDF");
        return QFileDialog::getOpenFileName(
            this, tr("Choisissez le fichier contenant la fiche de poste"), QDir::homePath(),
            tr("Fiches de poste (%1);;Fichier au Format Word (*.doc);;Fichier au Format Word 2007 (*.docx);;"
               "Fichier au format OpenOffice (*.odt);;Fichier au format Adobe reader (*.pdf)")
                .arg(patterns));
    };
    chooseDocumentFile = [this](const QString &proposed) {
        const QString odt = tr("Texte OpenDocument (*.odt)");
        const QString docx = tr("Document Word (*.docx)");
        // The filter matching the proposed name is preselected: a name ending in ".odt" selects
        // the OpenDocument filter, and anything else selects Word.
        QString chosen = proposed.endsWith(QLatin1String(".odt")) ? odt : docx;
        return QFileDialog::getSaveFileName(this, tr("Créer le document de la fiche de poste"), proposed, odt + QStringLiteral(";;") + docx, &chosen);
    };
    openFile = defaultOpenFile;

    // The page order fixes the indexes used by Fiche_de_poste_affiche_onglet: 0 is text mode and 1
    // is document mode.
    m_stack = new QStackedWidget(this);

    // Text mode.
    auto *textPage = new QWidget;
    // false selects the person captions rather than the template ones.
    m_sections = new JobSectionsPanel(false, textPage);
    connect(m_sections, &JobSectionsPanel::editRequested, this, &JobDescriptionTab::Modifier);
    auto *scroll = new QScrollArea(textPage);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_sections);
    m_copyPerson = button(QStringLiteral("Recuperer"), tr("Récupérer la fiche d'une autre personne"), textPage);
    m_copyTemplate = button(QStringLiteral("Recuperer_modele"), tr("Affecter un modèle de fiche de poste"), textPage);
    m_generate = button(QStringLiteral("Generer_doc"), tr("Créer le document..."), textPage);
    connect(m_copyPerson, &QPushButton::clicked, this, &JobDescriptionTab::Recuperer);
    connect(m_copyTemplate, &QPushButton::clicked, this, &JobDescriptionTab::Recuperer_modele);
    connect(m_generate, &QPushButton::clicked, this, &JobDescriptionTab::Generer_doc);
    auto *textButtons = new QHBoxLayout;
    textButtons->addWidget(m_copyPerson);
    textButtons->addWidget(m_copyTemplate);
    textButtons->addStretch(1);
    textButtons->addWidget(m_generate);
    auto *textLayout = new QVBoxLayout(textPage);
    textLayout->addWidget(scroll, 1);
    textLayout->addLayout(textButtons);
    m_stack->addWidget(textPage);

    // Document mode.
    auto *documentPage = new QWidget;
    documentPage->setObjectName(QStringLiteral("Fr_fiche_poste_integre"));
    m_exists = new QLabel(documentPage);
    m_exists->setObjectName(QStringLiteral("Lbl_fichier_existe"));
    QFont strong = m_exists->font();
    strong.setBold(true);
    m_exists->setFont(strong);
    auto *pathBox = new QGroupBox(tr("Chemin du fichier de la fiche de poste"), documentPage);
    m_path = new QLabel(pathBox);
    m_path->setObjectName(QStringLiteral("Lbl_chemin"));
    m_path->setWordWrap(true);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *pathLayout = new QVBoxLayout(pathBox);
    pathLayout->addWidget(m_path);
    m_import = button(QStringLiteral("Bt_creer_fiche_poste"), tr("Importer la fiche de poste"), documentPage);
    m_open = button(QStringLiteral("Bt_ouvrir_fiche_poste"), tr("Ouvrir la fiche de poste"), documentPage);
    m_delete = button(QStringLiteral("Bt_supprimer_fiche_poste"), tr("Supprimer la fiche de poste"), documentPage);
    connect(m_import, &QPushButton::clicked, this, &JobDescriptionTab::Bt_creer_fiche_poste_Click);
    connect(m_open, &QPushButton::clicked, this, &JobDescriptionTab::Bt_ouvrir_fiche_poste_Click);
    connect(m_delete, &QPushButton::clicked, this, &JobDescriptionTab::Bt_supprimer_fiche_poste_Click);
    auto *documentButtons = new QHBoxLayout;
    documentButtons->addWidget(m_import);
    documentButtons->addWidget(m_open);
    documentButtons->addWidget(m_delete);
    documentButtons->addStretch(1);
    auto *documentLayout = new QVBoxLayout(documentPage);
    documentLayout->addWidget(m_exists);
    documentLayout->addWidget(pathBox);
    documentLayout->addLayout(documentButtons);
    documentLayout->addStretch(1);
    m_stack->addWidget(documentPage);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stack);

    // A hidden tab is not reloaded on a change of person; showEvent reloads it when it next
    // appears.
    connect(&m_hub, &StaffHub::personChanged, this, [this] {
        if (isVisible())
            Fiche_de_poste_affiche_onglet();
    });
    // A change of rights only re-enables buttons and reads nothing from the store.
    connect(&m_hub, &StaffHub::rightChanged, this, [this] { applyRights(); });
}

// A value of 0 or less means no person is chosen, and each action then returns at once.
qint64 JobDescriptionTab::person() const
{
    return m_hub.currentPerson();
}

void JobDescriptionTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reloading on every show keeps the mode, the texts and the document state current.
    Fiche_de_poste_affiche_onglet();
}

void JobDescriptionTab::applyRights()
{
    // Writing needs both the write right and a person. Generating a document only reads, so it
    // needs only a person. m_open and m_delete are set by the refresh from the document's
    // existence instead.
    const bool write = m_hub.canWrite() && person() > 0;
    m_sections->setEditable(write);
    m_copyPerson->setEnabled(write);
    m_copyTemplate->setEnabled(write);
    m_generate->setEnabled(person() > 0);
    m_import->setEnabled(write);
}

void JobDescriptionTab::Fiche_de_poste_affiche_onglet()
{
    Store &store = m_hub.store();
    try {
        // The settings are reloaded at each refresh, so a change of mode made elsewhere shows the
        // next time the tab is shown.
        m_settings = JobSettings::load(store);
        m_documentMode = m_settings.documentMode;
        m_stack->setCurrentIndex(m_documentMode ? 1 : 0);
        if (m_documentMode) {
            // Without a person there is no state, and the page reads as if no document exists.
            const std::optional<JobDocumentState> state = person() > 0 ? jobDocumentState(store, person()) : std::nullopt;
            const bool exists = state && state->exists;
            m_exists->setText(exists ? tr("La fiche de poste pour cette personne existe déjà.") : tr("La fiche de poste n'existe pas pour cette personne."));
            m_path->setText(exists ? QDir::toNativeSeparators(state->storedPath) : QString());
            m_import->setText(exists ? tr("Remplacer la fiche de poste") : tr("Importer la fiche de poste"));
            m_open->setEnabled(exists);
            // Deleting needs both an existing document and the write right.
            m_delete->setEnabled(exists && m_hub.canWrite());
        } else {
            // No person, or nothing stored, shows empty sections.
            const std::optional<JobTexts> texts = person() > 0 ? readJobTexts(store, JobOwner::person(person())) : std::nullopt;
            m_sections->setTexts(texts.value_or(JobTexts{}));
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Fiche_de_poste_affiche_onglet"), kPersonnel);
    }
    // Runs even after a store error, so the buttons still match the rights and the person.
    applyRights();
}

void JobDescriptionTab::Modifier(int section)
{
    if (person() <= 0)
        return;
    SectionEditorDialog editor(m_hub.store(), JobOwner::person(person()), section, this);
    // Without the write right, the editor opens read-only and its Save button, found by the object
    // name given in button(), is disabled. reject then closes without asking.
    if (!m_hub.canWrite()) {
        editor.editor()->setReadOnly(true);
        if (auto *save = editor.findChild<QPushButton *>(QStringLiteral("Enregistrer")))
            save->setEnabled(false);
    }
    editor.exec();
    // The tab is refreshed after the editor closes, whether or not a save happened.
    Fiche_de_poste_affiche_onglet();
}

void JobDescriptionTab::Recuperer()
{
    if (person() <= 0 || !m_hub.canWrite())
        return;
    // The refresh afterwards shows any copied texts, and it runs whatever the dialog's result was.
    JobCopyDialog dialog(m_hub.store(), person(), JobCopyDialog::FromPerson, this);
    dialog.exec();
    Fiche_de_poste_affiche_onglet();
}

void JobDescriptionTab::Recuperer_modele()
{
    if (person() <= 0 || !m_hub.canWrite())
        return;
    JobCopyDialog dialog(m_hub.store(), person(), JobCopyDialog::FromTemplate, this);
    dialog.exec();
    Fiche_de_poste_affiche_onglet();
}

void JobDescriptionTab::Generer_doc()
{
    if (person() <= 0)
        return;
    Store &store = m_hub.store();
    // The extension comes from the settings and not from the filter chosen later.
    const QString extension = m_settings.prefersOpenDocument() ? QStringLiteral("odt") : QStringLiteral("docx");
    QString proposed;
    try {
        const std::optional<JobDocumentValues> values = jobDocumentValues(store, person());
        // Surname and first name are trimmed and joined. With both empty, or no values, the
        // proposed name is the bare title.
        const QString name = values ? (values->nom.trimmed() + QLatin1Char(' ') + values->prenom.trimmed()).trimmed() : QString();
        QString file = tr("Fiche de poste") + (name.isEmpty() ? QString() : QStringLiteral(" - ") + name) + QLatin1Char('.') + extension;
        // Characters that file systems reject become underscores. Surname " A/B " and first name
        // "C" give "Fiche de poste - A_B C.docx" in the Documents folder.
        file.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
        proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(file);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Generer_doc_Click"), kPersonnel);
        return;
    }
    QString path = chooseDocumentFile(proposed);
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets the settings' extension: "fiche" becomes "fiche.docx".
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + extension;
    try {
        // The wait cursor lasts only for the write and ends when the try block is left, even by an
        // exception.
        WaitCursor wait;
        writeJobDescriptionDocument(store, person(), path);
    } catch (const Refusal &r) {
        showRefusal(this, r);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Generer_doc_Click"), kPersonnel);
        return;
    }
    // When no program opens the document, it has still been written, and its path is shown.
    if (!openFile(path))
        inform(this, tr("Fiche de poste"),
               tr("Le document a été créé :\n%1\n\nAucun programme de ce poste n'a pu l'ouvrir : ouvrez-le avec votre traitement de texte.")
                   .arg(QDir::toNativeSeparators(path)));
}

void JobDescriptionTab::Bt_creer_fiche_poste_Click()
{
    if (person() <= 0 || !m_hub.canWrite())
        return;
    const QString source = chooseImportFile();
    if (source.isEmpty())
        return;
    try {
        WaitCursor wait;
        importJobDocument(m_hub.store(), person(), source);
    } catch (const Refusal &r) {
        showRefusal(this, r);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Bt_creer_fiche_poste_Click"), kPersonnel);
    }
    // The refresh runs after success and after failure alike, so the labels and buttons match what
    // the store now holds.
    Fiche_de_poste_affiche_onglet();
}

void JobDescriptionTab::Bt_ouvrir_fiche_poste_Click()
{
    if (person() <= 0)
        return;
    QString path;
    try {
        // Returns the stored document's path, or throws a Refusal that is shown to the user.
        path = checkedJobDocument(m_hub.store(), person());
    } catch (const Refusal &r) {
        showRefusal(this, r);
        // After a refusal the tab is re-read so that the labels match the store. A store error
        // leaves the tab as it was.
        Fiche_de_poste_affiche_onglet();
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Bt_ouvrir_fiche_poste_Click"), kPersonnel);
        return;
    }
    if (!openFile(path))
        inform(this, tr("Fiche de poste"),
               tr("Aucun programme de ce poste n'a pu ouvrir la fiche de poste :\n%1\n\nInstallez un programme qui lit ce type de "
                  "fichier, ou ouvrez-le depuis le dossier où il se trouve.")
                   .arg(QDir::toNativeSeparators(path)));
}

void JobDescriptionTab::Bt_supprimer_fiche_poste_Click()
{
    if (person() <= 0 || !m_hub.canWrite())
        return;
    // Nothing is deleted unless the user answers yes.
    if (!askYesNo(this, tr("Supprimer la fiche de poste"), tr("Etes vous certain de vouloir supprimer la fiche de poste de cette personne ?")))
        return;
    try {
        deleteJobDocument(m_hub.store(), person());
    } catch (const Refusal &r) {
        showRefusal(this, r);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Bt_supprimer_fiche_poste_Click"), kPersonnel);
    }
    // The refresh after the deletion, or after its failure, updates the label, the path and the
    // buttons.
    Fiche_de_poste_affiche_onglet();
}

// ------------------------------------------------------------------ templates

JobTemplateEvents &JobTemplateEvents::instance()
{
    // A function-local static, created on first use and shared by every list and detail view. The
    // detail views emit templatesChanged on it, and the list views listen.
    static JobTemplateEvents events;
    return events;
}

JobTemplateListView::JobTemplateListView(Store &store, QMdiArea *area, QWidget *parent) : QWidget(parent), m_store(store), m_area(area)
{
    setObjectName(QStringLiteral("modele_fiche_poste"));
    setWindowTitle(tr("Gestion des modèles de fiche de poste"));
    auto *caption = new QLabel(tr("Double cliquez sur le nom d'un modèle pour faire apparaitre le détail"), this);
    // Column 0 holds the id and is hidden. The id is also stored as UserRole data for
    // selectedTemplate to read back.
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({tr("Id_modele_fiche_poste"), tr("Nom du modèle")});
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("Tableau"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnHidden(0, true);
    m_table->setAlternatingRowColors(true);
    // A double click opens the current row, the one the click has just made current.
    connect(m_table, &QTableView::doubleClicked, this, [this] { Afficher(); });
    auto *add = button(QStringLiteral("Ajouter"), tr("Ajouter"), this);
    auto *show = button(QStringLiteral("Afficher"), tr("Afficher"), this);
    show->setDefault(true);
    auto *close = button(QStringLiteral("Fermer"), tr("Fermer"), this);
    connect(add, &QPushButton::clicked, this, &JobTemplateListView::Ajouter);
    connect(show, &QPushButton::clicked, this, &JobTemplateListView::Afficher);
    connect(close, &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    setCancelButton(this, close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(show);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    // Every save or deletion in a detail view reloads this list.
    connect(&JobTemplateEvents::instance(), &JobTemplateEvents::templatesChanged, this, &JobTemplateListView::requery);
    requery();
}

qint64 JobTemplateListView::selectedTemplate() const
{
    // Returns 0 when no row is current, which Afficher treats as nothing chosen.
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return 0;
    return m_model->item(current.row(), 0)->data(Qt::UserRole).toLongLong();
}

void JobTemplateListView::requery()
{
    // The id is read before the rows are removed, because removeRows drops the current index.
    const qint64 keep = selectedTemplate();
    m_model->removeRows(0, m_model->rowCount());
    try {
        for (const JobTemplateRow &t : jobTemplates(m_store)) {
            auto *id = new QStandardItem(QString::number(t.id));
            id->setData(t.id, Qt::UserRole);
            m_model->appendRow({id, new QStandardItem(t.name)});
            // The template selected before the reload is selected again by its id.
            if (t.id == keep)
                m_table->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 1));
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Activate"), QStringLiteral("modele_fiche_poste"));
    }
    // When the kept template is gone or none was selected, the first row becomes current.
    if (!m_table->currentIndex().isValid() && m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(0, 1));
}

void JobTemplateListView::Ajouter()
{
    // An id of 0 opens a blank form for a new template.
    openJobTemplateDetail(m_area, m_store, 0);
}

void JobTemplateListView::Afficher()
{
    const qint64 id = selectedTemplate();
    if (id > 0)
        openJobTemplateDetail(m_area, m_store, id);
}

JobTemplateDetailView::JobTemplateDetailView(Store &store, qint64 id, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("Detail_fiche_poste"));
    setWindowTitle(tr("Détail du modèle de la fiche de poste"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Nom_fiche"));
    m_name->setMaxLength(255);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Nom du modèle :"), this));
    nameRow->addWidget(m_name, 1);
    m_sections = new JobSectionsPanel(true, this);
    connect(m_sections, &JobSectionsPanel::editRequested, this, &JobTemplateDetailView::Modifier);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_sections);
    auto *remove = button(QStringLiteral("Supprimer"), tr("Supprimer"), this);
    auto *save = button(QStringLiteral("Enregistrer"), tr("Enregistrer"), this);
    save->setDefault(true);
    auto *close = button(QStringLiteral("Fermer"), tr("Fermer"), this);
    connect(remove, &QPushButton::clicked, this, &JobTemplateDetailView::Supprimer);
    connect(save, &QPushButton::clicked, this, &JobTemplateDetailView::Enregistrer);
    connect(close, &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    setCancelButton(this, close);
    // Enter in the name field saves, just as the Enregistrer button does.
    connect(m_name, &QLineEdit::returnPressed, this, &JobTemplateDetailView::Enregistrer);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    load(id);
}

void JobTemplateDetailView::load(qint64 id)
{
    // Negative ids become 0, the new-template state.
    m_id = qMax<qint64>(0, id);
    m_savedName.clear();
    // The name is cleared before Remplir_fiche so that a template that no longer exists leaves an
    // empty field.
    m_name->clear();
    Remplir_fiche();
    m_name->setFocus();
}

void JobTemplateDetailView::Remplir_fiche()
{
    // A template not saved yet has only its name.
    m_sections->setVisible(m_id > 0);
    if (auto *remove = findChild<QPushButton *>(QStringLiteral("Supprimer")))
        remove->setEnabled(m_id > 0);
    if (m_id <= 0)
        return;
    try {
        std::optional<QString> name;
        // Reads the name together with the version later passed to renameJobTemplate.
        m_nameVersion = readVersioned(m_store, jobTemplateNameRows(m_id), [&] { name = jobTemplateName(m_store, m_id); });
        // No name means the template has been deleted, so the view falls back to the new-template
        // state with id 0.
        if (!name) {
            m_id = 0;
            m_sections->setVisible(false);
            return;
        }
        m_savedName = *name;
        // setText would move the cursor, so the text is set only when it differs.
        if (m_name->text() != *name)
            m_name->setText(*name);
        m_sections->setTexts(readJobTexts(m_store, JobOwner::jobTemplate(m_id)).value_or(JobTexts{}));
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Remplir_fiche"), QStringLiteral("Detail_fiche_poste"));
    }
}

bool JobTemplateDetailView::Enregistrer()
{
    try {
        if (m_id > 0) {
            // A stored template is renamed against the version read. A new template is created,
            // and its id is kept.
            renameJobTemplate(m_store, m_id, m_name->text(), &m_nameVersion);
        } else {
            m_id = createJobTemplate(m_store, m_name->text());
        }
    } catch (const Refusal &r) {
        // A refusal is shown as information, and focus returns to the name so the user can correct
        // it.
        showRefusal(this, r, QMessageBox::Information);
        m_name->setFocus();
        return false;
    } catch (const RecordChanged &e) {
        // Another workstation renamed it meanwhile: "Oui" shows its name.
        if (offerReload(this, e)) {
            // The name is cleared so Remplir_fiche shows the stored name. If the template is gone,
            // the field stays empty.
            m_name->clear();
            Remplir_fiche();
        }
        return false;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Enregistrer_Click"), QStringLiteral("Detail_fiche_poste"));
        return false;
    }
    // The trimmed name is shown first. Remplir_fiche then reloads the name and its version, and
    // shows the sections of a newly created template.
    m_name->setText(m_name->text().trimmed());
    Remplir_fiche();
    // Every open list view reloads through this signal.
    Q_EMIT JobTemplateEvents::instance().templatesChanged();
    return true;
}

void JobTemplateDetailView::Supprimer()
{
    if (m_id <= 0)
        return;
    if (!askYesNo(this, tr("Suppression du modèle"), tr("Etes vous certain de vouloir supprimer ce modèle?")))
        return;
    try {
        deleteJobTemplate(m_store, m_id);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), QStringLiteral("Detail_fiche_poste"));
        return;
    }
    m_id = 0;
    // Matching the saved name to the field stops closeEvent from asking about unsaved changes.
    m_savedName = m_name->text(); // nothing left to ask about
    Q_EMIT JobTemplateEvents::instance().templatesChanged();
    closeWindowOf(this);
}

void JobTemplateDetailView::Modifier(int section)
{
    if (m_id <= 0)
        return;
    // Unlike the tab, no right is checked here, so the editor is always writable. Remplir_fiche
    // refreshes the previews once it closes.
    SectionEditorDialog editor(m_store, JobOwner::jobTemplate(m_id), section, this);
    editor.exec();
    Remplir_fiche();
}

void JobTemplateDetailView::closeEvent(QCloseEvent *event)
{
    // Names are compared after trimming, so saved "A" and typed "A " count as equal. An empty name
    // closes without asking.
    if (m_name->text().trimmed() != m_savedName.trimmed() && !m_name->text().trimmed().isEmpty()
        && !askYesNo(this, tr("Modèle de fiche de poste"), tr("Le nom du modèle a été modifié et n'est pas enregistré.\nFermer sans l'enregistrer ?"))) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// ------------------------------------------------------------------ opening

void openJobTemplates(QMdiArea *area, Store &store)
{
    // Only one list window exists in an area: an existing one is brought forward, restored and
    // reloaded.
    if (area) {
        for (QMdiSubWindow *w : area->subWindowList()) {
            if (auto *list = qobject_cast<JobTemplateListView *>(w->widget())) {
                area->setActiveSubWindow(w);
                w->showNormal();
                list->requery();
                return;
            }
        }
    }
    auto *view = new JobTemplateListView(store, area);
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(view);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(460, 380);
        // watchActivation receives a callback that reloads the list.
        watchActivation(area, sub, view, [view] { view->requery(); });
        sub->show();
        keepInsideArea(sub);
    } else {
        // Without an area, the list becomes a top-level window that is deleted when closed.
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->resize(460, 380);
        view->show();
    }
}

JobTemplateDetailView *openJobTemplateDetail(QMdiArea *area, Store &store, qint64 id)
{
    if (area) {
        for (QMdiSubWindow *w : area->subWindowList()) {
            if (auto *detail = qobject_cast<JobTemplateDetailView *>(w->widget())) {
                // One template at a time: the one chosen now.
                if (detail->templateId() != id || id == 0)
                    detail->load(id);
                area->setActiveSubWindow(w);
                w->showNormal();
                return detail;
            }
        }
    }
    // Without an area, the detail view becomes a top-level window deleted on close. The view is
    // returned in both cases.
    auto *view = new JobTemplateDetailView(store, id);
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(view);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(820, 640);
        sub->show();
        keepInsideArea(sub);
        area->setActiveSubWindow(sub);
    } else {
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->resize(820, 640);
        view->show();
    }
    return view;
}

} // namespace calvenor::staff
