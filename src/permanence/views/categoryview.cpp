/*
 * Lists the staff categories in a grid and switches in place to a detail pane. There one
 * category's name is edited and its model permanence days are listed, added, changed, deleted,
 * copied from another category or turned into days for every person of the category. m_key holds
 * the category in hand: selectRow sets it from the grid's item data, Ajouter resets it to 0, and
 * Enregistrer stores the key that saveCategory returns. Modifier reads the category together with
 * m_version, which Enregistrer hands back so a change made elsewhere raises RecordChanged. fill
 * and fillDays rebuild their grids and reselect the previous row when it still exists.
 */
#include "permanence/views/categoryview.h"

#include "permanence/categories.h"
#include "permanence/views/categorychooser.h"
#include "permanence/views/daydialog.h"
#include "permanence/views/listprint.h"
#include "permanence/views/permanenceevents.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/store.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace calvenor::permanence {

namespace {

// Module name sent with every error report of this view.
const QString kModule = QStringLiteral("Gestion_categories");

QPushButton *makeButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QTableWidget *makeGrid(const QString &name, const QStringList &headers, QWidget *parent)
{
    auto *g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are one line of text high plus 8 pixels.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Does nothing when no Workspace instance exists.
void setStatus(const QString &text)
{
    if (Workspace *main = Workspace::instance())
        main->setStatusText(text);
}

} // namespace

CategoryView::CategoryView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("Gestion_categories"));
    setWindowTitle(tr("Gestion des catégories de personnel"));

    // The list.
    m_list = new QWidget(this);
    m_grid = makeGrid(QStringLiteral("Tableau"), {tr("Nom")}, m_list);
    // Both clicks and keyboard moves reach selectRow, so m_key follows the grid's current row.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { selectRow(row); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int) { selectRow(row); });
    // The row is selected first so that Modifier opens the category that was double-clicked, not
    // the one selected before.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        selectRow(row);
        Modifier();
    });
    auto *listButtons = new QVBoxLayout;
    const QList<std::pair<QString, void (CategoryView::*)()>> listCommands = {
        {QStringLiteral("Ajouter"), &CategoryView::Ajouter},
        {QStringLiteral("Modifier"), &CategoryView::Modifier},
        {QStringLiteral("Supprimer"), &CategoryView::Supprimer},
        {QStringLiteral("Imprimer"), &CategoryView::Imprimer},
    };
    for (const auto &[name, slot] : listCommands) {
        // The object name is also the source text given to tr, so the label is its translation.
        auto *b = makeButton(tr(name.toUtf8().constData()), name, m_list);
        connect(b, &QPushButton::clicked, this, slot);
        listButtons->addWidget(b);
    }
    listButtons->addStretch(1);
    auto *close = makeButton(tr("Fermer"), QStringLiteral("Fermer"), m_list);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    listButtons->addWidget(close);
    auto *listLayout = new QHBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_grid, 1);
    listLayout->addLayout(listButtons);

    // The detail.
    m_detail = new QGroupBox(tr("Détail de la catégorie"), this);
    m_detail->setObjectName(QStringLiteral("Detail"));
    m_name = new QLineEdit(m_detail);
    m_name->setObjectName(QStringLiteral("Nom_GRADE"));
    m_name->setMaxLength(255);
    auto *save = makeButton(tr("Enregistrer"), QStringLiteral("Enregistrer"), m_detail);
    auto *back = makeButton(tr("Revenir à la liste"), QStringLiteral("Revenir"), m_detail);
    connect(save, &QPushButton::clicked, this, &CategoryView::Enregistrer);
    connect(back, &QPushButton::clicked, this, &CategoryView::Revenir);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Nom:"), m_detail));
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(save);
    nameRow->addWidget(back);

    auto *daysFrame = new QGroupBox(tr("Liste des jours de permance pour la catégorie"), m_detail);
    m_days = makeGrid(QStringLiteral("Tableau_jf"), {tr("Jour"), tr("Type de permanence"), tr("Durée"), tr("Commentaire")}, daysFrame);
    connect(m_days, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Modifier_jour(); });
    auto *dayButtons = new QVBoxLayout;
    const QList<std::tuple<QString, QString, void (CategoryView::*)()>> dayCommands = {
        {QStringLiteral("Bt_ajouter_jour"), tr("Ajouter un jour"), &CategoryView::Ajouter_jour},
        {QStringLiteral("Bt_modifier_jour"), tr("Modifier un jour"), &CategoryView::Modifier_jour},
        {QStringLiteral("Bt_supprimer_jour"), tr("Supprimer un jour"), &CategoryView::Supprimer_jour},
        {QStringLiteral("Bt_Recuperer_jour"), tr("Récuperer les jours d'une autre catégorie"), &CategoryView::Recuperer_jours},
        {QStringLiteral("Bt_mettre_a_jour_jour"), tr("Mettre à jour pour l'ensemble des personnes de la catégorie"), &CategoryView::Mettre_a_jour},
    };
    for (const auto &[name, text, slot] : dayCommands) {
        auto *b = makeButton(text, name, daysFrame);
        connect(b, &QPushButton::clicked, this, slot);
        dayButtons->addWidget(b);
        // Kept so that updateDayCommands can enable each of these buttons by its object name.
        m_dayCommands << b;
    }
    dayButtons->addStretch(1);
    m_hint = new QLabel(tr("Enregistrez la catégorie pour définir ses jours de permanence."), daysFrame);
    m_hint->setObjectName(QStringLiteral("Lbl_enregistrer_categorie"));
    m_hint->setWordWrap(true);
    auto *daysLayout = new QVBoxLayout(daysFrame);
    auto *daysRow = new QHBoxLayout;
    daysRow->addWidget(m_days, 3);
    daysRow->addLayout(dayButtons);
    daysLayout->addWidget(m_hint);
    daysLayout->addLayout(daysRow);

    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->addLayout(nameRow);
    detailLayout->addWidget(daysFrame, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_detail, 1);
    resize(980, 480);

    // fill selects a category before showDetail(false) hides the detail. The days are read only
    // when the detail is shown.
    fill();
    showDetail(false);
}

