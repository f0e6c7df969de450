// `Date_heure`: the date-and-time chooser of the hours views. It receives a
// date and time (or none), shows it (today at 08:00 for none), and gives back
// the chosen one on "OK" or exactly what it received on "Annuler".
#pragma once

#include <QDateTime>
#include <QDialog>

class QCalendarWidget;
class QTimeEdit;

namespace calvenor::weeks {

class DateTimeDialog : public QDialog {
    Q_OBJECT
public:
    explicit DateTimeDialog(const QDateTime &value, QWidget *parent = nullptr);

    // The value, in and out (invalid: none).
    QDateTime Date_en_cours() const { return m_value; }
    // True when the user confirmed with "OK".
    bool Reponse() const { return m_answer; }

private:
    QDateTime m_received;
    QDateTime m_value;
    bool m_answer = false;
    QCalendarWidget *m_day = nullptr;
    QTimeEdit *m_time = nullptr;
};

} // namespace calvenor::weeks
