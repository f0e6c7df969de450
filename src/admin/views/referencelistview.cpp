/*
 * Lists and edits one reference table (activity sectors, geographic sectors or grades) in a single
 * widget that switches between a list page and a detail page. The constructor builds both pages,
 * fills the grid from the store and opens on the list. The current entry is held in m_key and
 * m_selectedName, which selectRow keeps in step with the grid's current row. Modifier loads an
 * entry together with a version, and Enregistrer hands that version back so that a save clashing
 * with another workstation ends in RecordChanged. Imprimer paints the grid's rows page by page,
 * under a title and header row, above a footer whose &P, &N and &D markers are replaced.
 */
#include "admin/views/referencelistview.h"

#include "shell/sharedvalues.h"
#include "widgets/printsetup.h"
#include "widgets/settingswidgets.h"
#include "widgets/printpreview.h"
#include "widgets/viewsupport.h"
#include "store/store.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace calvenor::admin {

namespace {

// Creates a push button owned by parent and gives it an object name, so each button of the view
// can be found by that name.
QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The colour column shows the sector's colour also on the selected row.
class ColourCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws no text: the whole cell is filled with the item's background brush, which fill sets
    // from the sector's colour. A selected cell only gets a 3-pixel highlight frame, so the colour
    // stays visible instead of being covered by the selection colour.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        if (option.state & QStyle::State_Selected) {
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 3));
            // The rectangle is pulled in by 1 and 2 pixels so the 3-pixel pen stays inside the
            // cell.
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
            painter->restore();
        }
    }
};

// Shows a modal box with a single OK button, passing it through fitTitle before it opens.
void message(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    fitTitle(box);
    box.exec();
}

} // namespace

