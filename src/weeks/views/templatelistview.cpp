/*
 * Shows the week templates in a read-only, single-selection table and sends its buttons on to the
 * template view. requery rebuilds the table from listTemplates and keeps the selected template by
 * its code, which each row stores in the UserRole of its first column. Ajouter and Afficher pass a
 * code (0 for a new template) to openWeekTemplate. Duplique_semaine writes a copy and announces it
 * through WeekTemplateEvents, whose templatesChanged signal also reaches this list and makes it
 * requery. openWeekTemplates keeps a single list per MDI area.
 */
#include "weeks/views/templatelistview.h"

#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/store.h"
#include "weeks/rights.h"
#include "weeks/templates.h"
#include "widgets/mdiactivation.h"
#include "weeks/views/templateview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace calvenor::weeks {

namespace {
const QString kModule = QStringLiteral("modele_semaine");
} // namespace

WeekTemplateEvents &WeekTemplateEvents::instance()
{
    // A function-local static: one shared signal hub, created on first use, so every view that
    // emits or connects uses the same object.
    static WeekTemplateEvents events;
    return events;
}

void openWeekTemplates(QMdiArea *area, Store &store)
{
    if (area) {
        // One list per area: an open one is made active and restored from minimised or maximised
        // instead of a second one being opened.
        for (QMdiSubWindow *w : area->subWindowList()) {
            if (qobject_cast<TemplateListView *>(w->widget())) {
                area->setActiveSubWindow(w);
                w->showNormal();
                return;
            }
        }
    }
    auto *view = new TemplateListView(store, area);
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(view);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(640, 420);
        // The list is queried again each time its sub-window becomes active, so changes made
        // elsewhere show up.
        watchActivation(area, sub, view, [view] { view->requery(); });
        sub->show();
        keepInsideArea(sub);
    } else {
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->resize(640, 420);
        view->show();
    }
}

TemplateListView::TemplateListView(Store &store, QMdiArea *area, QWidget *parent)
    : QWidget(parent), m_store(store), m_area(area)
{
    setObjectName(kModule);
    setWindowTitle(tr("Gestion des modèles de semaine"));

    auto *caption = new QLabel(tr("Double cliquez sur le nom d'une semaine pour faire apparaitre le détail"), this);
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({tr("Code semaine"), tr("Nom semaine"), tr("Description")});
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("DataGrid1"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setAlternatingRowColors(true);
    // Row height follows the font, with 8 pixels of padding.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    connect(m_table, &QTableView::doubleClicked, this, [this] { Afficher(); });

    auto *add = new QPushButton(tr("Ajouter"), this);
    add->setObjectName(QStringLiteral("Ajouter"));
    auto *show = new QPushButton(tr("Afficher"), this);
    show->setObjectName(QStringLiteral("Appliquer"));
    show->setDefault(true);
    show->setAutoDefault(true);
    auto *duplicate = new QPushButton(tr("Dupliquer la semaine"), this);
    duplicate->setObjectName(QStringLiteral("Duplique_semaine"));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    connect(add, &QPushButton::clicked, this, &TemplateListView::Ajouter);
    connect(show, &QPushButton::clicked, this, &TemplateListView::Afficher);
    connect(duplicate, &QPushButton::clicked, this, &TemplateListView::Duplique_semaine);
    connect(close, &QPushButton::clicked, this, [this] {
        // Inside an MDI area the frame is closed, so its WA_DeleteOnClose deletes the view too; a
        // standalone view closes itself.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            this->close();
    });
    setCancelButton(this, close);
    // Showing a template never depends on rights; only adding and duplicating need write access.
    const bool write = canWrite();
    add->setEnabled(write);
    duplicate->setEnabled(write);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(show);
    buttons->addWidget(duplicate);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    // Every templatesChanged, including the one this view emits after a duplication, makes the
    // list query again.
    connect(&WeekTemplateEvents::instance(), &WeekTemplateEvents::templatesChanged, this, &TemplateListView::requery);
    requery();
}

qint64 TemplateListView::selectedCode() const
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return 0;
    // The key comes from UserRole on column 0, not from the displayed text.
    return m_model->item(current.row(), 0)->data(Qt::UserRole).toLongLong();
}

bool TemplateListView::selectCode(qint64 code)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->item(r, 0)->data(Qt::UserRole).toLongLong() == code) {
            m_table->selectRow(r);
            // The current index goes to the name column; selectedCode only uses the row, so either
            // column works.
            m_table->setCurrentIndex(m_model->index(r, 1));
            return true;
        }
    }
    return false;
}

void TemplateListView::requery()
{
    // Read before the rows are removed, because removing them loses the current index.
    const qint64 selected = selectedCode();
    QList<WeekTemplate> templates;
    try {
        templates = listTemplates(m_store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Activate"), kModule);
        return;
    }
    m_model->removeRows(0, m_model->rowCount());
    for (const WeekTemplate &t : templates) {
        auto *code = new QStandardItem(QString::number(t.code));
        code->setData(t.code, Qt::UserRole);
        code->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow({code, new QStandardItem(t.name), new QStandardItem(t.description)});
    }
    m_table->resizeColumnToContents(0);
    // The name column is at least 180 pixels wide and is never made narrower than it already is.
    m_table->setColumnWidth(1, qMax(m_table->columnWidth(1), 180));
    // When the template selected before is no longer listed, the first row is selected instead; an
    // empty list leaves nothing selected.
    if (!selectCode(selected) && m_model->rowCount() > 0)
        m_table->selectRow(0);
}

void TemplateListView::Ajouter()
{
    TemplateView::Code_semaine_en_cours = 0;
    openWeekTemplate(m_area, m_store, 0);
}

void TemplateListView::Afficher()
{
    const qint64 code = selectedCode();
    // 0 means no row is current, so there is nothing to open.
    if (code == 0)
        return;
    TemplateView::Code_semaine_en_cours = code;
    openWeekTemplate(m_area, m_store, code);
}

void TemplateListView::Duplique_semaine()
{
    const qint64 source = selectedCode();
    if (source == 0)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Duplication du modèle de semaine"),
                                               tr("Tapez le nom du nouveau modèle de semaine"), QLineEdit::Normal,
                                               QString(), &ok);
    // Cancelling or an empty name stops here; a name made only of spaces is accepted.
    if (!ok || name.isEmpty())
        return;
    qint64 code = 0;
    try {
        code = duplicateTemplate(m_store, source, name);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Duplique_semaine_Click"), kModule);
        return;
    }
    // The query runs first so that the new row exists before it is selected by the code
    // duplicateTemplate returned. The signal that follows makes this list query again, and that
    // query keeps the new row selected.
    requery();
    selectCode(code);
    Q_EMIT WeekTemplateEvents::instance().templatesChanged();
    inform(this, tr("Duplication de semaine"),
                             tr("La duplication de la semaine a été réalisé avec succès."));
}

} // namespace calvenor::weeks
