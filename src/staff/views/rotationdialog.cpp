/*
 * Shows a table of week-template positions and a start and end date, then hands the chosen
 * template codes and dates to the opener's Assign function or asks before calling its RemoveAll
 * function. The dialog itself changes no data. It records in m_changed whether either function
 * reported success, so the opener can refresh after exec returns. Each position row holds a combo
 * box whose item data is a template code. Data 0 stands for an empty position, and positions()
 * reads these codes in position order.
 */
#include "staff/views/rotationdialog.h"

#include "shell/refusal.h"
#include "widgets/viewsupport.h"
#include "staff/rotation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace calvenor::staff {

RotationDialog::RotationDialog(const QList<persons::TemplateChoice> &templates, const QDate &first, const QDate &last, Assign assign,
                               RemoveAll removeAll, QWidget *parent)
    : QDialog(parent), m_assign(std::move(assign)), m_removeAll(std::move(removeAll))
{
    setObjectName(QStringLiteral("Rotation_semaine"));
    setWindowTitle(tr("Rotation de semaine"));
    auto *instruction = new QLabel(tr("Choissisez l'ordre de rotation des semaines puis une date de début et de fin. Cliquez sur le "
                                      "bouton affecter pour créer la rotation dans l'horaire annuel de la personne."),
                                   this);
    instruction->setWordWrap(true);

    // One row per rotation position. The first column holds the 1-based position number and the
    // second holds the combo box read by positionBox.
    m_table = new QTableWidget(kRotationPositions, 2, this);
    m_table->setObjectName(QStringLiteral("Tableau_rotation"));
    m_table->setHorizontalHeaderLabels({tr("Pos."), tr("Modèle de semaine")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < kRotationPositions; ++r) {
        auto *pos = new QTableWidgetItem(QString::number(r + 1));
        pos->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(r, 0, pos);
        auto *box = new QComboBox(m_table);
        box->setObjectName(QStringLiteral("Position%1").arg(r + 1));
        // The first item is the empty position. Its data 0 is what positions() reports for an
        // unused row, and what setPosition falls back to.
        box->addItem(QString(), qint64(0));
        for (const persons::TemplateChoice &t : templates) {
            const QString description = t.description.trimmed();
            // The caption is the trimmed name alone when the description is empty or equals the
            // name; otherwise it is "name - description". For example, name "A" with description
            // "A " shows "A".
            box->addItem(description.isEmpty() || description == t.name.trimmed() ? t.name.trimmed()
                                                                                    : t.name.trimmed() + QStringLiteral(" - ") + description,
                         t.code);
        }
        m_table->setCellWidget(r, 1, box);
    }
    m_table->setColumnWidth(0, 48);
    m_table->resizeRowsToContents();
    // The minimum height is the header plus both frame edges plus every row after
    // resizeRowsToContents, so all positions show without a scroll bar.
    int height = m_table->horizontalHeader()->height() + 2 * m_table->frameWidth();
    for (int r = 0; r < kRotationPositions; ++r)
        height += m_table->rowHeight(r);
    m_table->setMinimumHeight(height);
    m_table->setMinimumWidth(420);

    auto *period = new QGroupBox(tr("Période de rotation"), this);
    m_start = new QDateEdit(first, period);
    m_start->setObjectName(QStringLiteral("Dt_Debut"));
    m_end = new QDateEdit(last, period);
    m_end->setObjectName(QStringLiteral("Dt_fin"));
    for (QDateEdit *d : {m_start, m_end}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    auto *periodLayout = new QHBoxLayout(period);
    periodLayout->addWidget(new QLabel(tr("Début:"), period));
    periodLayout->addWidget(m_start);
    periodLayout->addSpacing(16);
    periodLayout->addWidget(new QLabel(tr("Fin:"), period));
    periodLayout->addWidget(m_end);
    periodLayout->addStretch(1);

    auto *affecter = new QPushButton(tr("Affecter"), this);
    affecter->setObjectName(QStringLiteral("Affecter"));
    affecter->setDefault(true);
    auto *suppression = new QPushButton(tr("Suppression des modèles de semaines affectés"), this);
    suppression->setObjectName(QStringLiteral("Suppression"));
    auto *fermer = new QPushButton(tr("Fermer"), this);
    fermer->setObjectName(QStringLiteral("Fermer"));
    connect(affecter, &QPushButton::clicked, this, &RotationDialog::Affecter);
    connect(suppression, &QPushButton::clicked, this, &RotationDialog::Suppression);
    connect(fermer, &QPushButton::clicked, this, &RotationDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(suppression);
    buttons->addStretch(1);
    buttons->addWidget(affecter);
    buttons->addWidget(fermer);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(instruction);
    layout->addWidget(m_table, 1);
    layout->addWidget(period);
    layout->addLayout(buttons);
}

QComboBox *RotationDialog::positionBox(int position) const
{
    // Positions are 1-based, so position 1 is row 0. A position outside the table gives a null
    // box, which setPosition checks but positions() does not need to, since it only asks for rows
    // the constructor filled.
    return qobject_cast<QComboBox *>(m_table->cellWidget(position - 1, 1));
}

QList<qint64> RotationDialog::positions() const
{
    QList<qint64> list;
    for (int p = 1; p <= kRotationPositions; ++p)
        list << positionBox(p)->currentData().toLongLong();
    return list;
}

void RotationDialog::setPosition(int position, qint64 templateCode)
{
    if (QComboBox *box = positionBox(position))
        box->setCurrentIndex(qMax(0, box->findData(templateCode)));
}

void RotationDialog::Affecter()
{
    // The checks run in order: at least one chosen template (code above 0), then an end date not
    // before the start (equal dates pass), then the opener's function.
    const QList<qint64> chosen = positions();
    // With no template chosen, a rotation has nothing to give.
    if (std::none_of(chosen.begin(), chosen.end(), [](qint64 c) { return c > 0; })) {
        showRefusal(this, Refusal(tr("Rotation de semaine"), tr("Choisissez au moins un modèle de semaine dans le tableau de rotation.")));
        return;
    }
    if (m_end->date() < m_start->date()) {
        showRefusal(this, Refusal(tr("Rotation de semaine"), tr("La fin de la période de rotation est antérieure à son début.")));
        return;
    }
    // A missing function counts as a failure. On failure the dialog stays open with the user's
    // choices, because the function has already shown why.
    if (!m_assign || !m_assign(chosen, m_start->date(), m_end->date()))
        return;
    m_changed = true;
    inform(this, tr("Rotation de semaine"), tr("Affectation des modèles de semaine réalisée avec succès"));
    // Only a successful assignment closes the dialog, with Accepted.
    accept();
}

void RotationDialog::Suppression()
{
    if (!askYesNo(this, tr("Suppression"), tr("Etes vous sur de vouloir supprimer tous les modèles de semaines affectés pour cette personne")))
        return;
    // After a successful removal the dialog stays open so a new rotation can be assigned.
    // m_changed still tells the opener to refresh.
    if (!m_removeAll || !m_removeAll())
        return;
    m_changed = true;
    inform(this, tr("Suppresion"), tr("Tous les modèles ont été supprimés."));
}

} // namespace calvenor::staff
