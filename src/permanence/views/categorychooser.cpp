/*
 * Builds the category chooser dialog and its static entry point. choose reads visibleCategories
 * and drops the key given as except. It then shows the dialog modally and returns what accept
 * stored in m_chosen. Each combo item carries its category's id as item data, and accept turns the
 * current item's data back into the chosen key.
 */
#include "permanence/views/categorychooser.h"

#include "widgets/viewsupport.h"
#include "store/errors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvenor::permanence {

CategoryChooserDialog::CategoryChooserDialog(const QList<Category> &categories, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialogue_choix_categorie"));
    setWindowTitle(tr("Choissisez une catégorie de personnel"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboBox1"));
    m_combo->setMinimumWidth(260);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const Category &c : categories)
        m_combo->addItem(c.nom.trimmed().isEmpty() ? c.nom : c.nom.trimmed(), c.id);
    fitComboToContents(m_combo);
    form->addRow(tr("Catégorie :"), m_combo);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annuler"));
    // With an empty list OK stays disabled, so the dialog can only be left without a choice and
    // choose returns 0.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!categories.isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &CategoryChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CategoryChooserDialog::accept()
{
    bool ok = false;
    const qint64 key = m_combo->currentData().toLongLong(&ok);
    // Any data that is not a positive integer counts as no choice, for example the invalid data of
    // an empty combo, and gives 0.
    m_chosen = ok && key > 0 ? key : 0;
    QDialog::accept();
}

qint64 CategoryChooserDialog::choose(Store &store, qint64 except, QWidget *parent)
{
    QList<Category> list;
    try {
        for (const Category &c : visibleCategories(store))
            if (c.id != except)
                list << c;
    } catch (const StoreError &e) {
        // A read failure is reported and treated like no choice, without opening the dialog.
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Dialogue_choix_categorie"));
        return 0;
    }
    CategoryChooserDialog dialog(list, parent);
    // Annuler, Escape or closing the window all return 0 without reading chosen().
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    return dialog.chosen();
}

} // namespace calvenor::permanence
