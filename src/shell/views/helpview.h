// The user manual: a page of the program's own, in French, shown in a child
// window and available without a network.
#pragma once

#include "widgets/manualsections.h"

#include <QWidget>

class QTextBrowser;

namespace calvenor {

// The manual's sections on starting, the main window, users, settings, the
// calendar, other years and advice.
std::vector<ManualSection> shellManualSections();

class HelpView : public QWidget {
    Q_OBJECT
public:
    // Shows the manual `html` (app/manual.h gathers it).
    explicit HelpView(const QString &html, QWidget *parent = nullptr);
    QTextBrowser *browser() const { return m_browser; }
    QSize sizeHint() const override { return QSize(780, 580); }

private:
    QTextBrowser *m_browser = nullptr;
};

} // namespace calvenor