ReferenceListView::ReferenceListView(Store &store, Kind kind, QWidget *parent)
    : QWidget(parent), m_store(store), m_kind(kind)
{
    switch (m_kind) {
    case Kind::ActivitySectors:
        setWindowTitle(tr("Gestion des secteurs d'activités"));
        break;
    case Kind::GeographicSectors:
        setWindowTitle(tr("Gestion des secteurs géographiques"));
        break;
    case Kind::Grades:
        setWindowTitle(tr("Gestion des codes grades"));
        break;
    }

    // The list.
    m_list = new QWidget(this);
    // Column 0 always carries the record's key in Qt::UserRole: it is the colour item for sectors
    // and the name item for grades. selectRow, selectKey and paintList rely on this layout.
    m_grid = new QTableWidget(0, isSector() ? 3 : 1, m_list);
    m_grid->setObjectName(isSector() ? QStringLiteral("Grid") : QStringLiteral("Tableau"));
    if (isSector()) {
        m_grid->setHorizontalHeaderLabels({tr("Couleur"), tr("Nom"), tr("Description")});
        m_grid->setColumnWidth(0, 60);
        m_grid->setItemDelegateForColumn(0, new ColourCellDelegate(m_grid));
        m_grid->setColumnWidth(1, 180);
    } else {
        m_grid->setHorizontalHeaderLabels({tr("Nom")});
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both click and current-cell signals lead to selectRow. When the grid is emptied,
    // currentCellChanged reports row -1, which selectRow ignores.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { selectRow(row); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int) { selectRow(row); });
    // A double click opens the detail through Modifier, exactly as the button does, after making
    // the clicked row current.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        selectRow(row);
        Modifier();
    });

    auto *listButtons = new QVBoxLayout;
    auto *add = button(tr("Ajouter"), QStringLiteral("Ajouter"), m_list);
    auto *modify = button(tr("Modifier"), QStringLiteral("Modifier"), m_list);
    auto *remove = button(tr("Supprimer"), QStringLiteral("Supprimer"), m_list);
    auto *print = button(tr("Imprimer"), QStringLiteral("Imprimer"), m_list);
    connect(add, &QPushButton::clicked, this, &ReferenceListView::Ajouter);
    connect(modify, &QPushButton::clicked, this, &ReferenceListView::Modifier);
    connect(remove, &QPushButton::clicked, this, &ReferenceListView::Supprimer);
    connect(print, &QPushButton::clicked, this, &ReferenceListView::Imprimer);
    listButtons->addWidget(add);
    listButtons->addWidget(modify);
    listButtons->addWidget(remove);
    // Only sectors get a Dupliquer button. Dupliquer still checks isSector itself.
    if (isSector()) {
        auto *duplicate = button(tr("Dupliquer"), QStringLiteral("Dupliquer"), m_list);
        connect(duplicate, &QPushButton::clicked, this, &ReferenceListView::Dupliquer);
        listButtons->addWidget(duplicate);
    }
    listButtons->addWidget(print);
    listButtons->addStretch(1);
    // Fermer is handed to setCancelButton and, when clicked, closes the view through closeView.
    auto *close = button(tr("Fermer"), QStringLiteral("Fermer"), m_list);
    setCancelButton(this, close);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    listButtons->addWidget(close);
    auto *listLayout = new QHBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_grid, 1);
    listLayout->addLayout(listButtons);

    // The detail.
    const QString frame = m_kind == Kind::ActivitySectors     ? tr("Détail du secteur d'activité")
                          : m_kind == Kind::GeographicSectors ? tr("Détail du secteur géographique")
                                                              : tr("Détail du grade");
    m_detail = new QGroupBox(frame, this);
    m_detail->setObjectName(QStringLiteral("Detail"));
    // The suffix (SA, SG or GRADE) ends the object names of the detail fields, so each kind has
    // its own field names.
    const QString suffix = m_kind == Kind::ActivitySectors ? QStringLiteral("SA")
                           : m_kind == Kind::GeographicSectors ? QStringLiteral("SG")
                                                               : QStringLiteral("GRADE");
    m_name = new QLineEdit(m_detail);
    m_name->setObjectName(QStringLiteral("Nom_") + suffix);
    m_name->setMaxLength(255);
    auto *form = new QFormLayout;
    form->addRow(tr("Nom:"), m_name);
    if (isSector()) {
        // Activity sectors get a multi-line description, while geographic sectors get a one-line
        // field capped at 255 characters. So for a sector exactly one of m_descriptionMulti and
        // m_descriptionLine exists, and for a grade neither does, which descriptionText and
        // setDescriptionText depend on.
        if (m_kind == Kind::ActivitySectors) {
            m_descriptionMulti = new QPlainTextEdit(m_detail);
            m_descriptionMulti->setObjectName(QStringLiteral("Description_SA"));
            m_descriptionMulti->setFixedHeight(90);
            form->addRow(tr("Description:"), m_descriptionMulti);
        } else {
            m_descriptionLine = new QLineEdit(m_detail);
            m_descriptionLine->setObjectName(QStringLiteral("Description_SG"));
            m_descriptionLine->setMaxLength(255);
            form->addRow(tr("Description:"), m_descriptionLine);
        }
        // m_colour exists only for sectors. Ajouter tests it for null, while Modifier and
        // Enregistrer use it only on their sector paths.
        m_colour = new ColourSwatch(m_detail);
        m_colour->setObjectName(QStringLiteral("Couleur_") + suffix);
        m_colour->setFixedSize(80, 28);
        auto *change = button(tr("Modifier la couleur"), QStringLiteral("Modifier_couleur"), m_detail);
        connect(change, &QPushButton::clicked, m_colour, &ColourSwatch::choose);
        auto *colourRow = new QHBoxLayout;
        colourRow->addWidget(m_colour);
        colourRow->addWidget(change);
        colourRow->addStretch(1);
        form->addRow(tr("Couleur:"), colourRow);
    }
    auto *save = button(tr("Enregistrer"), QStringLiteral("Enregistrer"), m_detail);
    auto *back = button(tr("Revenir à la liste"), QStringLiteral("Revenir"), m_detail);
    connect(save, &QPushButton::clicked, this, &ReferenceListView::Enregistrer);
    connect(back, &QPushButton::clicked, this, &ReferenceListView::Revenir);
    auto *detailButtons = new QHBoxLayout;
    detailButtons->addStretch(1);
    detailButtons->addWidget(save);
    detailButtons->addWidget(back);
    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->addLayout(form);
    detailLayout->addStretch(1);
    detailLayout->addLayout(detailButtons);

    // Both pages sit in the same layout, and showDetail keeps just one of them visible.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_detail, 1);
    setFixedSize(isSector() ? QSize(820, 440) : QSize(520, 400));

    // Filling first selects the first row, if there is one, before the list page is shown.
    fill();
    showDetail(false);
}

