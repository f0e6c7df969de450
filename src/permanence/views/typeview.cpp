/*
 * Manages permanence types in one widget that switches between two modes: a list mode, with a grid
 * and command buttons, and a detail mode, with name and description edits. m_key holds the id of
 * the selected entry, read from the Qt::UserRole data of the name cell. selectRow and selectKey
 * keep m_key and the grid's current row in step, and fill rebuilds the grid from
 * listPermanenceTypes while trying to keep the same key selected. Modifier reads the selected
 * entry together with a RecordVersion, and Enregistrer hands that version back to
 * savePermanenceType, so a save made meanwhile elsewhere surfaces as RecordChanged. Ajouter sets
 * m_key to 0, which makes the next save create an entry.
 */
#include "permanence/views/typeview.h"

#include "permanence/categories.h"
#include "permanence/views/listprint.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/store.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace calvenor::permanence {

namespace {

// Module name given to ErrorReporter and to the print preview, alongside the name of the action
// that failed.
const QString kModule = QStringLiteral("Gestion_type_permanence");

// Gives the button an object name besides its caption, so each button can be addressed by a fixed
// name whatever its translated text.
QPushButton *makeButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

PermanenceTypeView::PermanenceTypeView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("Gestion_type_permanence"));
    setWindowTitle(tr("Gestion des types de permanence"));

    // m_list holds the grid and its command buttons; showDetail hides it or m_detail so that only
    // one of the two shows.
    m_list = new QWidget(this);
    // Starts with no rows; fill adds them. Column 0 shows the name and also carries the entry's id
    // as Qt::UserRole data.
    m_grid = new QTableWidget(0, 2, m_list);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setHorizontalHeaderLabels({tr("Nom"), tr("Description")});
    m_grid->setColumnWidth(0, 180);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicks and current-cell changes both go to selectRow, so m_key follows keyboard navigation
    // as well as the mouse; selectRow ignores out-of-range rows such as -1.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { selectRow(row); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int) { selectRow(row); });
    // A double-click selects the row first, so Modifier opens the row that was clicked.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        selectRow(row);
        Modifier();
    });
    auto *buttons = new QVBoxLayout;
    // Each command pairs the ASCII name, used both as the object name and as the text looked up by
    // tr, with the slot the button triggers.
    const QList<std::pair<QString, void (PermanenceTypeView::*)()>> commands = {
        {QStringLiteral("Ajouter"), &PermanenceTypeView::Ajouter},
        {QStringLiteral("Modifier"), &PermanenceTypeView::Modifier},
        {QStringLiteral("Supprimer"), &PermanenceTypeView::Supprimer},
        {QStringLiteral("Imprimer"), &PermanenceTypeView::Imprimer},
    };
    for (const auto &[name, slot] : commands) {
        auto *b = makeButton(tr(name.toUtf8().constData()), name, m_list);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto *close = makeButton(tr("Fermer"), QStringLiteral("Fermer"), m_list);
    // Fermer and an unused Escape in list mode both end in closeView(this).
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    buttons->addWidget(close);
    auto *listLayout = new QHBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_grid, 1);
    listLayout->addLayout(buttons);

    m_detail = new QGroupBox(tr("Détail du type de permanence"), this);
    m_detail->setObjectName(QStringLiteral("Detail"));
    m_name = new QLineEdit(m_detail);
    m_name->setObjectName(QStringLiteral("Nom_TYPE"));
    // The two edits cap input at 255 and 254 characters.
    m_name->setMaxLength(255);
    m_description = new QLineEdit(m_detail);
    m_description->setObjectName(QStringLiteral("Description_TYPE"));
    m_description->setMaxLength(254);
    auto *form = new QFormLayout;
    form->addRow(tr("Nom:"), m_name);
    form->addRow(tr("Description:"), m_description);
    auto *save = makeButton(tr("Enregistrer"), QStringLiteral("Enregistrer"), m_detail);
    auto *back = makeButton(tr("Revenir à la liste"), QStringLiteral("Revenir"), m_detail);
    connect(save, &QPushButton::clicked, this, &PermanenceTypeView::Enregistrer);
    connect(back, &QPushButton::clicked, this, &PermanenceTypeView::Revenir);
    auto *detailButtons = new QHBoxLayout;
    detailButtons->addStretch(1);
    detailButtons->addWidget(save);
    detailButtons->addWidget(back);
    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->addLayout(form);
    detailLayout->addStretch(1);
    detailLayout->addLayout(detailButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_detail, 1);
    resize(760, 400);

    // Starts in list mode, with the first row selected when the list is not empty.
    fill();
    showDetail(false);
}

void PermanenceTypeView::keyPressEvent(QKeyEvent *event)
{
    // Escape that no control used: back to the list from the detail, else "Fermer".
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (detailShown())
            Revenir();
        else
            closeView(this);
        // Returning here keeps the handled Escape from reaching the base class.
        return;
    }
    // Every other key, and Escape with a modifier, keeps the default QWidget handling.
    QWidget::keyPressEvent(event);
}

bool PermanenceTypeView::detailShown() const
{
    // Tests isHidden rather than isVisible, so the answer follows showDetail even before the
    // window itself is shown.
    return !m_detail->isHidden();
}

