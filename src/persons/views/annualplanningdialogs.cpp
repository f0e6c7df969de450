/*
 * Builds the two choosers of the annual planning: a searchable list of persons and a table of week
 * templates. The person chooser keeps each person's code in its list item's user data. filter()
 * hides the items that do not match and moves the current item to the first match that is not the
 * open person. accept() reads the code back only from a visible current item. choose() loads the
 * persons before opening anything, so a StoreError is reported and the dialog is never shown. The
 * template dialog records an Assign or Remove choice, plus the template code for Assign, before it
 * accepts.
 */
#include "persons/views/annualplanningdialogs.h"

#include "store/errors.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace calvenor::persons {

namespace {
// Form D splits an accented letter into its base letter and combining marks. Dropping the
// non-spacing marks and case-folding the rest makes "Lefèvre" and "LEFEVRE" compare equal, because
// filter() folds both the typed key and each item's text the same way.
QString folded(const QString &text)
{
    // Accents and case do not matter in the search ("lefevre" finds "Lefèvre").
    QString d = text.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toCaseFolded();
    return out;
}
} // namespace

// An empty label falls back to the name. The window's width follows the widest text measured in
// the list's font.
PersonChooserDialog::PersonChooserDialog(const QList<PersonChoice> &persons, qint64 current, QWidget *parent)
    : QDialog(parent), m_current(current)
{
    setObjectName(QStringLiteral("Dialogue_choix_personne"));
    setWindowTitle(tr("Choisir une personne"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Rechercher sur une partie du nom :"), this));
    m_search = new QLineEdit(this);
    layout->addWidget(m_search);
    m_list = new QListWidget(this);
    int widest = 0;
    for (const PersonChoice &p : persons) {
        const QString text = p.label.isEmpty() ? p.name : p.label;
        auto *item = new QListWidgetItem(text, m_list);
        // The code travels in the item's user data, and filter() and accept() read it back with
        // toLongLong().
        item->setData(Qt::UserRole, p.code);
        widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(text));
    }
    // Nothing is chosen in advance: the user picks the other person.
    m_list->setCurrentRow(-1);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    // OK starts disabled because setCurrentRow(-1) leaves no current item. Only the
    // currentItemChanged handler below enables it, and only for an existing, visible item.
    m_ok->setEnabled(false);
    buttons->addButton(tr("Annuler"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PersonChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click goes through the same accept() as OK, which reads the current item rather
    // than the clicked one.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &PersonChooserDialog::accept);
    connect(m_list, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { m_ok->setEnabled(item && !item->isHidden()); });
    connect(m_search, &QLineEdit::textChanged, this, &PersonChooserDialog::filter);
    // Example: a widest text of 400 pixels gives a width of 480 (400 + 80). Short names keep the
    // 360 minimum.
    resize(std::max(360, widest + 80), 420);
}

// With an empty key every item is shown and `first` stays null, so nothing is current and OK is
// disabled. With a key, the first visible match whose code differs from m_current becomes current.
// If the only matches are the open person, nothing is current and the user must click it
// explicitly.
void PersonChooserDialog::filter(const QString &text)
{
    const QString key = folded(text.trimmed());
    QListWidgetItem *first = nullptr;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const bool shown = key.isEmpty() || folded(item->text()).contains(key);
        item->setHidden(!shown);
        // The first match becomes the choice, unless it is the current person.
        if (shown && !first && !key.isEmpty() && item->data(Qt::UserRole).toLongLong() != m_current)
            first = item;
    }
    // A null `first` clears the selection, and through currentItemChanged it also disables OK.
    m_list->setCurrentItem(first);
}

void PersonChooserDialog::accept()
{
    QListWidgetItem *item = m_list->currentItem();
    // A missing or hidden current item gives 0, which choose() and the callers read as "nothing
    // chosen".
    m_chosen = item && !item->isHidden() ? item->data(Qt::UserRole).toLongLong() : 0;
    QDialog::accept();
}

// A failed read is reported under the dialog's object name and "Personnel", and 0 is returned. A
// rejected dialog also returns 0, so callers cannot tell the two apart.
qint64 PersonChooserDialog::choose(Store &store, QWidget *parent, qint64 current)
{
    QList<PersonChoice> persons;
    try {
        persons = choosablePersons(store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Dialogue_choix_personne"), QStringLiteral("Personnel"));
        return 0;
    }
    PersonChooserDialog dialog(persons, current, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : 0;
}

// Column 0 is hidden and holds the template code in its user data, while columns 1 and 2 show the
// trimmed name and description. The row whose code equals `current` is selected.
TemplateAssignDialog::TemplateAssignDialog(const QList<TemplateChoice> &templates, qint64 current, const QString &weekLabel,
                                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Affectation_semaine"));
    setWindowTitle(tr("Choisir un modèle de semaine"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(weekLabel, this));
    m_table = new QTableWidget(int(templates.size()), 3, this);
    m_table->setHorizontalHeaderLabels({tr("Code semaine"), tr("Nom semaine"), tr("Description")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnHidden(0, true);
    // Row 0 is the fallback when no template matches `current`. With no templates, nothing is
    // selected and Affecter stays disabled.
    int currentRow = templates.isEmpty() ? -1 : 0;
    for (int r = 0; r < templates.size(); ++r) {
        const TemplateChoice &t = templates.at(r);
        auto *code = new QTableWidgetItem(QString::number(t.code));
        code->setData(Qt::UserRole, t.code);
        m_table->setItem(r, 0, code);
        m_table->setItem(r, 1, new QTableWidgetItem(t.name.trimmed()));
        m_table->setItem(r, 2, new QTableWidgetItem(t.description.trimmed()));
        if (t.code == current)
            currentRow = r;
    }
    m_table->resizeColumnToContents(1);
    if (currentRow >= 0)
        m_table->selectRow(currentRow);
    layout->addWidget(m_table);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *assign = buttons->addButton(tr("Affecter"), QDialogButtonBox::AcceptRole);
    assign->setObjectName(QStringLiteral("Enregistrer"));
    assign->setDefault(true);
    assign->setEnabled(currentRow >= 0);
    QPushButton *remove = buttons->addButton(tr("Supprimer"), QDialogButtonBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("Supprimer"));
    // Supprimer only makes sense for a week that already has a template, so it is enabled only for
    // a positive `current`.
    remove->setEnabled(current > 0);
    QPushButton *close = buttons->addButton(tr("Fermer"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("Fermer"));
    layout->addWidget(buttons);

    // Reads the code from the hidden first column of the selected row. With no selection it
    // returns and the dialog stays open.
    auto chooseSelected = [this] {
        const QList<QTableWidgetItem *> selected = m_table->selectedItems();
        if (selected.isEmpty())
            return;
        m_template = m_table->item(selected.first()->row(), 0)->data(Qt::UserRole).toLongLong();
        m_choice = Choice::Assign;
        QDialog::accept();
    };
    connect(assign, &QPushButton::clicked, this, chooseSelected);
    connect(m_table, &QTableWidget::itemDoubleClicked, this, chooseSelected);
    // Remove leaves m_template at 0, so callers must tell the two outcomes apart by choice()
    // alone.
    connect(remove, &QPushButton::clicked, this, [this] {
        m_choice = Choice::Remove;
        QDialog::accept();
    });
    // Fermer rejects, and choice() stays None.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 360);
}

} // namespace calvenor::persons
