/*
 * Builds and runs the modal activity editor: quarter-stepping time edits, an editable factor, a
 * work-time box, an optional overtime choice, two sector lists and a comment. The constructor
 * builds the widgets and fills them from the activity. Only after that does it connect the
 * duration updates. save() checks times and factor, copies the original activity into m_result
 * with the edited fields and sets m_outcome to Saved. Delete sets DeleteRequested; both accept the
 * dialog, while Fermer rejects it. An event filter on the comment makes Enter save and Ctrl+Enter
 * insert a line break.
 */
#include "weeks/views/activitydialog.h"

#include "widgets/viewsupport.h"

#include "shell/sharedvalues.h"
#include "widgets/colours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace calvenor::weeks {

QuarterTimeEdit::QuarterTimeEdit(QWidget *parent)
    : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm"));
    // Wrapping lets every section step past its end.
    setWrapping(true);
    setKeyboardTracking(true);
}

void QuarterTimeEdit::stepBy(int steps)
{
    // Only the minutes section snaps to quarters; hours and other sections step as usual.
    if (currentSection() != QDateTimeEdit::MinuteSection) {
        QTimeEdit::stepBy(steps);
        return;
    }
    // Minutes move to the next (or previous) quarter hour, around the clock.
    const QTime t = time();
    int minutes = t.hour() * 60 + t.minute();
    // Upward steps start from the quarter at or below the time, downward steps from the quarter at
    // or above it. Example: 08:07 up by 1 gives (487 / 15 + 1) * 15 = 495, 08:15; down by 1 gives
    // ((487 + 14) / 15 - 1) * 15 = 480, 08:00.
    if (steps > 0)
        minutes = (minutes / 15 + steps) * 15;
    else
        minutes = ((minutes + 14) / 15 + steps) * 15;
    // Brings any result back into 0..1439 minutes: 00:00 stepped down gives -15, which becomes
    // 1425, 23:45.
    minutes = ((minutes % 1440) + 1440) % 1440;
    setTime(QTime(minutes / 60, minutes % 60));
}

// ---------------------------------------------------------------------------

namespace {
constexpr int kKeyColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kDescriptionColumn = 2;

int pointsToPixels(const QWidget *w, int points)
{
    // 72 points to the inch: 100 points at 96 dpi give 133 pixels.
    return points * w->logicalDpiX() / 72;
}

QPixmap swatch(const QColor &c, int size)
{
    // A square of the colour with a one-pixel grey border, used as the sector icon.
    QPixmap p(size, size);
    p.fill(c);
    QPainter painter(&p);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.drawRect(0, 0, size - 1, size - 1);
    return p;
}
} // namespace

QString ActivityDialog::endBeforeStartMessage()
{
    return tr("L'heure de fin ne peut pas être inférieure à l'heure de début !");
}

QString ActivityDialog::badFactorMessage()
{
    return tr("La majoration doit être un nombre (par exemple 1 ; 1,1 ; 1,2 ; 1,5).");
}

Activity ActivityDialog::newActivity(qint64 owner, int weekday, const QTime &start, const QTime &end,
                                     qint64 noActivitySector, qint64 noGeographicSector)
{
    Activity a;
    a.owner = owner;
    a.weekday = weekday;
    a.start = start;
    // An invalid end gives an activity of zero length at the start time.
    a.end = end.isValid() ? end : start;
    // New activities default to a factor of 1, count as work time and take the caller's "no
    // sector" keys.
    a.factor = 1.0f;
    a.workTime = true;
    a.activitySector = noActivitySector;
    a.geographicSector = noGeographicSector;
    a.comment = QString();
    return a;
}

