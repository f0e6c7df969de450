#include "staff/views/recordwidgets.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace calvenor::staff {

namespace {
// The blank value: the box's minimum, shown as an empty text.
const QDate kBlank(1899, 12, 30);
} // namespace

DateField::DateField(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(kBlank);
    setMaximumDate(QDate(9999, 12, 31));
    setSpecialValueText(QStringLiteral(" "));
    setDate(kBlank);
    // A blank box opens its calendar on the present month, not on 1899.
    calendarWidget()->installEventFilter(this);
}

QDate DateField::value() const
{
    return isBlank() ? QDate() : date();
}

void DateField::setValue(const QDate &d)
{
    setDate(d.isValid() && d > kBlank ? d : kBlank);
}

bool DateField::isBlank() const
{
    return date() <= kBlank;
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    // Erasing the whole text blanks the date.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !isReadOnly()
        && lineEdit()->selectedText() == lineEdit()->text()) {
        setValue(QDate());
        return;
    }
    if (isBlank() && !isReadOnly() && event->text().size() == 1 && event->text().at(0).isDigit()) {
        // Typing into a blank box starts from today's date.
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(event);
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == calendarWidget() && event->type() == QEvent::Show && isBlank()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace calvenor::staff