void PermanenceTypeView::showDetail(bool detail)
{
    // Exactly one pane is visible; entering detail mode puts the cursor in the name field.
    m_list->setVisible(!detail);
    m_detail->setVisible(detail);
    if (detail)
        m_name->setFocus();
}

void PermanenceTypeView::fill()
{
    // The key is saved before the grid is emptied and reset to 0 after the loop, so only selectKey
    // decides the selection. If the saved key is gone (for example id 12 was deleted), m_key stays
    // 0 and row 0 is chosen. With an empty grid, m_key stays 0, which disables Modifier and
    // Supprimer.
    const qint64 keep = m_key;
    m_grid->setRowCount(0);
    try {
        for (const PermanenceType &t : listPermanenceTypes(m_store)) {
            const int row = m_grid->rowCount();
            m_grid->insertRow(row);
            auto *name = new QTableWidgetItem(t.nom);
            name->setData(Qt::UserRole, t.id);
            m_grid->setItem(row, 0, name);
            m_grid->setItem(row, 1, new QTableWidgetItem(t.commentaire));
        }
    } catch (const StoreError &e) {
        // On a store error the grid keeps the rows already added, and the report names the action.
        ErrorReporter::report(e, QStringLiteral("Remplir_grille"), kModule);
    }
    m_key = 0;
    selectKey(keep);
    if (m_key == 0 && m_grid->rowCount() > 0)
        selectRow(0);
}

void PermanenceTypeView::selectRow(int row)
{
    // Ignores rows outside the grid, including the -1 sent when there is no current cell.
    if (row < 0 || row >= m_grid->rowCount())
        return;
    m_key = m_grid->item(row, 0)->data(Qt::UserRole).toLongLong();
    // Moves the current cell only when it differs; this stops currentCellChanged from calling back
    // into selectRow without end.
    if (m_grid->currentRow() != row)
        m_grid->setCurrentCell(row, 0);
}

void PermanenceTypeView::selectKey(qint64 key)
{
    // Linear search over column 0's ids; when no row carries the key, the selection and m_key are
    // left as they were.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        if (m_grid->item(row, 0)->data(Qt::UserRole).toLongLong() == key) {
            selectRow(row);
            return;
        }
}

void PermanenceTypeView::Ajouter()
{
    // Key 0 marks a new entry for Enregistrer.
    m_key = 0;
    m_name->clear();
    m_description->clear();
    showDetail(true);
}

void PermanenceTypeView::Modifier()
{
    // Does nothing when no entry is selected.
    if (m_key <= 0)
        return;
    try {
        std::optional<PermanenceType> t;
        // m_version receives what readVersioned returns for typeRecordRows(m_key) around the read,
        // and Enregistrer later passes it back.
        m_version = readVersioned(m_store, typeRecordRows(m_key), [&] { t = readPermanenceType(m_store, m_key); });
        // The entry no longer exists, so the list is refreshed instead of opening the detail.
        if (!t) {
            fill();
            return;
        }
        m_name->setText(t->nom);
        m_description->setText(t->commentaire);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Modifier_Click"), kModule);
        return;
    }
    showDetail(true);
}

void PermanenceTypeView::Enregistrer()
{
    try {
        // For a new entry the returned key is its new id, so the fill below reselects the row just
        // saved.
        m_key = savePermanenceType(m_store, {m_key, m_name->text(), m_description->text()}, &m_version);
    } catch (const Refusal &r) {
        // The detail stays open with the user's text after a refusal.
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
    // Back to the list, refilled so the saved entry shows and stays selected through m_key.
    showDetail(false);
    fill();
}

void PermanenceTypeView::Revenir()
{
    // Leaves the detail without saving and refills, so changes made meanwhile show in the list.
    showDetail(false);
    fill();
}

void PermanenceTypeView::Supprimer()
{
    if (m_key <= 0)
        return;
    if (!askYesNo(this, tr("Suppression d'un secteur"), tr("Etes vous certain de vouloir supprimer ce type de permanence ?")))
        return;
    try {
        // The wait cursor lasts only for the scope of the deletion.
        WaitCursor wait;
        deletePermanenceType(m_store, m_key);
    } catch (const Refusal &r) {
        showRefusal(this, r, QMessageBox::Critical);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), kModule);
        return;
    }
    // The deleted key is dropped, so fill selects the first row.
    m_key = 0;
    fill();
}

void PermanenceTypeView::Imprimer()
{
    // Prints the rows as the grid currently shows them, without reading the store again; the
    // column widths are fractions that add up to 1.
    ListPrintJob job;
    job.title = tr("Liste des types de permanence");
    job.headers = {tr("Nom"), tr("Description")};
    job.widths = {0.3, 0.7};
    for (int row = 0; row < m_grid->rowCount(); ++row)
        job.rows << QStringList{m_grid->item(row, 0)->text(), m_grid->item(row, 1)->text()};
    job.footer = shared().Pied_de_page;
    job.footerFamily = QStringLiteral("Courier New");
    showListPrintPreview(job, this, QStringLiteral("Imprimer_Click"), kModule);
}

} // namespace calvenor::permanence
