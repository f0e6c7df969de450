// The settings view (frmOptions, "Paramètres du logiciel"): the school, the
// working-time settings, the school calendar and the public holidays, the
// display of the annual planning. Nothing is stored before "Enregistrer",
// which writes everything at once and reloads the program-wide values;
// "Fermer" leaves the stored settings as they were.
#pragma once

#include "shell/settings.h"
#include "store/palette.h"

#include <QDialog>
#include <QMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimeEdit;

namespace calvenor {

class ColourSwatch;
class HoursLineEdit;
class Store;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(Store &store, QWidget *parent = nullptr);

    // The settings as the controls show them.
    SoftwareSettings settingsShown() const;
    // Fills the controls.
    void showSettings(const SoftwareSettings &settings);

    QTabWidget *tabs() const { return m_tabs; }
    QTableWidget *calendarGrid() const { return m_calendar; }
    QTableWidget *holidayGrid() const { return m_holidays; }
    // A control by the name of the setting it shows (the column's name, or
    // "Path_logo"), for the tests.
    QWidget *control(const QString &column) const { return m_controls.value(column); }
    ColourSwatch *swatch(const QString &column) const;

    // The sentences of the colour warning under the planning's colours (empty
    // when every layer reads apart).
    QStringList colourClashes() const;
    QLabel *colourWarning() const { return m_colourWarning; }

Q_SIGNALS:
    // The settings were written.
    void saved();

public Q_SLOTS:
    // Writes every setting, reloads the program-wide values and says so.
    // False (after the message) when something was refused or failed.
    bool Enregistrer();
    void SupprimerJoursFeries();
    void MettreAJourJoursFeries();
    void ProposerJoursFeries();

protected:
    // Delete on a date cell of the grids empties it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSchoolTab();
    QWidget *buildHoursTab();
    QWidget *buildCalendarTab();
    QWidget *buildAnnualTab();
    void authorityChanged();
    void modeChanged();
    void browseLogo();
    // A colour was chosen: warn when it can no longer be told from another
    // layer's or a sector's.
    void colourChosen(const QString &column);
    void showColourClashes();
    void showLogo();
    void addCalendarRow(const calendar::SchoolYear &year);
    void addHolidayRow(const calendar::SchoolHoliday &holiday);
    std::vector<calendar::SchoolYear> calendarShown() const;
    std::vector<calendar::SchoolHoliday> holidaysShown() const;
    QLineEdit *textBox(const QString &column, int maxLength);
    QCheckBox *checkBox(const QString &column, const QString &caption);
    ColourSwatch *colourRow(const QString &column, QWidget *parent, QPushButton **button);

    Store &m_store;
    bool m_loading = false;
    RecordVersion m_version; // of the settings shown: guards "Enregistrer"
    QTabWidget *m_tabs = nullptr;
    QMap<QString, QWidget *> m_controls;
    QMap<QString, ColourSwatch *> m_swatches;
    QLabel *m_colourWarning = nullptr;
    bool m_calendarSeen = false;
    std::vector<palette::Named> m_sectorColours;
    QLineEdit *m_logo = nullptr;
    QLabel *m_logoPreview = nullptr;
    QComboBox *m_suite = nullptr;
    QTimeEdit *m_astreinte = nullptr;
    HoursLineEdit *m_annual = nullptr;
    QComboBox *m_colourSource = nullptr;
    HoursLineEdit *m_adjustment = nullptr;
    QComboBox *m_authority = nullptr;
    QLabel *m_leaveLabel = nullptr;
    QSpinBox *m_leaveDays = nullptr;
    QTableWidget *m_calendar = nullptr;
    QTableWidget *m_holidays = nullptr;
    QComboBox *m_mode = nullptr;
    QTimeEdit *m_fixed = nullptr;
    QComboBox *m_modeOthers = nullptr;
    QTimeEdit *m_fixedOthers = nullptr;
};

// The French public holidays of a school year, proposed for the school's
// list: the user ticks those to add and may change their "Décompté".
class FrenchHolidaysDialog : public QDialog {
    Q_OBJECT
public:
    FrenchHolidaysDialog(int year, const calendar::SchoolCalendar &calendar, const QList<QDate> &existing,
                         QWidget *parent = nullptr);

    // The ticked holidays.
    std::vector<calendar::SchoolHoliday> chosen() const;
    QTableWidget *table() const { return m_table; }
    QSpinBox *yearBox() const { return m_year; }

private:
    void fill();

    calendar::SchoolCalendar m_calendar;
    QList<QDate> m_existing;
    QSpinBox *m_year = nullptr;
    QTableWidget *m_table = nullptr;
};

} // namespace calvenor
