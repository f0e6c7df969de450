// The user manual: a page of the program's own, in French, shown in a child
// window and available without a network.
#pragma once

#include <QWidget>

class QTextBrowser;

namespace calvenor {

// The manual as HTML.
QString manualHtml();

class HelpView : public QWidget {
    Q_OBJECT
public:
    explicit HelpView(QWidget *parent = nullptr);
    QTextBrowser *browser() const { return m_browser; }
    QSize sizeHint() const override { return QSize(780, 580); }

private:
    QTextBrowser *m_browser = nullptr;
};

} // namespace calvenor