// Every kind other than ActivitySectors maps to Geographic, grades included, so only the sector
// paths may call this.
SectorKind ReferenceListView::sectorKind() const
{
    return m_kind == Kind::ActivitySectors ? SectorKind::Activity : SectorKind::Geographic;
}

// This module name goes with each ErrorReporter report and with the print preview document.
QString ReferenceListView::module() const
{
    return m_kind == Kind::ActivitySectors     ? QStringLiteral("Gestion_sa")
           : m_kind == Kind::GeographicSectors ? QStringLiteral("Gestion_sg")
                                               : QStringLiteral("Gestion_grades");
}

bool ReferenceListView::detailShown() const
{
    // isHidden reflects this widget's own state, so the answer holds even while the whole view is
    // not on screen.
    return !m_detail->isHidden();
}

void ReferenceListView::showDetail(bool detail)
{
    m_list->setVisible(!detail);
    m_detail->setVisible(detail);
    if (detail)
        m_name->setFocus();
}

QString ReferenceListView::descriptionText() const
{
    if (m_descriptionMulti)
        return m_descriptionMulti->toPlainText();
    return m_descriptionLine ? m_descriptionLine->text() : QString();
}

void ReferenceListView::setDescriptionText(const QString &text)
{
    if (m_descriptionMulti)
        m_descriptionMulti->setPlainText(text);
    if (m_descriptionLine)
        m_descriptionLine->setText(text);
}

// Reloads the grid and then tries to select the entry that was current before. For example, after
// Enregistrer stores a new entry under key 12, m_key is 12 and that row is selected again. If the
// store fails part way, the error is reported and the grid keeps only the rows loaded so far.
void ReferenceListView::fill()
{
    const qint64 keep = m_key;
    m_grid->setRowCount(0);
    try {
        if (isSector()) {
            for (const Sector &s : listSectors(m_store, sectorKind())) {
                const int row = m_grid->rowCount();
                m_grid->insertRow(row);
                auto *colour = new QTableWidgetItem;
                colour->setData(Qt::UserRole, s.key);
                // A colour that is not positive shows white.
                const ColourValue value = s.couleur > 0 ? ColourValue(qint64(s.couleur)) : 0xFFFFFFu;
                colour->setBackground(toQColor(value));
                m_grid->setItem(row, 0, colour);
                m_grid->setItem(row, 1, new QTableWidgetItem(s.nom));
                m_grid->setItem(row, 2, new QTableWidgetItem(s.description));
            }
        } else {
            for (const Grade &g : listGrades(m_store)) {
                const int row = m_grid->rowCount();
                m_grid->insertRow(row);
                auto *name = new QTableWidgetItem(g.libelle);
                name->setData(Qt::UserRole, g.key);
                m_grid->setItem(row, 0, name);
            }
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Remplir_grille"), module());
    }
    // The selection is cleared only after loading, so any selection the grid reported while its
    // rows changed is discarded.
    m_key = 0;
    m_selectedName.clear();
    selectKey(keep);
    // When the kept key is gone, for example after a deletion set m_key to 0, the first row is
    // taken. An empty grid leaves m_key at 0, so Modifier, Supprimer and Dupliquer then do
    // nothing.
    if (m_key == 0 && m_grid->rowCount() > 0)
        selectRow(0);
}

void ReferenceListView::selectRow(int row)
{
    // Rows out of range, such as the -1 sent when the grid is cleared, leave the selection
    // unchanged.
    if (row < 0 || row >= m_grid->rowCount())
        return;
    m_key = m_grid->item(row, 0)->data(Qt::UserRole).toLongLong();
    m_selectedName = m_grid->item(row, isSector() ? 1 : 0)->text();
    // setCurrentCell emits currentCellChanged, which calls back here for the same row. This test
    // then stops the repeat.
    if (m_grid->currentRow() != row)
        m_grid->setCurrentCell(row, isSector() ? 1 : 0);
}

// Searches the rows one by one for the key. If no row holds it, nothing changes.
void ReferenceListView::selectKey(qint64 key)
{
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (m_grid->item(row, 0)->data(Qt::UserRole).toLongLong() == key) {
            selectRow(row);
            return;
        }
    }
}

