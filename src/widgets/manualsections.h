// The offline manual is made of sections that each part of the program
// writes beside its views (a function of its own subsystem returning its
// sections); the program's composition (app/manual.cpp) gathers them, and
// manualHtml() orders them by `order` and numbers them.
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

// The manual as one HTML page: a table of contents, then the sections by
// `order`, numbered.
QString manualHtml(std::vector<ManualSection> sections);

} // namespace calvenor
