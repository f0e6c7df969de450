// The offline manual is made of sections that each part of the program
// writes beside its views; the manual orders them by `order` and numbers
// them. A new view adds its section in a function of its own subsystem and
// lists that function in manualHtml() (shell/views/helpview.cpp).
//
// Orders in use: 10 start, 20 first steps, 30 main window, 40 users, 50
// settings, 60 calendar, 70 sectors and grades, 100 staff record, 110 annual
// planning, 115 weekly schedules, 120 week templates, 130 job descriptions, 140 printed reports,
// 150 hours worked, 160 permanence and on-call, 170 counts and follow-ups,
// 200 other years, 210 advice.
#pragma once

#include <QString>

#include <vector>

namespace calvenor {

struct ManualSection {
    int order = 0;
    QString anchor; // the link target: lower-case letters only
    QString title;
    QString html;   // paragraphs, lists and tables (no <h2>)
};

std::vector<ManualSection> shellManualSections();      // shell/views/helpview.cpp
std::vector<ManualSection> firstStepsManualSections(); // shell/views/firststepsview.cpp
std::vector<ManualSection> staffManualSections();      // staff/views/staffmanual.cpp
std::vector<ManualSection> weeksManualSections();      // weeks/views/weeksmanual.cpp
std::vector<ManualSection> weeklySchedulesManualSections(); // staff/views/weeklymanual.cpp
std::vector<ManualSection> countsManualSections();     // tracking/views/countcommands.cpp

} // namespace calvenor
