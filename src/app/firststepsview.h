// "Premiers pas": the short checklist of what a school sets up first, shown
// after the program has created a new database and from the help menu. Each
// item opens its view and is ticked once done (looked up again whenever the
// checklist comes back to the front).
#pragma once

#include "widgets/manualsections.h"

#include "shell/firststeps.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace calvenor {

class MainWindow;
class Store;

class FirstStepsView : public QWidget {
    Q_OBJECT
public:
    FirstStepsView(Store &store, MainWindow &window, QWidget *parent = nullptr);

    // The items, in order: identity, calendar, holidays, grades, staff.
    enum Item { Identity, Calendar, Holidays, Grades, Staff, ItemCount };
    bool isTicked(Item item) const;
    QPushButton *openButton(Item item) const { return m_open[item]; }
    QPushButton *demoButton() const { return m_demo; }
    QSize sizeHint() const override { return QSize(700, 470); }

public Q_SLOTS:
    // Reads the state again and ticks what is done.
    void refresh();
    // Creates the demonstration school in a file of its own beside the
    // database and starts working on it (after the user agreed).
    void tryDemo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void open(Item item);

    Store &m_store;
    MainWindow &m_window;
    firststeps::State m_state;
    QLabel *m_mark[ItemCount] = {};
    QPushButton *m_open[ItemCount] = {};
    QPushButton *m_demo = nullptr;
    QLabel *m_done = nullptr;
    bool m_connected = false;
};

// The manual's section on the first steps.
std::vector<ManualSection> firstStepsManualSections();

} // namespace calvenor
