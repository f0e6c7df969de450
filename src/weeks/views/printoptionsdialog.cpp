/*
 * Builds the modal print-options dialog: one list for the kind of printout, one for the zoom
 * percentage, and OK and Annuler. The buttons only set m_send before closing. The caller checks
 * Envoyer_impression, then reads detailed or printType and zoom, which read the two lists as they
 * are at the time of the call.
 */
#include "weeks/views/printoptionsdialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvenor::weeks {

QString PrintOptionsDialog::detailedText()
{
    // The program has always spelt it so.
    return tr("Impresion détaillée");
}

QString PrintOptionsDialog::gridOnlyText()
{
    return tr("Impression du planning seul");
}

PrintOptionsDialog::PrintOptionsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Option_impression_planning_hebdo"));
    setWindowTitle(tr("Options d'impression"));
    setModal(true);

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("Combo_type_impression"));
    // The order matters: detailed() treats index 0 as the detailed printout, so the detailed text
    // must stay first and is the default.
    m_type->addItems({detailedText(), gridOnlyText()});
    auto *typeBox = new QGroupBox(tr("Type d'impression"), this);
    (new QVBoxLayout(typeBox))->addWidget(m_type);

    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("Combo_zoom"));
    // zoom() converts the chosen text with toInt, so every entry must be a plain integer; the
    // first, 100, is preselected.
    m_zoom->addItems({QStringLiteral("100"), QStringLiteral("110"), QStringLiteral("120"), QStringLiteral("130"),
                      QStringLiteral("150"), QStringLiteral("200")});
    auto *zoomBox = new QGroupBox(tr("Niveau de zoom"), this);
    (new QVBoxLayout(zoomBox))->addWidget(m_zoom);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Annuler"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, [this] {
        m_send = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_send = false;
        reject();
    });

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto *boxes = new QVBoxLayout;
    boxes->addWidget(typeBox);
    boxes->addWidget(zoomBox);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(boxes, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString PrintOptionsDialog::printType() const
{
    return m_type->currentText();
}

bool PrintOptionsDialog::detailed() const
{
    // Compares the index, not the text, so a translated caption does not change the answer.
    return m_type->currentIndex() == 0;
}

int PrintOptionsDialog::zoom() const
{
    // toInt gives 0 for text that is not a number; with the fixed entries above it yields one of
    // the listed percentages.
    return m_zoom->currentText().toInt();
}

} // namespace calvenor::weeks
