/*
 * Builds the modal date-and-time chooser: a French-locale calendar whose weeks start on Monday,
 * next to a quarter-hour time picker, with OK and Annuler stacked beside them. The value passed in
 * is kept twice, untouched in m_received and as the working m_value, so Annuler can give back
 * exactly what arrived, even an invalid value. OK builds a new value from the selected day and the
 * picker's hour and minute. The caller reads Date_en_cours and Reponse once exec returns.
 */
#include "weeks/views/datetimedialog.h"

#include "weeks/views/activitydialog.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvenor::weeks {

DateTimeDialog::DateTimeDialog(const QDateTime &value, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_received(value), m_value(value)
{
    setObjectName(QStringLiteral("Date_heure"));
    setWindowTitle(tr("Choissisez une date"));
    setModal(true);

    m_day = new QCalendarWidget(this);
    m_day->setObjectName(QStringLiteral("Jour"));
    m_day->setLocale(QLocale(QLocale::French, QLocale::France));
    m_day->setFirstDayOfWeek(Qt::Monday);
    m_day->setGridVisible(true);
    m_time = new QuarterTimeEdit(this);
    m_time->setObjectName(QStringLiteral("Heure"));

    auto *timeBox = new QGroupBox(tr("Heure"), this);
    auto *timeLayout = new QHBoxLayout(timeBox);
    timeLayout->addWidget(m_time);
    timeLayout->addStretch(1);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Annuler"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    connect(ok, &QPushButton::clicked, this, [this] {
        // Only hour and minute are taken, so any seconds carried over from the received value are
        // dropped: 14:30:27 comes back as 14:30.
        m_value = QDateTime(m_day->selectedDate(), QTime(m_time->time().hour(), m_time->time().minute()));
        m_answer = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Restores the received value, so a cancelled dialog returns its input unchanged, an
        // invalid value included.
        m_value = m_received;
        m_answer = false;
        reject();
    });

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto *side = new QVBoxLayout;
    side->addWidget(timeBox);
    side->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_day);
    layout->addLayout(side);
    // SetFixedSize locks the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // No value: today at 08:00.
    if (value.isValid()) {
        m_day->setSelectedDate(value.date());
        m_time->setTime(value.time());
    } else {
        // Only the display gets this default; m_value stays invalid until OK, so Annuler still
        // gives back none.
        m_day->setSelectedDate(QDate::currentDate());
        m_time->setTime(QTime(8, 0));
    }
}

} // namespace calvenor::weeks