QPushButton *CategoryView::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void CategoryView::keyPressEvent(QKeyEvent *event)
{
    // Escape that no control used: back to the list from the detail, else "Fermer".
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (detailShown())
            Revenir();
        else
            closeView(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CategoryView::detailShown() const
{
    // isHidden rather than isVisible, so the answer also holds while the view itself is not yet
    // shown.
    return !m_detail->isHidden();
}

void CategoryView::showDetail(bool detail)
{
    m_list->setVisible(!detail);
    m_detail->setVisible(detail);
    if (detail) {
        // Days are reloaded on every opening, for m_key as it stands, so none are read for a new
        // category whose m_key is 0.
        fillDays();
        m_name->setFocus();
    }
}

void CategoryView::fill()
{
    // m_key is cleared so that only a row still carrying the kept key sets it again; otherwise the
    // first row is taken. For example, if category 7 no longer exists, no row carries 7 and row 0
    // becomes the selection.
    const qint64 keep = m_key;
    m_grid->setRowCount(0);
    try {
        for (const Category &c : listCategories(m_store)) {
            const int row = m_grid->rowCount();
            m_grid->insertRow(row);
            auto *item = new QTableWidgetItem(c.nom);
            item->setData(Qt::UserRole, c.id);
            m_grid->setItem(row, 0, item);
        }
    } catch (const StoreError &e) {
        // After a read failure the rows filled before the error stay in the grid.
        ErrorReporter::report(e, QStringLiteral("Mise_en_forme_tableau"), kModule);
    }
    m_key = 0;
    selectKey(keep);
    if (m_key == 0 && m_grid->rowCount() > 0)
        selectRow(0);
}

void CategoryView::selectRow(int row)
{
    // Rows out of range, such as -1 from currentCellChanged, leave m_key unchanged.
    if (row < 0 || row >= m_grid->rowCount())
        return;
    m_key = m_grid->item(row, 0)->data(Qt::UserRole).toLongLong();
    // setCurrentCell emits currentCellChanged, which calls selectRow again; this check ends that
    // second call because the row is already current.
    if (m_grid->currentRow() != row)
        m_grid->setCurrentCell(row, 0);
}

void CategoryView::selectKey(qint64 key)
{
    for (int row = 0; row < m_grid->rowCount(); ++row)
        if (m_grid->item(row, 0)->data(Qt::UserRole).toLongLong() == key) {
            selectRow(row);
            return;
        }
}

void CategoryView::fillDays()
{
    // The selected date is kept across the rebuild and reselected by selectDay.
    const QDate keep = selectedDay();
    m_days->setRowCount(0);
    if (m_key > 0) {
        try {
            for (const DayRecord &d : listModelDays(m_store, m_key)) {
                const int row = m_days->rowCount();
                m_days->insertRow(row);
                // The French weekday abbreviation, then dd/MM/yyyy. The QDate itself goes into the
                // item data, which selectedDay and selectDay read.
                auto *date = new QTableWidgetItem(QLocale(QLocale::French, QLocale::France).toString(d.jour, QStringLiteral("ddd dd/MM/yyyy")));
                date->setData(Qt::UserRole, d.jour);
                m_days->setItem(row, 0, date);
                auto *type = new QTableWidgetItem(d.typeName);
                // A day without a type stores an invalid QVariant.
                type->setData(Qt::UserRole, d.type ? QVariant(*d.type) : QVariant());
                m_days->setItem(row, 1, type);
                m_days->setItem(row, 2, new QTableWidgetItem(dayHoursText(d.heures)));
                m_days->setItem(row, 3, new QTableWidgetItem(d.commentaire));
            }
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Mise_en_forme_tableau_permanence"), kModule);
        }
    }
    // Every column wide enough for its header and its texts, the comment taking the rest.
    m_days->resizeColumnsToContents();
    // Each of the first three columns gets the larger of 110 pixels and its content width plus 12.
    // For example, a 90-pixel Jour column becomes 110 and a 140-pixel one becomes 152.
    for (int c = 0; c < 3; ++c)
        m_days->setColumnWidth(c, qMax(110, m_days->columnWidth(c) + 12));
    selectDay(keep);
    updateDayCommands();
}

void CategoryView::updateDayCommands()
{
    // Days may change only for a saved category that mayChangeCategoryDays accepts. A store error
    // here disables the commands silently rather than reporting.
    bool may = m_key > 0;
    if (may) {
        try {
            may = mayChangeCategoryDays(m_store, m_key);
        } catch (const StoreError &) {
            may = false;
        }
    }
    const bool selected = selectedDay().isValid();
    for (QPushButton *b : m_dayCommands) {
        const QString name = b->objectName();
        // Modifier and Supprimer need a selected day, Mettre à jour needs at least one listed day,
        // and the other two only need the permission.
        const bool needsRow = name == QLatin1String("Bt_modifier_jour") || name == QLatin1String("Bt_supprimer_jour");
        const bool needsDays = name == QLatin1String("Bt_mettre_a_jour_jour");
        b->setEnabled(may && (!needsRow || selected) && (!needsDays || m_days->rowCount() > 0));
    }
    // The hint shows only for an unsaved category, whose days cannot be defined yet.
    m_hint->setVisible(m_key <= 0);
}

QDate CategoryView::selectedDay() const
{
    const int row = m_days->currentRow();
    // Gives an invalid date when no row is current, which disables the commands that need a row.
    if (row < 0 || row >= m_days->rowCount() || !m_days->item(row, 0))
        return {};
    return m_days->item(row, 0)->data(Qt::UserRole).toDate();
}

void CategoryView::selectDay(const QDate &day)
{
    for (int row = 0; row < m_days->rowCount(); ++row)
        if (m_days->item(row, 0)->data(Qt::UserRole).toDate() == day) {
            m_days->setCurrentCell(row, 0);
            return;
        }
    // When the date is no longer listed the first row is taken, so a day stays selected while any
    // exist.
    if (m_days->rowCount() > 0)
        m_days->setCurrentCell(0, 0);
}

void CategoryView::Ajouter()
{
    // Enregistrer passes this 0 to saveCategory. The day commands stay disabled until a key comes
    // back.
    m_key = 0;
    m_name->clear();
    showDetail(true);
}

void CategoryView::Modifier()
{
    if (m_key <= 0)
        return;
    try {
        std::optional<Category> c;
        // readVersioned runs the read and returns the version that Enregistrer sends back. If no
        // category is found, the list is refilled instead of opening the detail.
        m_version = readVersioned(m_store, categoryRecordRows(m_key), [&] { c = readCategory(m_store, m_key); });
        if (!c) {
            fill();
            return;
        }
        m_name->setText(c->nom);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Modifier_Click"), kModule);
        return;
    }
    showDetail(true);
}

void CategoryView::Enregistrer()
{
    try {
        // The returned key replaces m_key, so fill can select a newly created category.
        m_key = saveCategory(m_store, m_key, m_name->text(), &m_version);
    } catch (const Refusal &r) {
        showRefusal(this, r, QMessageBox::Critical);
        return;
    } catch (const RecordChanged &e) {
        // Another workstation saved (or deleted) it meanwhile.
        if (offerReload(this, e))
            Modifier();
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Enregistrer_Click"), kModule);
        return;
    }
    // The detail is hidden first, then fill rebuilds the list and selects the saved key.
    showDetail(false);
    fill();
}

void CategoryView::Revenir()
{
    showDetail(false);
    fill();
}

void CategoryView::Supprimer()
{
    if (m_key <= 0)
        return;
    try {
        // A protected category is refused before any confirmation is asked.
        if (isProtectedCategory(m_store, m_key)) {
            showRefusal(this, Refusal(tr("Opération non autorisée"), tr("Vous ne pouvez pas modifier ou supprimer cette catégorie !")),
                        QMessageBox::Critical);
            return;
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), kModule);
        return;
    }
    if (!askYesNo(this, tr("Suppression d'un secteur"), tr("Etes vous certain de vouloir supprimer cette catégorie ?")))
        return;
    try {
        WaitCursor wait;
        deleteCategory(m_store, m_key);
    } catch (const Refusal &r) {
        showRefusal(this, r, QMessageBox::Critical);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), kModule);
        return;
    }
    // m_key is cleared so that fill falls back to the first row.
    m_key = 0;
    fill();
}