ActivityDialog::ActivityDialog(const Activity &activity, const QList<Sector> &activitySectors,
                               const QList<Sector> &geographicSectors, const ActivityDialogOptions &options,
                               QWidget *parent)
    : QDialog(parent), m_options(options), m_activity(activity), m_result(activity)
{
    setObjectName(options.module);
    setWindowTitle(tr("Détail de l'activité"));
    setModal(true);
    // This must come before sectorList() is called, which reads these minimum widths in points.
    if (options.fixedWeekly) {
        m_columnName = 100;
        m_columnDescription = 200;
    }

    // Times and duration.
    m_start = new QuarterTimeEdit(this);
    m_start->setObjectName(QStringLiteral("Heure_debut"));
    m_end = new QuarterTimeEdit(this);
    m_end->setObjectName(QStringLiteral("Heure_fin"));
    m_duration = new QLabel(this);
    m_duration->setObjectName(QStringLiteral("Duree"));
    // Wide enough for "000:00" plus a small margin.
    m_duration->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000:00")) + 6);

    m_factor = new QComboBox(this);
    m_factor->setObjectName(QStringLiteral("Majoration"));
    m_factor->setEditable(true);
    m_factor->setInsertPolicy(QComboBox::NoInsert);
    m_factor->addItems({QStringLiteral("1"), QStringLiteral("1,1"), QStringLiteral("1,2"), QStringLiteral("1,5")});
    // A full stop typed in the factor becomes the workstation's separator.
    connect(m_factor->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString separator = shared().Separateur_decimal;
        // Nothing to do when the separator is a full stop or none was typed.
        if (separator == QStringLiteral(".") || !text.contains(QLatin1Char('.')))
            return;
        // setText() moves the cursor, so its position is saved and put back.
        const int cursor = m_factor->lineEdit()->cursorPosition();
        QString replaced = text;
        replaced.replace(QLatin1Char('.'), separator);
        m_factor->lineEdit()->setText(replaced);
        m_factor->lineEdit()->setCursorPosition(cursor);
    });

    m_workTime = new QCheckBox(this);
    m_workTime->setObjectName(QStringLiteral("Temps_travail"));

    // The dialog of the actual hours spells its labels with a blank before the colon.
    const bool actual = options.overtime;
    auto *times = new QGridLayout;
    times->addWidget(new QLabel(actual ? tr("Début :") : tr("Début:"), this), 0, 0);
    times->addWidget(m_start, 0, 1);
    times->addWidget(new QLabel(actual ? tr("Fin :") : tr("Fin:"), this), 0, 2);
    times->addWidget(m_end, 0, 3);
    times->addWidget(new QLabel(tr("Durée :"), this), 0, 4);
    times->addWidget(m_duration, 0, 5);
    times->addWidget(new QLabel(tr("Majoration:"), this), 1, 0);
    times->addWidget(m_factor, 1, 1);
    times->addWidget(new QLabel(actual ? tr("Temps de travail :") : tr("Temps de travail:"), this), 1, 2, 1, 2, Qt::AlignRight);
    times->addWidget(m_workTime, 1, 4);
    if (actual) {
        m_overtime = new QComboBox(this);
        m_overtime->setObjectName(QStringLiteral("Combo_heure_supp"));
        // Its index (0 to 2) is what is stored as overtime.
        m_overtime->addItems({tr("Non"), tr("Heures suppl. à payer"), tr("Heures à récuperer")});
        times->addWidget(new QLabel(tr("Heures supplémentaires:"), this), 2, 0);
        times->addWidget(m_overtime, 2, 1, 1, 4);
    }
    // The empty stretching column keeps the time widgets packed to the left.
    times->setColumnStretch(6, 1);

    // Sectors.
    m_activitySector = sectorList(activitySectors, QStringLiteral("ComboBox2"));
    m_geographicSector = sectorList(geographicSectors, QStringLiteral("ComboBox1"));
    auto *sectorBox = new QGroupBox(tr("Secteurs"), this);
    auto *sectorForm = new QFormLayout(sectorBox);
    sectorForm->addRow(actual ? tr("Activité :") : tr("Activité:"), m_activitySector);
    sectorForm->addRow(actual ? tr("Géographique :") : tr("Géographique:"), m_geographicSector);
    // activated fires only on a user's choice, so selectKey() in the constructor never adds a
    // description.
    connect(m_geographicSector, qOverload<int>(&QComboBox::activated), this, &ActivityDialog::chooseGeographicSector);

    // Comment.
    auto *commentBox = new QGroupBox(tr("Commentaire"), this);
    auto *commentLayout = new QVBoxLayout(commentBox);
    m_comment = new QPlainTextEdit(commentBox);
    m_comment->setObjectName(QStringLiteral("Text2"));
    m_comment->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves the focus instead of inserting a tab character.
    m_comment->setTabChangesFocus(true);
    // Five lines of text high.
    m_comment->setFixedHeight(fontMetrics().lineSpacing() * 5 + 12);
    m_comment->installEventFilter(this);
    auto *hint = new QLabel(tr("Appuyer sur les touches CTRL + Entrée pour aller à la ligne"), commentBox);
    QFont small = hint->font();
    small.setItalic(true);
    hint->setFont(small);
    commentLayout->addWidget(m_comment);
    commentLayout->addWidget(hint);

    // Buttons.
    m_save = new QPushButton(tr("Enregistrer"), this);
    m_save->setObjectName(QStringLiteral("Enregistrer"));
    m_save->setDefault(true);
    m_delete = new QPushButton(tr("Supprimer"), this);
    m_delete->setObjectName(QStringLiteral("Supprimer"));
    m_close = new QPushButton(tr("Fermer"), this);
    m_close->setObjectName(QStringLiteral("Fermer"));
    // Delete is offered only when allowed and for an activity already saved (key not 0).
    m_delete->setVisible(options.canDelete && activity.key != 0);
    connect(m_save, &QPushButton::clicked, this, &ActivityDialog::save);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The caller tells a delete from a save by the outcome, since both accept the dialog.
        m_outcome = DeleteRequested;
        accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(times);
    layout->addWidget(sectorBox);
    layout->addWidget(commentBox, 1);
    layout->addLayout(buttons);
    // The dialog keeps the size of its layout and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed border

    // The values.
    m_start->setTime(activity.start.isValid() ? activity.start : QTime(8, 0));
    m_end->setTime(activity.end.isValid() ? activity.end : m_start->time());
    m_factor->setEditText(factorText(activity.factor, shared().Separateur_decimal));
    m_workTime->setChecked(activity.workTime);
    m_comment->setPlainText(editedComment(activity.comment));
    selectKey(m_activitySector, activity.activitySector);
    selectKey(m_geographicSector, activity.geographicSector);
    if (m_overtime)
        m_overtime->setCurrentIndex(std::clamp(activity.overtime, 0, 2));

    // Connected after the values are set; the explicit call below computes the first duration.
    connect(m_start, &QTimeEdit::timeChanged, this, &ActivityDialog::computeDuration);
    connect(m_end, &QTimeEdit::timeChanged, this, &ActivityDialog::computeDuration);
    connect(m_start, &QTimeEdit::editingFinished, this, &ActivityDialog::computeDuration);
    connect(m_end, &QTimeEdit::editingFinished, this, &ActivityDialog::computeDuration);
    computeDuration();
    m_start->setFocus();
}

