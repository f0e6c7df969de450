// `modele_semaine`: the list of week templates, from which a template is
// added, shown or duplicated.
#pragma once

#include <QWidget>

class QMdiArea;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace calvenor {
class Store;
}

namespace calvenor::weeks {

// Opens the list of week templates as a child window of `area` (or activates
// it when it is open already). Without an area it opens as a window of its own.
void openWeekTemplates(QMdiArea *area, Store &store);

// Tells the views what the template views did, so that others (the list, the
// staff record's annual planning) lay themselves out again.
class WeekTemplateEvents : public QObject {
    Q_OBJECT
public:
    static WeekTemplateEvents &instance();
Q_SIGNALS:
    // A template was created, saved, duplicated or deleted.
    void templatesChanged();
    // The template view closed, on the template `code`: a staff record view
    // that is open redoes its annual planning and its hour count.
    void templateViewClosed(qint64 code);
};

class TemplateListView : public QWidget {
    Q_OBJECT
public:
    explicit TemplateListView(Store &store, QMdiArea *area, QWidget *parent = nullptr);

    // The key of the selected template, or 0.
    qint64 selectedCode() const;
    bool selectCode(qint64 code);
    QTableView *table() const { return m_table; }

public Q_SLOTS:
    // Queries the list again (each time the view becomes active).
    void requery();
    // "Ajouter": a new template in the template view.
    void Ajouter();
    // "Afficher" (and a double-click): the selected template.
    void Afficher();
    // "Dupliquer la semaine".
    void Duplique_semaine();

private:
    Store &m_store;
    QMdiArea *m_area;
    QStandardItemModel *m_model;
    QTableView *m_table;
};

} // namespace calvenor::weeks