void CategoryView::Imprimer()
{
    // Prints the names as they are listed in the grid, numbered from 1, without reading the store
    // again.
    ListPrintJob job;
    job.title = tr("Liste des catégories de personnel");
    job.headers = {tr("N°"), tr("Nom")};
    job.widths = {0.08, 0.92};
    for (int row = 0; row < m_grid->rowCount(); ++row)
        job.rows << QStringList{QString::number(row + 1), m_grid->item(row, 0)->text()};
    job.footer = shared().Pied_de_page;
    job.footerFamily = QStringLiteral("Verdana");
    showListPrintPreview(job, this, QStringLiteral("Imprimer_Click"), kModule);
}

void CategoryView::openDay(const QString &state, const QDate &date)
{
    // The Model kind with m_key makes the dialog edit this category's model day. The state text
    // chooses between adding and changing.
    PermanenceDayDialog dialog(m_store, PermanenceDayDialog::Kind::Model, m_key, state, date, this);
    dialog.exec();
    // The dialog's date is read before fillDays because the day may now stand on another date. It
    // is selected only when the dialog reports a change; otherwise fillDays keeps the previous
    // selection.
    const QDate shown = dialog.date();
    fillDays();
    if (dialog.changed())
        selectDay(shown);
}

void CategoryView::Ajouter_jour()
{
    if (m_key <= 0)
        return;
    // A new day starts on today's date.
    openDay(QStringLiteral("Ajout"), QDate::currentDate());
}

