// The about box (frmAbout): the program's version and build date, the Qt
// version, the database engine and schema version, and where the database is.
#pragma once

#include <QDialog>

namespace calvenor {

class Store;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(Store *store, QWidget *parent = nullptr);

    // The lines shown, for the tests.
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

} // namespace calvenor
