// "Travailler sur une année différente" (Choix_annee): the database files of
// the archived school years beside the working file, then the working file.
// The chosen file is taken at the next start.
#pragma once

#include <QDialog>

class QListWidget;

namespace calvenor {

class YearChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit YearChoiceDialog(const QString &currentFile, QWidget *parent = nullptr);

    // The files offered, in order: the archives by year, then the working file.
    static QStringList choices(const QString &currentFile);

    QListWidget *list() const { return m_list; }
    // The file chosen when the dialog is accepted.
    QString chosenFile() const;

private:
    QListWidget *m_list = nullptr;
};

} // namespace calvenor
