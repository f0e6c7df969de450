// The window shown while the program starts: the program's picture, its
// version, and a status line where the schema upgrade writes its progress.
#pragma once

#include <QWidget>

class QLabel;

namespace calvenor {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);

    // Shows the window centred on the screen and draws it at once.
    void showNow();
    // Replaces the status line and draws it at once.
    void setStatus(const QString &text);
    QString status() const;
    QString versionText() const;

private:
    QLabel *m_version = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace calvenor
