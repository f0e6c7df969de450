// The views of the reference lists: activity sectors (Gestion_sa),
// geographic sectors (Gestion_sg) and grades (Gestion_grades). Each is one
// window with a list mode and a detail mode.
#pragma once

#include "admin/referencelists.h"

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace calvenor {
class ColourSwatch;
class Store;
}

namespace calvenor::admin {

class ReferenceListView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { ActivitySectors, GeographicSectors, Grades };

    ReferenceListView(Store &store, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QTableWidget *grid() const { return m_grid; }
    QLineEdit *nameEdit() const { return m_name; }
    ColourSwatch *colourBox() const { return m_colour; }
    QString descriptionText() const;
    void setDescriptionText(const QString &text);
    bool detailShown() const;
    qint64 selectedKey() const { return m_key; }
    // Selects the row of a key (as a click would).
    void selectKey(qint64 key);

    // Paints the list on a printer, page after page (header, rows, footer).
    QString listTitle() const;
    void paintList(QPrinter *printer) const;

public Q_SLOTS:
    void Ajouter();
    void Modifier();
    void Supprimer();
    void Dupliquer();
    void Imprimer();
    void Enregistrer();
    void Revenir();

private:
    bool isSector() const { return m_kind != Kind::Grades; }
    SectorKind sectorKind() const;
    QString module() const;
    void fill();
    void selectRow(int row);
    void showDetail(bool detail);

    Store &m_store;
    Kind m_kind;
    qint64 m_key = 0;      // the selected row's key; 0: a new entry in the detail
    QString m_selectedName;
    RecordVersion m_version; // of the entry shown in the detail
    QWidget *m_list = nullptr;
    QTableWidget *m_grid = nullptr;
    QGroupBox *m_detail = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_descriptionMulti = nullptr;
    QLineEdit *m_descriptionLine = nullptr;
    ColourSwatch *m_colour = nullptr;
};

class SectorListView : public ReferenceListView {
    Q_OBJECT
public:
    SectorListView(Store &store, SectorKind kind, QWidget *parent = nullptr)
        : ReferenceListView(store, kind == SectorKind::Activity ? Kind::ActivitySectors : Kind::GeographicSectors, parent)
    {
    }
};

class GradeListView : public ReferenceListView {
    Q_OBJECT
public:
    explicit GradeListView(Store &store, QWidget *parent = nullptr) : ReferenceListView(store, Kind::Grades, parent) {}
};

} // namespace calvenor::admin
