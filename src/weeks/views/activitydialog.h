// The activity dialogs: `Detail_tache_modele` (activities of week templates)
// and `Detail_tache` (activities of the fixed weekly planning), one dialog
// configured for each. The dialog edits a value; the view that opened it
// writes the result (as an undoable command).
#pragma once

#include "weeks/activity.h"
#include "weeks/sectors.h"

#include <QDialog>
#include <QTimeEdit>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace calvenor::weeks {

// A time picker "HH:mm" whose arrows and wheel move the minutes by quarter
// hours (any minute can still be typed).
class QuarterTimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    explicit QuarterTimeEdit(QWidget *parent = nullptr);
    void stepBy(int steps) override;
};

struct ActivityDialogOptions {
    // The module named in error reports and the object name of the dialog.
    QString module = QStringLiteral("Detail_tache_modele");
    // Night axis (the template's "Travail de nuit"): the duration wraps at
    // midnight and any pair of times is accepted.
    bool nightAxis = false;
    // The dialog of the fixed weekly planning: wraps for every person, no
    // end-after-start check, wider sector columns.
    bool fixedWeekly = false;
    // Offer "Supprimer" (an existing activity).
    bool canDelete = true;
    // The dialog of the hours actually worked (`Detail_tache_reel`): the
    // overtime kind of the row ("Heures supplémentaires:") and the labels of
    // that dialog.
    bool overtime = false;
};

class ActivityDialog : public QDialog {
    Q_OBJECT
public:
    enum Outcome { Closed, Saved, DeleteRequested };

    // `activity`: the activity under edit (key != 0), or a new one with its
    // weekday and times already proposed. The " Aucun" keys give the default
    // sectors of a new activity whose sectors are not set.
    ActivityDialog(const Activity &activity, const QList<Sector> &activitySectors,
                   const QList<Sector> &geographicSectors, const ActivityDialogOptions &options,
                   QWidget *parent = nullptr);

    Outcome outcome() const { return m_outcome; }
    // The edited activity (valid after Saved).
    Activity activity() const { return m_result; }

    // Default values of a new activity: factor 1, working time, both sectors
    // the " Aucun" rows, empty comment, start and end both `start`.
    static Activity newActivity(qint64 owner, int weekday, const QTime &start, const QTime &end,
                                qint64 noActivitySector, qint64 noGeographicSector);

    // The texts the dialog may show.
    static QString endBeforeStartMessage();
    static QString badFactorMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void computeDuration();
    void save();
    void chooseGeographicSector(int index);
    QComboBox *sectorList(const QList<Sector> &sectors, const QString &objectName);
    static void selectKey(QComboBox *list, const std::optional<qint64> &key);
    static std::optional<qint64> selectedKey(const QComboBox *list);

    ActivityDialogOptions m_options;
    Activity m_activity;
    Activity m_result;
    Outcome m_outcome = Closed;
    QuarterTimeEdit *m_start = nullptr;
    QuarterTimeEdit *m_end = nullptr;
    QLabel *m_duration = nullptr;
    QComboBox *m_factor = nullptr;
    QCheckBox *m_workTime = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QComboBox *m_activitySector = nullptr;
    QComboBox *m_geographicSector = nullptr;
    QComboBox *m_overtime = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_close = nullptr;
    int m_columnName = 50;
    int m_columnDescription = 150;
};

} // namespace calvenor::weeks
