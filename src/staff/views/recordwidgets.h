// Controls of the staff record: a date box that may hold no date (a date
// that is not known shows blank and is stored empty).
#pragma once

#include <QDateEdit>

namespace calvenor::staff {

class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    // The date shown, or an invalid date when the box is blank.
    QDate value() const;
    // An invalid date blanks the box.
    void setValue(const QDate &date);
    bool isBlank() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace calvenor::staff