void ReferenceListView::Ajouter()
{
    // A key of 0 marks a new entry, so Enregistrer will save it without a version. The colour
    // starts as white.
    m_key = 0;
    m_selectedName.clear();
    m_name->clear();
    setDescriptionText(QString());
    if (m_colour)
        m_colour->setValue(0xFFFFFFu);
    showDetail(true);
}

void ReferenceListView::Modifier()
{
    if (m_key <= 0)
        return;
    try {
        if (isSector()) {
            if (m_selectedName == noSectorName) {
                message(this, QMessageBox::Critical, tr("Opération non autorisée"),
                        tr("Vous ne pouvez pas modifier ou supprimer ce secteur !"));
                return;
            }
            std::optional<Sector> s;
            // readVersioned runs the load and returns the entry's version. Enregistrer passes that
            // version back so the save can detect a change made elsewhere.
            m_version = readVersioned(m_store, sectorRecordRows(sectorKind(), m_key),
                                      [&] { s = loadSector(m_store, sectorKind(), m_key); });
            // A sector that is no longer found leaves the view on the list.
            if (!s)
                return;
            m_name->setText(s->nom);
            setDescriptionText(s->description);
            m_colour->setValue(s->couleur > 0 ? ColourValue(qint64(s->couleur)) : 0xFFFFFFu);
        } else {
            std::optional<Grade> g;
            m_version = readVersioned(m_store, gradeRecordRows(m_key), [&] { g = loadGrade(m_store, m_key); });
            // A grade that is no longer found still opens the detail, using the name shown in the
            // list.
            m_name->setText(g ? g->libelle : m_selectedName);
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Modifier_Click"), module());
        return;
    }
    showDetail(true);
}

void ReferenceListView::Enregistrer()
{
    try {
        if (isSector()) {
            Sector s;
            s.key = m_key;
            s.nom = m_name->text();
            s.description = descriptionText();
            s.couleur = double(m_colour->value());
            // saveSector returns the entry's key, which is new for an insert. fill then selects
            // the saved row. Only existing entries (key > 0) send their version for the conflict
            // check.
            m_key = saveSector(m_store, sectorKind(), s, m_key > 0 ? &m_version : nullptr);
        } else {
            m_key = saveGrade(m_store, Grade{m_key, m_name->text()}, m_key > 0 ? &m_version : nullptr);
        }
    } catch (const Refusal &r) {
        // A Refusal keeps the detail open with the user's input, so it can be corrected and saved
        // again.
        showRefusal(this, r, QMessageBox::Critical);
        return;
    } catch (const RecordChanged &e) {
        // Another workstation saved (or deleted) the entry meanwhile.
        if (offerReload(this, e))
            Modifier();
        else if (e.removed()) {
            showDetail(false);
            fill();
        }
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Enregistrer_Click"), module());
        return;
    }
    showDetail(false);
    fill();
}

void ReferenceListView::Revenir()
{
    // Edits are dropped. After Ajouter, m_key is 0, so fill falls back to the first row.
    showDetail(false);
    fill();
}

void ReferenceListView::Supprimer()
{
    if (m_key <= 0)
        return;
    if (isSector() && m_selectedName == noSectorName) {
        message(this, QMessageBox::Critical, tr("Opération non autorisée"), tr("Vous ne pouvez pas modifier ou supprimer ce secteur !"));
        return;
    }
    const QString question = isSector() ? tr("Etes vous certain de vouloir supprimer ce secteur ?")
                                        : tr("Etes vous certain de vouloir supprimer ce grade ?");
    if (!askYesNo(this, tr("Suppression d'un secteur"), question))
        return;
    // The initial value only matters once the call has returned, because every store failure
    // returns early.
    DeleteOutcome outcome = DeleteOutcome::Deleted;
    try {
        // The wait cursor lasts only for the delete call, since the object ends with the try
        // block.
        WaitCursor wait;
        outcome = isSector() ? deleteSector(m_store, sectorKind(), m_key) : deleteGrade(m_store, m_key);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), module());
        return;
    }
    // InUse and Protected leave the list and the selection as they were.
    if (outcome == DeleteOutcome::InUse) {
        const QString text = m_kind == Kind::ActivitySectors
            ? tr("Vous ne pouvez pas supprimer ce secteur d'activité, car il a déjà été affecté.")
            : m_kind == Kind::GeographicSectors ? tr("Vous ne pouvez pas supprimer ce secteur géographique, car il a déjà été affecté.")
                                                : tr("Vous ne pouvez pas supprimer ce grade, car il a déjà été affecté.");
        message(this, QMessageBox::Critical, tr("Impossible de supprimer"), text);
        return;
    }
    if (outcome == DeleteOutcome::Protected) {
        message(this, QMessageBox::Critical, tr("Opération non autorisée"), tr("Vous ne pouvez pas modifier ou supprimer ce secteur !"));
        return;
    }
    // After a deletion, clearing the key makes fill select the first remaining row.
    m_key = 0;
    fill();
}