QComboBox *ActivityDialog::sectorList(const QList<Sector> &sectors, const QString &objectName)
{
    auto *list = new QComboBox(this);
    list->setObjectName(objectName);
    // The model's parent is the list, so the list owns it.
    auto *model = new QStandardItemModel(0, 3, list);
    const int icon = fontMetrics().height() - 4;
    for (const Sector &s : sectors) {
        auto *key = new QStandardItem(QString::number(s.key));
        // The key is stored on both the key and name items: itemData() reads the model column,
        // which is the name column.
        key->setData(s.key, Qt::UserRole);
        auto *name = new QStandardItem(s.name);
        name->setData(swatch(toQColor(s.colour.value_or(white)), icon), Qt::DecorationRole);
        name->setData(s.key, Qt::UserRole);
        auto *description = new QStandardItem(s.description);
        model->appendRow({key, name, description});
    }
    // Three columns: the key (hidden), the name and the description.
    auto *view = new QTableView(list);
    list->setModel(model);
    list->setView(view);
    // The closed list shows the name; the popup table shows name and description.
    list->setModelColumn(kNameColumn);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->setColumnHidden(kKeyColumn, true);
    // Each column at least as wide as its longest text, so that no sector
    // name or description is cut.
    view->resizeColumnsToContents();
    // Each width is at least the minimum in points, or the contents plus 12 pixels.
    const int nameWidth = std::max(pointsToPixels(this, m_columnName), view->columnWidth(kNameColumn) + 12);
    const int descriptionWidth = std::max(pointsToPixels(this, m_columnDescription), view->columnWidth(kDescriptionColumn) + 12);
    view->setColumnWidth(kNameColumn, nameWidth);
    view->setColumnWidth(kDescriptionColumn, descriptionWidth);
    view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // The popup is wide enough for both visible columns and a scroll bar.
    view->setMinimumWidth(nameWidth + descriptionWidth + view->verticalScrollBar()->sizeHint().width() + 4);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setMinimumWidth(pointsToPixels(this, m_columnName + 40));
    list->setMaxVisibleItems(12);
    return list;
}

