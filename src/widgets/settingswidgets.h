// Controls of the settings view that other views may reuse: an hours box
// ("hh:nn"), a colour swatch with its button, and the grid delegates for
// dates and for "Oui" / "Non" cells.
#pragma once

#include "shell/sharedvalues.h"

#include <QFrame>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace calvenor {

// A box for an amount of hours typed "hh:nn": it takes digits and one colon
// (and, when allowed, a leading minus sign); Backspace does not erase the
// colon before the caret, nor Delete the one after it; on leaving, the text
// takes its normal form ("7:5" -> "07:05", "1607" -> "1607:00").
class HoursLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit HoursLineEdit(bool allowNegative = false, QWidget *parent = nullptr);

    // Decimal hours of the text (0 when empty).
    float hours() const;
    void setHours(float value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_allowNegative;
};

// A box whose background shows a colour of the settings.
class ColourSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget *parent = nullptr);
    ColourValue value() const { return m_value; }
    void setValue(ColourValue value);

public Q_SLOTS:
    // The colour dialog, preset to the swatch's colour; cancel changes nothing.
    void choose();

Q_SIGNALS:
    void changed(ColourValue value);

private:
    ColourValue m_value = 0xFFFFFF;
};

// Date cells: shown "dd/MM/yyyy" (empty when no date), edited with a date
// box that opens a month calendar.
class DateDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// "Oui" / "Non" cells, chosen from a small list.
class YesNoDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

} // namespace calvenor