void ReferenceListView::Dupliquer()
{
    if (!isSector() || m_key <= 0)
        return;
    const bool activity = m_kind == Kind::ActivitySectors;
    bool ok = false;
    const QString name = QInputDialog::getText(this,
                                               activity ? tr("Duplication du secteur d'activité") : tr("Duplication du secteur géographique"),
                                               activity ? tr("Tapez le nom du nouveau secteur d'activité")
                                                        : tr("Tapez le nom du nouveau secteur géographique"),
                                               QLineEdit::Normal, QString(), &ok);
    // Cancelling the dialog or giving an empty name ends the duplication without touching the
    // store.
    if (!ok || name.isEmpty())
        return;
    try {
        // duplicateSector returns the key of the copy, so fill selects the new row before the
        // success message appears.
        m_key = duplicateSector(m_store, sectorKind(), m_key, name);
    } catch (const Refusal &r) {
        showRefusal(this, r);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Dupliquer_Click"), module());
        return;
    }
    fill();
    message(this, QMessageBox::Information,
            activity ? tr("Duplication de secteur d'activité") : tr("Duplication de secteur géographique"),
            tr("La duplication du secteur a été réalisé avec succès."));
}

QString ReferenceListView::listTitle() const
{
    return m_kind == Kind::ActivitySectors     ? tr("Liste des secteurs d'activités")
           : m_kind == Kind::GeographicSectors ? tr("Liste des secteurs géographiques")
                                               : tr("Liste des grades");
}

void ReferenceListView::Imprimer()
{
    PreviewDocument document;
    document.title = listTitle();
    // The preview draws through paintList onto whichever printer it supplies. savePdf draws the
    // same list onto a high-resolution PDF printer that uses the shared printer's page layout.
    document.paint = [this](QPrinter *printer) { paintList(printer); };
    document.savePdf = [this](const QString &path) {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path);
        pdf.setDocName(listTitle());
        pdf.setCreator(QStringLiteral("Calvenor"));
        pdf.setPageLayout(sharedPrinter().pageLayout());
        paintList(&pdf);
        // Painting gives no sign of failure, so a PDF file that does not exist afterwards is
        // reported as a FileError for that path.
        if (!QFileInfo::exists(path))
            throw StoreError(ErrorCode::FileError, path);
    };
    // The procedure and module are the same kind of pair that the view's ErrorReporter calls use.
    document.procedure = QStringLiteral("Imprimer_Click");
    document.module = module();
    showPrintPreview(sharedPrinter(), document, this);
}

