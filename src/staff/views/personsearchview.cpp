/*
 * Builds the staff search window: a box for the start of a name, a read-only table of eight
 * columns listing persons, and buttons to show, add or close. The constructor reads the
 * inactive-person setting and the user's writable categories, then fills the table through
 * requery, which asks listPersons for the rows whose name begins with the typed text. Each row
 * keeps the person's code as UserRole data on its first cell, and selectedCode reads it back from
 * there. Afficher and Ajouter_personne hand over to the staff view and close this list.
 */
#include "staff/views/personsearchview.h"

#include "shell/sharedvalues.h"
#include "widgets/viewsupport.h"
#include "staff/personnel.h"
#include "staff/views/personnelview.h"
#include "store/errors.h"
#include "store/store.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace calvenor::staff {

namespace {
// Serves both as the object name of the window and as the module name given to every error report
// of this file.
const QString kModule = QStringLiteral("Recherche_personne");

// Every table cell comes through here and is made non-editable, so the model cannot be changed
// from the grid.
QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// An invalid date gives an empty cell, so a person without an end date shows a blank "Fin".
QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}
} // namespace

PersonSearchView::PersonSearchView(Store &store, QMdiArea *area, QWidget *parent)
    : QWidget(parent), m_store(store), m_area(area)
{
    setObjectName(kModule);
    setWindowTitle(tr("Recherche d'une personne"));

    auto *frame = new QGroupBox(tr("Rechercher sur une partie du nom"), this);
    m_text = new QLineEdit(frame);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setMaxLength(50);
    auto *search = new QPushButton(tr("Recherche"), frame);
    search->setObjectName(QStringLiteral("Recherche"));
    // Return in the window triggers "Recherche"; the other buttons turn autoDefault off so they
    // never take the default.
    search->setDefault(true);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(m_text, 1);
    frameLayout->addWidget(search);

    m_model = new QStandardItemModel(0, 8, this);
    m_model->setHorizontalHeaderLabels({tr("Code personnel"), tr("Civilité"), tr("Nom"), tr("Prénom"), tr("Debut"),
                                        tr("Fin"), tr("Employeur"), tr("Libellé emploi")});
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("DataGrid1"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // A double click does the same as "Afficher" on the row under the current index.
    connect(m_table, &QTableView::doubleClicked, this, [this] { Afficher(); });

    m_show = new QPushButton(tr("Afficher"), this);
    m_show->setObjectName(QStringLiteral("Afficher"));
    m_show->setAutoDefault(false);
    m_add = new QPushButton(tr("Ajouter une personne"), this);
    m_add->setObjectName(QStringLiteral("Ajouter_personne"));
    m_add->setAutoDefault(false);
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    close->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, &PersonSearchView::Recherche);
    connect(m_text, &QLineEdit::returnPressed, this, &PersonSearchView::Recherche);
    connect(m_show, &QPushButton::clicked, this, &PersonSearchView::Afficher);
    connect(m_add, &QPushButton::clicked, this, &PersonSearchView::Ajouter_personne);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    setCancelButton(this, close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_show);
    buttons->addWidget(m_add);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    // If reading fails, the error is reported, m_showInactive keeps its default of true, "Ajouter
    // une personne" stays enabled, and the list is still read below.
    try {
        m_showInactive = StaffSettings::load(store).affichePersonneInactive;
        // A user who may change no category cannot create anybody.
        m_add->setEnabled(!writableCategories(store).isEmpty());
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
    requery();
    m_text->setFocus();
}

int PersonSearchView::rowCount() const
{
    return m_model->rowCount();
}

qint64 PersonSearchView::selectedCode() const
{
    const QModelIndex current = m_table->currentIndex();
    // With no current row the result is 0, which Afficher treats as nothing to open.
    if (!current.isValid())
        return 0;
    return m_model->item(current.row(), 0)->data(Qt::UserRole).toLongLong();
}

void PersonSearchView::requery()
{
    PersonListOptions options;
    options.startOfName = m_text->text();
    options.showInactive = m_showInactive;
    QList<PersonListRow> rows;
    try {
        rows = listPersons(m_store, options);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Recherche_Click"), kModule);
        return;
    }
    // The old rows are removed only after a successful read, so a failed query leaves the previous
    // list on screen.
    m_model->removeRows(0, m_model->rowCount());
    for (const PersonListRow &r : rows) {
        auto *code = cell(QString::number(r.code));
        code->setData(r.code, Qt::UserRole);
        code->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow({code, cell(r.civilite), cell(r.nom), cell(r.prenom), cell(dateText(r.debut)),
                            cell(dateText(r.fin)), cell(r.employeur), cell(r.libelleEmploi)});
    }
    m_table->resizeColumnsToContents();
    // Selecting the first row gives selectedCode a value at once; "Afficher" is disabled while the
    // list is empty.
    if (m_model->rowCount() > 0)
        m_table->selectRow(0);
    m_show->setEnabled(m_model->rowCount() > 0);
}

void PersonSearchView::Recherche()
{
    requery();
    // Example: typing "Dup" with a single match opens that person at once; with an empty text, a
    // list of one person is only shown.
    if (!m_text->text().trimmed().isEmpty() && m_model->rowCount() == 1)
        Afficher();
}

void PersonSearchView::Afficher()
{
    const qint64 code = selectedCode();
    if (code == 0)
        return;
    // Copies are taken so that the call after closeView uses no member of this view.
    QMdiArea *area = m_area;
    Store &store = m_store;
    closeView(this);
    openPersonnel(area, store, code);
}

void PersonSearchView::Ajouter_personne()
{
    // The list stays open when the wizard is given up.
    if (startPersonCreation(m_area, m_store, this))
        closeView(this);
}

} // namespace calvenor::staff