void CategoryView::Modifier_jour()
{
    const QDate day = selectedDay();
    if (m_key <= 0 || !day.isValid())
        return;
    openDay(QStringLiteral("Modification"), day);
}

void CategoryView::Supprimer_jour()
{
    const QDate day = selectedDay();
    if (m_key <= 0 || !day.isValid())
        return;
    if (!askYesNo(this, tr("Suppression de la journée"), tr("Etes vous sûr de vouloir supprimer cette journée ?")))
        return;
    try {
        // A refusal or an error still falls through to fillDays, so the grid matches the store.
        deleteModelDay(m_store, m_key, day);
    } catch (const Refusal &r) {
        showRefusal(this, r);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Bt_supprimer_jour_Click"), kModule);
    }
    fillDays();
}

void CategoryView::Recuperer_jours()
{
    if (m_key <= 0)
        return;
    // The current category is excluded from the choice. A result of 0 means cancel, an empty list
    // or a read failure.
    const qint64 source = CategoryChooserDialog::choose(m_store, m_key, this);
    if (source > 0) {
        try {
            const CopyOutcome outcome = copyModelDays(m_store, source, m_key);
            QString text = tr("La copie s'est bien effectuée.");
            // For example, 5 copied and 1 kept gives "5 jours copiés, 1 jour déjà présent
            // conservé.".
            text += QLatin1Char('\n')
                + (outcome.copied == 1 ? tr("1 jour copié") : tr("%1 jours copiés").arg(outcome.copied));
            if (outcome.skipped > 0)
                text += QStringLiteral(", ")
                    + (outcome.skipped == 1 ? tr("1 jour déjà présent conservé") : tr("%1 jours déjà présents conservés").arg(outcome.skipped));
            text += QLatin1Char('.');
            // The grid is refreshed before the message so the copied days show behind it. The
            // final fillDays also runs after a cancel or a failure.
            fillDays();
            inform(this, tr("Récupération des jours de permanence"), text);
        } catch (const Refusal &r) {
            showRefusal(this, r);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Bt_Recuperer_jour_Click"), kModule);
        }
    }
    fillDays();
}

