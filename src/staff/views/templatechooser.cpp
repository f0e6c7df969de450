/*
 * Shows a modal chooser of week templates: one combo box item per template, holding the template
 * code as item data. choose() reads the templates from the store, runs the dialog and returns the
 * chosen code. It returns 0 when reading fails, the user cancels or nothing is selected.
 */
#include "staff/views/templatechooser.h"

#include "widgets/viewsupport.h"
#include "store/errors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace calvenor::staff {

// An item's label is the trimmed name, with " - description" added only when the trimmed
// description is non-empty and differs from the name. For example, name "A " with description
// "Matin" gives "A - Matin", and "A" with "A" gives "A".
TemplateChooserDialog::TemplateChooserDialog(const QList<persons::TemplateChoice> &templates, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialogue_choix_modele"));
    setWindowTitle(tr("Choissisez un modèle de semaine"));
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("ComboBox1"));
    for (const persons::TemplateChoice &t : templates) {
        const QString description = t.description.trimmed();
        m_list->addItem(description.isEmpty() || description == t.name.trimmed() ? t.name.trimmed()
                                                                                    : t.name.trimmed() + QStringLiteral(" - ") + description,
                        t.code);
    }
    m_list->setMinimumWidth(280);
    fitComboToContents(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annuler"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    // With no templates, OK stays disabled, so only Annuler can close the dialog.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!templates.isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &TemplateChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TemplateChooserDialog::reject);
    auto *form = new QFormLayout(this);
    form->addRow(tr("Nom :"), m_list);
    form->addRow(buttons);
}

void TemplateChooserDialog::accept()
{
    // The code comes from the item data given to addItem. An index of -1 (empty list) yields 0.
    m_chosen = m_list->currentIndex() >= 0 ? m_list->currentData().toLongLong() : 0;
    QDialog::accept();
}

qint64 TemplateChooserDialog::choose(Store &store, QWidget *parent)
{
    QList<persons::TemplateChoice> templates;
    try {
        templates = persons::templateChoices(store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Dialogue_choix_modele"));
        return 0;
    }
    TemplateChooserDialog dialog(templates, parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    return dialog.chosen();
}

} // namespace calvenor::staff