void ActivityDialog::selectKey(QComboBox *list, const std::optional<qint64> &key)
{
    // Cleared first, so a missing or unknown key leaves nothing selected.
    list->setCurrentIndex(-1);
    if (!key)
        return;
    for (int i = 0; i < list->count(); ++i) {
        // Compared with the key in the UserRole of the name column.
        if (list->itemData(i, Qt::UserRole).toLongLong() == *key) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

std::optional<qint64> ActivityDialog::selectedKey(const QComboBox *list)
{
    // Nothing selected gives no key.
    if (list->currentIndex() < 0)
        return std::nullopt;
    return list->itemData(list->currentIndex(), Qt::UserRole).toLongLong();
}

void ActivityDialog::computeDuration()
{
    // A fixed weekly or night-axis activity may end before it starts, running past midnight; the
    // same rule decides the end check in save().
    const bool wrap = m_options.fixedWeekly || m_options.nightAxis;
    m_duration->setText(activityDurationText(m_start->time(), m_end->time(), wrap));
}

void ActivityDialog::chooseGeographicSector(int index)
{
    // The first entry (" Aucun") adds nothing.
    if (index <= 0)
        return;
    auto *model = static_cast<QStandardItemModel *>(m_geographicSector->model());
    // The description is read from the model's third column.
    const QString description = model->item(index, kDescriptionColumn)->text();
    const QString comment = m_comment->toPlainText();
    const QString extended = commentWithSector(comment, description);
    // Setting the text only when it changed leaves the comment untouched otherwise.
    if (extended != comment)
        m_comment->setPlainText(extended);
}

void ActivityDialog::save()
{
    const QTime start = m_start->time();
    const QTime end = m_end->time();
    // The end-before-start check is skipped in exactly the cases where computeDuration lets the
    // time wrap.
    const bool check = !m_options.fixedWeekly && !m_options.nightAxis;
    if (check && !endsAfterStart(start, end)) {
        warn(this, tr("Erreur"), endBeforeStartMessage());
        return;
    }
    QString factorInput = m_factor->currentText().trimmed();
    // An empty factor is taken as 1 and shown as such.
    if (factorInput.isEmpty()) {
        factorInput = QStringLiteral("1");
        m_factor->setEditText(factorInput);
    }
    const std::optional<float> factor = parseFactor(factorInput);
    // An unreadable factor keeps the dialog open with the factor selected for retyping.
    if (!factor) {
        warn(this, tr("Erreur"), badFactorMessage());
        m_factor->setFocus();
        m_factor->lineEdit()->selectAll();
        return;
    }
    // Starting from the original keeps the fields the dialog does not edit, such as key, owner and
    // weekday.
    m_result = m_activity;
    m_result.start = start;
    m_result.end = end;
    m_result.duration = activityDuration(start, end, !check);
    m_result.comment = storedComment(m_comment->toPlainText());
    m_result.workTime = m_workTime->isChecked();
    // A sector is replaced only when one is selected; with none, the original key is kept.
    if (const std::optional<qint64> k = selectedKey(m_activitySector))
        m_result.activitySector = k;
    if (const std::optional<qint64> k = selectedKey(m_geographicSector))
        m_result.geographicSector = k;
    m_result.factor = *factor;
    // Overtime is written only when the dialog shows the overtime list.
    if (m_overtime)
        m_result.overtime = m_overtime->currentIndex();
    m_outcome = Saved;
    accept();
}

bool ActivityDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_comment && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return and the keypad's Enter both count.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier) {
                m_comment->insertPlainText(QStringLiteral("\n"));
            } else {
                // Enter alone saves, as the default button.
                save();
            }
            // The key is consumed, so neither the editor nor the default button also handles it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace calvenor::weeks