void CategoryView::Mettre_a_jour()
{
    if (m_key <= 0)
        return;
    if (!askYesNo(this, tr("Création des journées de permanences"),
                  tr("Etes vous certain de vouloir créer les jours de permanence pour l'ensemble des personnes de la catégorie ?\n"
                     "Attention, les jours existants ne seront pas écrasé.")))
        return;
    CreationOutcome outcome;
    try {
        WaitCursor wait;
        // Each progress step writes done/total persons to the status bar. It then processes
        // pending events except user input, so the window repaints while no other command can
        // start.
        outcome = createDaysFromModels(m_store, m_key, [](int done, int total) {
            setStatus(tr("Création des journées de permanence : %1 / %2 personnes").arg(done).arg(total));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const Refusal &r) {
        // The status bar is reset to "Prêt" on every exit.
        setStatus(tr("Prêt"));
        showRefusal(this, r);
        return;
    } catch (const StoreError &e) {
        setStatus(tr("Prêt"));
        ErrorReporter::report(e, QStringLiteral("Bt_mettre_a_jour_jour_Click"), kModule);
        return;
    }
    setStatus(tr("Prêt"));
    if (outcome.created > 0)
        PermanenceEvents::instance().notifyDaysChanged();
    // For example, 12 days created for 3 persons gives "12 journées de permanence ont été créées
    // pour 3 personnes.", followed by a line for any days kept.
    QString text = outcome.created == 1 ? tr("1 journée de permanence a été créée") : tr("%1 journées de permanence ont été créées").arg(outcome.created);
    text += outcome.persons == 1 ? tr(" pour 1 personne.") : tr(" pour %1 personnes.").arg(outcome.persons);
    if (outcome.skipped > 0)
        text += QLatin1Char('\n')
            + (outcome.skipped == 1 ? tr("1 journée déjà présente a été conservée.")
                                    : tr("%1 journées déjà présentes ont été conservées.").arg(outcome.skipped));
    inform(this, tr("Création des journées de permanences"), text);
}

} // namespace calvenor::permanence