void ReferenceListView::paintList(QPrinter *printer) const
{
    QPainter painter(printer);
    // If the painter cannot start on the printer, nothing is drawn.
    if (!painter.isActive())
        return;
    // Measurements are in device pixels of the printable area, with the origin moved to 0,0.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRectF area(0, 0, page.width(), page.height());
    const QString title = listTitle();
    QFont titleFont(QStringLiteral("Arial"), 14, QFont::Bold);
    QFont bodyFont(QStringLiteral("Arial"), 10);
    // The footer uses Courier New for activity sectors and Verdana for the other kinds.
    QFont footerFont(m_kind == Kind::ActivitySectors ? QStringLiteral("Courier New") : QStringLiteral("Verdana"), 8);
    painter.setFont(titleFont);
    // The title band is two lines of the title font, the footer band is two lines of the footer
    // font, and each row is 1.5 lines of the body font. The header row fills the band just above
    // top.
    const qreal titleHeight = painter.fontMetrics().height() * 2;
    painter.setFont(footerFont);
    const qreal footerHeight = painter.fontMetrics().height() * 2;
    painter.setFont(bodyFont);
    const qreal rowHeight = painter.fontMetrics().height() * 1.5;
    const qreal top = area.top() + titleHeight + rowHeight;
    const qreal bottom = area.bottom() - footerHeight;
    // This is at least one row per page. For example, a 1000-pixel body with 30-pixel rows gives
    // 33 rows.
    const int rowsPerPage = std::max(1, int((bottom - top) / rowHeight));
    const int rows = m_grid->rowCount();
    // This rounds up: 100 rows at 40 per page gives (100 + 39) / 40 = 3 pages, with rows 80 to 99
    // on the last one. An empty list still prints one page with the title, header row and footer.
    const int pages = std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);

    // Columns: the colour box, the name, the description (sectors) or the name alone.
    QList<qreal> widths;
    QStringList headers;
    if (isSector()) {
        // The three widths (8%, 30% and 62% of the page) add up to the full width.
        widths = {area.width() * 0.08, area.width() * 0.3, area.width() * 0.62};
        headers = {tr("Couleur"), tr("Nom"), tr("Description")};
    } else {
        widths = {area.width()};
        headers = {tr("Nom")};
    }
    // The footer text comes from the shared values. When it is empty, a default with page number,
    // page count and date markers is used.
    QString footer = shared().Pied_de_page;
    if (footer.isEmpty())
        footer = QStringLiteral("          Page &P de &N          &D");

    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer->newPage();
        painter.setFont(titleFont);
        painter.drawText(QRectF(area.left(), area.top(), area.width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, title);
        painter.setFont(bodyFont);
        // Header row.
        qreal x = area.left();
        for (int c = 0; c < headers.size(); ++c) {
            const QRectF cell(x, top - rowHeight, widths[c], rowHeight);
            painter.fillRect(cell, QColor(228, 233, 242));
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, headers[c]);
            x += widths[c];
        }
        for (int i = 0; i < rowsPerPage; ++i) {
            const int row = p * rowsPerPage + i;
            if (row >= rows)
                break;
            const qreal y = top + i * rowHeight;
            x = area.left();
            for (int c = 0; c < headers.size(); ++c) {
                const QRectF cell(x, y, widths[c], rowHeight);
                const QTableWidgetItem *item = m_grid->item(row, c);
                // The colour column copies the item's background and draws no text. The other
                // cells cut their text with an ellipsis to fit the cell less its 4-pixel padding
                // on each side.
                if (isSector() && c == 0)
                    painter.fillRect(cell, item->background());
                painter.drawRect(cell);
                if (!(isSector() && c == 0))
                    painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                     painter.fontMetrics().elidedText(item->text(), Qt::ElideRight, int(cell.width() - 8)));
                x += widths[c];
            }
        }
        QString text = footer;
        // &P becomes the page number counted from 1, &N becomes the page count and &D becomes
        // today's date as dd/MM/yyyy. So the second of three pages reads "Page 2 de 3".
        text.replace(QStringLiteral("&P"), QString::number(p + 1))
            .replace(QStringLiteral("&N"), QString::number(pages))
            .replace(QStringLiteral("&D"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        painter.setFont(footerFont);
        painter.drawText(QRectF(area.left(), bottom, area.width(), footerHeight), Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
}

} // namespace calvenor::admin
