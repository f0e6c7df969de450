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

    // One line of the list: its text and the file or database it chooses.
    struct Choice {
        QString label;
        QString value;
    };
    // The same dialog over a list of its own (the databases of the years on a
    // server); `current` is the value chosen at first.
    YearChoiceDialog(const QList<Choice> &choices, const QString &current, QWidget *parent = nullptr);

    // The files offered, in order: the archives by year, then the working file.
    static QStringList choices(const QString &currentFile);

    QListWidget *list() const { return m_list; }
    // The file chosen when the dialog is accepted.
    QString chosenFile() const;

private:
    void build(const QList<Choice> &choices, const QString &current);

    QListWidget *m_list = nullptr;
};

} // namespace calvenor
