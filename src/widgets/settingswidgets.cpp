/*
 * Controls for the settings views, built on Qt widgets and delegates. HoursLineEdit checks each
 * keystroke against the text it would produce, rewrites its text through normaliseHoursText in
 * setHours and on focus loss, and converts to and from decimal hours with the time helpers.
 * ColourSwatch paints its ColourValue as its background through toQColor; only choose() emits
 * changed, and setValue does not. DateDelegate and YesNoDelegate give grid cells a date box or an
 * Oui/Non list, and write back a QDate or the chosen text in the edit role.
 */
#include "widgets/settingswidgets.h"

#include "store/timevalues.h"
#include "shell/settings.h"
#include "widgets/viewsupport.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>

namespace calvenor {

HoursLineEdit::HoursLineEdit(bool allowNegative, QWidget *parent)
    : QLineEdit(parent), m_allowNegative(allowNegative)
{
    // Caps the text at 12 characters, sign and colon included.
    setMaxLength(12);
}

float HoursLineEdit::hours() const
{
    // The text is normalised before conversion, so a half-typed value is read in its normal form;
    // a text the conversion rejects leaves ok false and gives 0.
    const QString t = normaliseHoursText(text());
    bool ok = false;
    const float v = Heure_to_decimal(t, &ok);
    return ok ? v : 0.0f;
}

void HoursLineEdit::setHours(float value)
{
    // Written in the same normal form that focusOutEvent leaves, so a value set in code looks like
    // one that was typed.
    setText(normaliseHoursText(Decimal_to_heure(value)));
}

void HoursLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString t = text();
    const int pos = cursorPosition();
    const bool noSelection = !hasSelectedText();
    // The colon is guarded only when nothing is selected: with "07:05" and the caret just after
    // the colon, Backspace does nothing, but a selection that covers the colon can still be
    // erased.
    if (event->key() == Qt::Key_Backspace && noSelection && pos > 0 && t.at(pos - 1) == QLatin1Char(':'))
        return;
    if (event->key() == Qt::Key_Delete && noSelection && pos < t.size() && t.at(pos) == QLatin1Char(':'))
        return;
    const QString typed = event->text();
    // Only a single printable character is filtered; arrows, Tab, Enter, control shortcuts and the
    // Backspace or Delete cases that got past the checks above go straight to QLineEdit.
    if (typed.size() == 1 && typed.at(0).isPrint()) {
        const QChar c = typed.at(0);
        // The text once the selection is replaced.
        QString after = t;
        // Checks run on the text as it would be after typing, so a colon typed over a selection
        // that holds the old colon is accepted.
        if (hasSelectedText())
            after.remove(selectionStart(), selectedText().size());
        if (c.isDigit()) {
            // Digits are always taken.
        } else if (c == QLatin1Char(':')) {
            if (after.contains(QLatin1Char(':')))
                return;
        } else if (c == QLatin1Char('-') && m_allowNegative) {
            // The minus must land at position 0, and the text must not already start with one;
            // typing a new "-" over a selected leading "-" is accepted.
            const int at = hasSelectedText() ? selectionStart() : pos;
            if (at != 0 || after.startsWith(QLatin1Char('-')))
                return;
        } else {
            // Letters, spaces and a minus sign in a box that refuses negatives are swallowed here.
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void HoursLineEdit::focusOutEvent(QFocusEvent *event)
{
    // Normalised on every focus loss, even when the text was not edited.
    setText(normaliseHoursText(text()));
    QLineEdit::focusOutEvent(event);
}

ColourSwatch::ColourSwatch(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFixedSize(48, 22);
    setAutoFillBackground(true);
    // Paints the default 0xFFFFFF at once: red, green and blue are all 0xFF, which is white.
    setValue(m_value);
}

void ColourSwatch::setValue(ColourValue value)
{
    m_value = value;
    QPalette p = palette();
    // The Window role is the one autoFillBackground fills, so the colour shows inside the box
    // frame.
    p.setColor(QPalette::Window, toQColor(value));
    setPalette(p);
    update();
}

void ColourSwatch::choose()
{
    const QColor chosen = QColorDialog::getColor(toQColor(m_value), this, tr("Couleur"));
    // An invalid colour means the dialog was cancelled, so neither the value nor the signal
    // changes.
    if (!chosen.isValid())
        return;
    setValue(fromQColor(chosen));
    Q_EMIT changed(m_value);
}

QString DateDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        // An invalid date shows as an empty cell; values of any other type keep the base
        // delegate's display.
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget *DateDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *edit = new QDateEdit(parent);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    edit->setFrame(false);
    return edit;
}

void DateDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QDateEdit *>(editor);
    const QDate d = index.data(Qt::EditRole).toDate();
    // An empty cell opens at today's date, because a QDateEdit always holds a date; committing it
    // unchanged then writes today's date.
    edit->setDate(d.isValid() ? d : QDate::currentDate());
}

void DateDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = static_cast<QDateEdit *>(editor);
    // Written as a QDate, the type that displayText formats.
    model->setData(index, edit->date(), Qt::EditRole);
}

QWidget *YesNoDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *list = new QComboBox(parent);
    list->addItems({QStringLiteral("Oui"), QStringLiteral("Non")});
    return list;
}

void YesNoDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *list = static_cast<QComboBox *>(editor);
    // Anything other than exactly "Oui" opens on "Non", including an empty cell and "oui".
    list->setCurrentText(index.data(Qt::EditRole).toString() == QLatin1String("Oui") ? QStringLiteral("Oui")
                                                                                      : QStringLiteral("Non"));
}

void YesNoDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The item text itself is stored, so the model receives the string "Oui" or "Non".
    model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
}

} // namespace calvenor
