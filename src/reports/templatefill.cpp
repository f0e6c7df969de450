// Filling a copy of an authority's own template workbook (.xlsx): the model
// sheet (the template's first sheet) is copied once per person with its
// labels, borders, widths and styles, its repeated block laid out per item,
// and only the computed cells written; the summary sheet is added before it;
// the template's other sheets and styles stay as they are. The model sheet
// itself stays or goes as the authority's form wants.
#include "reports/workbookform.h"

#include "office/xmltree.h"
#include "office/zippackage.h"
#include "shell/refusal.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <map>
#include <set>

namespace calvenor::reports {

namespace {

// Every workbook message here is translated under one shared context.
QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::reports::Workbooks", text);
}

// Namespace of the spreadsheet elements. The prefix each document binds to it is looked up rather
// than assumed, so templates using a prefixed form still match.
const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// Namespace of the r:id attributes that link sheets and worksheet elements to other package parts.
const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
// Relationship type and content type given to every added sheet, in workbook.xml.rels and in
// [Content_Types].xml respectively.
const QString kWorksheetType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
const QString kWorksheetContent = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");

// Every failure to read or rebuild the template ends in this one Refusal, so the user sees the
// same message whichever part was at fault.
[[noreturn]] void unreadable()
{
    throw Refusal(exportRefusalTitle(), tr("Le modèle de classeur n'est pas un fichier .xlsx lisible."));
}

// Refuses in the same way whether the part is missing, is not XML, or has no root element.
XmlDocument parse(ZipEntries &entries, const QString &name)
{
    ZipEntry *e = findEntry(entries, name);
    if (!e)
        unreadable();
    std::optional<XmlDocument> doc = XmlDocument::parse(e->data);
    if (!doc || !doc->root)
        unreadable();
    return std::move(*doc);
}

// Replaces the bytes of an existing entry of that name, or adds the part as a new entry.
void store(ZipEntries &entries, const QString &name, const XmlDocument &doc)
{
    const QByteArray bytes = doc.serialise();
    if (ZipEntry *e = findEntry(entries, name))
        e->data = bytes;
    else
        entries.push_back({name, bytes, false});
}

void removeEntry(ZipEntries &entries, const QString &name)
{
    std::erase_if(entries, [&](const ZipEntry &e) { return e.name == name; });
}

// Element names with the document's prefix for a namespace.
struct Names {
    QString prefix;
    // An empty prefix means the namespace is the default one, so names stay unprefixed. With
    // prefix "x", "row" becomes "x:row".
    QString operator()(const QString &local) const { return prefix.isEmpty() ? local : prefix + QLatin1Char(':') + local; }
};

// "x:sheet" gives "sheet", and a name without a colon is returned whole. Elements are compared by
// local name so any prefix a template uses still matches.
QString localName(const QString &qualified)
{
    const int colon = qualified.indexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// The first element child with that local name, or null. Text and other node kinds are skipped.
XmlNode *child(XmlNode *parent, const QString &local)
{
    for (auto &c : parent->children)
        if (c->kind == XmlNode::Element && localName(c->name) == local)
            return c.get();
    return nullptr;
}

std::vector<XmlNode *> children(XmlNode *parent, const QString &local)
{
    std::vector<XmlNode *> list;
    for (auto &c : parent->children)
        if (c->kind == XmlNode::Element && localName(c->name) == local)
            list.push_back(c.get());
    return list;
}

// Removes only the first attribute whose qualified name matches exactly, prefix included.
void removeAttribute(XmlNode *n, const QString &qualified)
{
    for (qsizetype i = 0; i < n->attributes.size(); ++i)
        if (n->attributes.at(i).qualifiedName() == qualified) {
            n->attributes.remove(i);
            return;
        }
}

// The prefix `node` itself binds to the relationships namespace, or `fallback`.
QString relationshipsPrefixAt(const XmlNode *node, const QString &fallback)
{
    for (const QXmlStreamAttribute &a : node->attributes) {
        const QString name = a.qualifiedName().toString();
        // The attribute "xmlns:r" bound to the relationships namespace gives "r", the text after
        // "xmlns:".
        if (name.startsWith(QLatin1String("xmlns:")) && a.value() == kRelNs)
            return name.mid(6);
    }
    return fallback;
}

void removeChildren(XmlNode *parent, const QString &local)
{
    // Removes every element child with that local name, whatever its prefix, and leaves text nodes
    // in place.
    std::erase_if(parent->children, [&](const std::unique_ptr<XmlNode> &c) {
        return c->kind == XmlNode::Element && localName(c->name) == local;
    });
}

// Inserts `node` into `parent` before the first child whose local name is in
// `before` (the schema's order), or at the end.
XmlNode *insertOrdered(XmlNode *parent, std::unique_ptr<XmlNode> node, const QStringList &before)
{
    // For example, with before = {sheetData}, a new cols element lands just ahead of sheetData
    // wherever that element sits.
    for (std::size_t i = 0; i < parent->children.size(); ++i) {
        const XmlNode &c = *parent->children[i];
        if (c.kind == XmlNode::Element && before.contains(localName(c.name)))
            return parent->insert(i, std::move(node));
    }
    return parent->append(std::move(node));
}

std::pair<int, int> parseRef(const QString &ref)
{
    int i = 0, column = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        // Column letters read as base-26 digits: "AB12" gives A = 1, then 1 × 26 + 2 = 28, so the
        // result is {12, 28}, row first, then column. A reference without digits yields row 0.
        column = column * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {ref.mid(i).toInt(), column};
}

QString argb(weeks::Colour c)
{
    // The colour keeps red in its low byte, so the bytes are swapped into RRGGBB and prefixed with
    // full alpha: 0x0000FF gives "FFFF0000".
    const quint32 rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return QStringLiteral("FF%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

// ---------------------------------------------------------------------------
// The template's styles, with the looks of the written cells appended.
class Styles {
public:
    // Finds fonts, fills, borders and cellXfs, creating each one at its place in the stylesheet
    // when missing. It then seeds the entries that index 0 (and fill 1) must refer to before any
    // look is appended.
    explicit Styles(XmlDocument &doc) : m_doc(doc)
    {
        m_n.prefix = doc.prefixOf(kMainNs, QString());
        XmlNode *root = doc.root.get();
        m_fonts = ensure(root, QStringLiteral("fonts"));
        m_fills = ensure(root, QStringLiteral("fills"));
        m_borders = ensure(root, QStringLiteral("borders"));
        m_xfs = ensure(root, QStringLiteral("cellXfs"));
        // Custom number format ids continue after the highest one the template already uses, and
        // never start below 164.
        if (XmlNode *formats = child(root, QStringLiteral("numFmts")))
            for (XmlNode *f : children(formats, QStringLiteral("numFmt")))
                m_nextFormat = std::max(m_nextFormat, f->attribute(QStringLiteral("numFmtId")).toInt() + 1);
        if (children(m_fonts, QStringLiteral("font")).empty())
            m_fonts->append(XmlNode::element(m_n(QStringLiteral("font"))));
        // Spreadsheet readers reserve fills 0 and 1 for the "none" and "gray125" patterns. A
        // template with fewer fills gets them first, so appended fills start at index 2 or later.
        while (children(m_fills, QStringLiteral("fill")).size() < 2) {
            auto fill = XmlNode::element(m_n(QStringLiteral("fill")));
            auto pattern = XmlNode::element(m_n(QStringLiteral("patternFill")));
            pattern->setAttribute(QStringLiteral("patternType"), children(m_fills, QStringLiteral("fill")).empty() ? QStringLiteral("none") : QStringLiteral("gray125"));
            fill->append(std::move(pattern));
            m_fills->append(std::move(fill));
        }
        // An empty border and an empty xf are added when the lists are empty, giving index 0
        // something to point to for looks without a border.
        if (children(m_borders, QStringLiteral("border")).empty())
            m_borders->append(XmlNode::element(m_n(QStringLiteral("border"))));
        if (children(m_xfs, QStringLiteral("xf")).empty())
            m_xfs->append(XmlNode::element(m_n(QStringLiteral("xf"))));
    }

    // Returns the cellXfs index for a look, appending a font, fill, border and number format as
    // the look requires. Results are cached by the look's fields and the wrap flag, so equal looks
    // written on many sheets share one index.
    int xf(const WorkbookLook &look, bool wrap)
    {
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(look.fill ? qint64(*look.fill) : -1)
                                .arg(look.font ? qint64(*look.font) : -1)
                                .arg(int(look.bold))
                                .arg(int(look.border))
                                .arg(look.numberFormat)
                                .arg(int(wrap));
        if (const auto it = m_cache.constFind(key); it != m_cache.cend())
            return *it;
        // Each part the look leaves unset stays at index 0: the template's first font, fill 0 (no
        // pattern) and border 0.
        int font = 0, fill = 0, border = 0, format = 0;
        // A bold or coloured look gets its own font, always 10 pt Arial, rather than inheriting
        // the template's first font.
        if (look.bold || look.font) {
            auto f = XmlNode::element(m_n(QStringLiteral("font")));
            if (look.bold)
                f->append(XmlNode::element(m_n(QStringLiteral("b"))));
            auto size = XmlNode::element(m_n(QStringLiteral("sz")));
            size->setAttribute(QStringLiteral("val"), QStringLiteral("10"));
            f->append(std::move(size));
            if (look.font) {
                auto colour = XmlNode::element(m_n(QStringLiteral("color")));
                colour->setAttribute(QStringLiteral("rgb"), argb(*look.font));
                f->append(std::move(colour));
            }
            auto name = XmlNode::element(m_n(QStringLiteral("name")));
            name->setAttribute(QStringLiteral("val"), QStringLiteral("Arial"));
            f->append(std::move(name));
            font = append(m_fonts, std::move(f));
        }
        if (look.fill) {
            auto f = XmlNode::element(m_n(QStringLiteral("fill")));
            auto pattern = XmlNode::element(m_n(QStringLiteral("patternFill")));
            pattern->setAttribute(QStringLiteral("patternType"), QStringLiteral("solid"));
            auto fg = XmlNode::element(m_n(QStringLiteral("fgColor")));
            fg->setAttribute(QStringLiteral("rgb"), argb(*look.fill));
            pattern->append(std::move(fg));
            auto bg = XmlNode::element(m_n(QStringLiteral("bgColor")));
            bg->setAttribute(QStringLiteral("indexed"), QStringLiteral("64"));
            pattern->append(std::move(bg));
            f->append(std::move(pattern));
            fill = append(m_fills, std::move(f));
        }
        // A bordered look gets a thin black line on all four sides; the diagonal element is
        // present but has no style.
        if (look.border) {
            auto b = XmlNode::element(m_n(QStringLiteral("border")));
            for (const char *side : {"left", "right", "top", "bottom"}) {
                auto s = XmlNode::element(m_n(QString::fromLatin1(side)));
                s->setAttribute(QStringLiteral("style"), QStringLiteral("thin"));
                auto colour = XmlNode::element(m_n(QStringLiteral("color")));
                colour->setAttribute(QStringLiteral("rgb"), QStringLiteral("FF000000"));
                s->append(std::move(colour));
                b->append(std::move(s));
            }
            b->append(XmlNode::element(m_n(QStringLiteral("diagonal"))));
            border = append(m_borders, std::move(b));
        }
        // Each new look with a number format appends its own numFmt, creating numFmts as the
        // stylesheet's first child when the template has none. The count attribute is then
        // refreshed.
        if (!look.numberFormat.isEmpty()) {
            XmlNode *formats = child(m_doc.root.get(), QStringLiteral("numFmts"));
            if (!formats)
                formats = m_doc.root->insert(0, XmlNode::element(m_n(QStringLiteral("numFmts"))));
            auto f = XmlNode::element(m_n(QStringLiteral("numFmt")));
            format = m_nextFormat++;
            f->setAttribute(QStringLiteral("numFmtId"), QString::number(format));
            f->setAttribute(QStringLiteral("formatCode"), look.numberFormat);
            formats->append(std::move(f));
            formats->setAttribute(QStringLiteral("count"), QString::number(children(formats, QStringLiteral("numFmt")).size()));
        }
        auto x = XmlNode::element(m_n(QStringLiteral("xf")));
        x->setAttribute(QStringLiteral("numFmtId"), QString::number(format));
        x->setAttribute(QStringLiteral("fontId"), QString::number(font));
        x->setAttribute(QStringLiteral("fillId"), QString::number(fill));
        x->setAttribute(QStringLiteral("borderId"), QString::number(border));
        x->setAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        // The apply flags are set only for the parts that differ from index 0.
        if (format)
            x->setAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
        if (font)
            x->setAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
        if (fill)
            x->setAttribute(QStringLiteral("applyFill"), QStringLiteral("1"));
        if (border)
            x->setAttribute(QStringLiteral("applyBorder"), QStringLiteral("1"));
        // Cells whose text holds line breaks are top-aligned and wrapped, so every line shows.
        if (wrap) {
            x->setAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
            auto a = XmlNode::element(m_n(QStringLiteral("alignment")));
            a->setAttribute(QStringLiteral("vertical"), QStringLiteral("top"));
            a->setAttribute(QStringLiteral("wrapText"), QStringLiteral("1"));
            x->append(std::move(a));
        }
        const int index = append(m_xfs, std::move(x));
        m_cache.insert(key, index);
        return index;
    }

private:
    // Finds the list or inserts it before the first element that follows it in the stylesheet's
    // order. A missing "fills", for example, goes before borders, cellStyleXfs, cellXfs or any of
    // the later elements listed.
    XmlNode *ensure(XmlNode *root, const QString &local)
    {
        if (XmlNode *n = child(root, local))
            return n;
        static const QStringList order = {QStringLiteral("numFmts"), QStringLiteral("fonts"), QStringLiteral("fills"),
                                          QStringLiteral("borders"), QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs")};
        const QStringList after = order.mid(order.indexOf(local) + 1) + QStringList{QStringLiteral("cellStyles"), QStringLiteral("dxfs"),
                                                                                    QStringLiteral("tableStyles"), QStringLiteral("colors"),
                                                                                    QStringLiteral("extLst")};
        return insertOrdered(root, XmlNode::element(m_n(local)), after);
    }
    // Appends the item and rewrites the list's count. The new item's index is count − 1, so a
    // third font gets index 2.
    static int append(XmlNode *list, std::unique_ptr<XmlNode> item)
    {
        const QString local = localName(item->name);
        list->append(std::move(item));
        const int count = int(children(list, local).size());
        list->setAttribute(QStringLiteral("count"), QString::number(count));
        return count - 1;
    }

    XmlDocument &m_doc;
    Names m_n;
    XmlNode *m_fonts = nullptr;
    XmlNode *m_fills = nullptr;
    XmlNode *m_borders = nullptr;
    XmlNode *m_xfs = nullptr;
    // Ids below 164 are the built-in number formats.
    int m_nextFormat = 164;
    // Cache key: fill, font colour (−1 when unset), bold, border, format code and wrap, joined
    // with "|".
    QHash<QString, int> m_cache;
};

// ---------------------------------------------------------------------------
// One worksheet being written: its rows and cells by number.
class SheetWriter {
public:
    // Breaks the worksheet into a map of rows, each holding its cells by column. Rows can then be
    // moved and cells created in any order before finish() rebuilds sheetData in sorted order.
    SheetWriter(XmlDocument doc, Styles &styles) : m_doc(std::move(doc)), m_styles(styles)
    {
        m_n.prefix = m_doc.prefixOf(kMainNs, QString());
        XmlNode *root = m_doc.root.get();
        m_data = child(root, QStringLiteral("sheetData"));
        // A worksheet without sheetData gets one, inserted before whichever of the elements that
        // follow it comes first.
        if (!m_data)
            m_data = insertOrdered(root, XmlNode::element(m_n(QStringLiteral("sheetData"))), afterSheetData());
        for (std::size_t i = 0; i < m_data->children.size(); ++i) {
            XmlNode *row = m_data->children[i].get();
            if (row->kind != XmlNode::Element || localName(row->name) != QLatin1String("row"))
                continue;
            Row r;
            // Rows without a positive r attribute are dropped.
            const int number = row->attribute(QStringLiteral("r")).toInt();
            for (auto &c : row->children)
                if (c->kind == XmlNode::Element && localName(c->name) == QLatin1String("c"))
                    r.cells[parseRef(c->attribute(QStringLiteral("r"))).second] = c->clone();
            // The row node keeps its own attributes, such as height and style, but not its cells,
            // which finish() appends again.
            r.node = row->clone();
            r.node->children.clear();
            if (number > 0)
                m_rows[number] = std::move(r);
        }
        // A single-cell reference such as "B2" is read as B2:B2. Merges taken from the model carry
        // no look.
        if (XmlNode *merges = child(root, QStringLiteral("mergeCells")))
            for (XmlNode *m : children(merges, QStringLiteral("mergeCell"))) {
                const QStringList ends = m->attribute(QStringLiteral("ref")).split(QLatin1Char(':'));
                const auto a = parseRef(ends.value(0));
                const auto b = parseRef(ends.value(1, ends.value(0)));
                m_merges.push_back({a.first, a.second, b.first, b.second, std::nullopt});
            }
    }

    // The model's block repeated, the rows below moved.
    void layOutBlock(int first, int rows, int copies)
    {
        // An empty block or a single copy leaves the rows and merges as they are.
        if (rows <= 0 || copies == 1)
            return;
        // Example with first 10, rows 3, copies 4: rows 10–12 become 10–21 as four clones, and a
        // row 13 below the block moves to 13 + 3 × 3 = 22.
        std::map<int, Row> moved;
        for (auto &[number, row] : m_rows) {
            if (number < first) {
                moved[number] = std::move(row);
            } else if (number < first + rows) {
                for (int k = 0; k < copies; ++k)
                    moved[number + rows * k] = row.clone();
            } else {
                moved[number + rows * (copies - 1)] = std::move(row);
            }
        }
        m_rows = std::move(moved);
        std::vector<WorkbookMerge> merges;
        // Merges wholly above the block stay and merges wholly inside it are cloned per copy.
        // Merges below it shift by the same amount as the rows. A merge straddling the block's
        // first or last row is dropped.
        for (const WorkbookMerge &m : m_merges) {
            if (m.row < first) {
                if (m.lastRow < first)
                    merges.push_back(m);
            } else if (m.row < first + rows) {
                if (m.lastRow < first + rows)
                    for (int k = 0; k < copies; ++k)
                        merges.push_back({m.row + rows * k, m.column, m.lastRow + rows * k, m.lastColumn, m.look});
            } else {
                const int shift = rows * (copies - 1);
                merges.push_back({m.row + shift, m.column, m.lastRow + shift, m.lastColumn, m.look});
            }
        }
        m_merges = std::move(merges);
    }

    // Merges are placed and styled first, then the cell values, which may restyle a cell of a
    // merge, then row heights and column widths.
    void write(const WorkbookSheet &sheet)
    {
        // Merges: the sheet's own first (those that overlap one already
        // placed dropped), then the model's that do not overlap them.
        std::vector<WorkbookMerge> merges;
        for (const WorkbookMerge &m : sheet.merges) {
            bool clash = false;
            for (const WorkbookMerge &o : merges)
                clash = clash || overlaps(m, o);
            if (!clash)
                merges.push_back(m);
        }
        const std::size_t own = merges.size();
        // A model merge is tested only against the sheet's own merges, the first `own` entries,
        // not against other model merges.
        for (const WorkbookMerge &m : m_merges) {
            bool clash = false;
            for (std::size_t i = 0; i < own && !clash; ++i)
                clash = overlaps(m, merges[i]);
            if (!clash)
                merges.push_back(m);
        }
        m_merges = std::move(merges);
        // Only the sheet's own merges can carry a look. It is put on every cell of the range so
        // borders and fill cover the whole area, and wraps when the range's first cell has a line
        // break.
        for (std::size_t i = 0; i < own; ++i) {
            const WorkbookMerge &m = m_merges[i];
            if (!m.look)
                continue;
            const WorkbookCell *first = sheet.find(m.row, m.column);
            const int s = m_styles.xf(*m.look, first && first->text.contains(QLatin1Char('\n')));
            for (int r = m.row; r <= m.lastRow; ++r)
                for (int c = m.column; c <= m.lastColumn; ++c)
                    cell(r, c)->setAttribute(QStringLiteral("s"), QString::number(s));
        }
        // Each written cell loses its previous content and type, and keeps its style unless the
        // value has a look. It then takes a formula with a cached number (0 when none), a plain
        // number, or an inline string. An empty text leaves the cell blank but styled.
        for (const auto &[at, value] : sheet.cells) {
            XmlNode *c = cell(at.first, at.second);
            std::erase_if(c->children, [](const std::unique_ptr<XmlNode> &n) { return n->kind == XmlNode::Element; });
            c->children.clear();
            removeAttribute(c, QStringLiteral("t"));
            if (value.look)
                c->setAttribute(QStringLiteral("s"), QString::number(m_styles.xf(*value.look, value.text.contains(QLatin1Char('\n')))));
            if (!value.formula.isEmpty()) {
                auto f = XmlNode::element(m_n(QStringLiteral("f")));
                f->append(XmlNode::textNode(value.formula));
                c->append(std::move(f));
                auto v = XmlNode::element(m_n(QStringLiteral("v")));
                // Written with 17 significant digits so a double reads back unchanged: 0.1 is
                // written as 0.10000000000000001.
                v->append(XmlNode::textNode(QString::number(value.number.value_or(0), 'g', 17)));
                c->append(std::move(v));
            } else if (value.number) {
                auto v = XmlNode::element(m_n(QStringLiteral("v")));
                v->append(XmlNode::textNode(QString::number(*value.number, 'g', 17)));
                c->append(std::move(v));
            } else if (!value.text.isEmpty()) {
                c->setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                auto is = XmlNode::element(m_n(QStringLiteral("is")));
                auto t = XmlNode::element(m_n(QStringLiteral("t")));
                // Keeps leading and trailing spaces of the text in the cell.
                t->setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                t->append(XmlNode::textNode(value.text));
                is->append(std::move(t));
                c->append(std::move(is));
            }
        }
        // customHeight makes the reader keep the given height instead of fitting the row to its
        // content.
        for (const auto &[number, height] : sheet.rowHeights) {
            Row &r = row(number);
            r.node->setAttribute(QStringLiteral("ht"), QString::number(height));
            r.node->setAttribute(QStringLiteral("customHeight"), QStringLiteral("1"));
        }
        // Any column width replaces the model's whole cols element. The new one goes before
        // sheetData, where the schema places it.
        if (!sheet.columnWidths.empty()) {
            XmlNode *root = m_doc.root.get();
            removeChildren(root, QStringLiteral("cols"));
            auto cols = XmlNode::element(m_n(QStringLiteral("cols")));
            for (const auto &[column, width] : sheet.columnWidths) {
                auto col = XmlNode::element(m_n(QStringLiteral("col")));
                col->setAttribute(QStringLiteral("min"), QString::number(column));
                col->setAttribute(QStringLiteral("max"), QString::number(column));
                col->setAttribute(QStringLiteral("width"), QString::number(width));
                col->setAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
                cols->append(std::move(col));
            }
            insertOrdered(root, std::move(cols), {QStringLiteral("sheetData")});
        }
    }

    // A copy: no tab selected, no link to the model's drawings, tables or
    // printer settings (they belong to the model's part).
    void detach()
    {
        XmlNode *root = m_doc.root.get();
        if (XmlNode *views = child(root, QStringLiteral("sheetViews")))
            for (XmlNode *v : children(views, QStringLiteral("sheetView")))
                removeAttribute(v, QStringLiteral("tabSelected"));
        // These elements refer through relationships to parts owned by the model's sheet. The
        // added sheet is given no relationships part of its own, so it has nothing to resolve them
        // against.
        for (const char *local : {"drawing", "legacyDrawing", "legacyDrawingHF", "tableParts", "picture", "oleObjects", "controls",
                                  "hyperlinks"})
            removeChildren(root, QString::fromLatin1(local));
        // The printer settings' link (its only prefixed "id"), under whatever
        // prefix the template binds to the relationships namespace.
        if (XmlNode *setup = child(root, QStringLiteral("pageSetup")))
            for (qsizetype i = setup->attributes.size() - 1; i >= 0; --i) {
                const QString name = setup->attributes.at(i).qualifiedName().toString();
                if (name.contains(QLatin1Char(':')) && localName(name) == QLatin1String("id") && !name.startsWith(QLatin1String("xmlns:")))
                    setup->attributes.remove(i);
            }
        // Formulas shared with the model's cells and the sheet's dimension
        // are recomputed by the reader.
        removeChildren(root, QStringLiteral("dimension"));
    }

    QByteArray finish()
    {
        // sheetData is rebuilt from the maps, whose order keeps rows and cells ascending. Each row
        // and cell is renumbered from its key.
        m_data->children.clear();
        for (auto &[number, r] : m_rows) {
            r.node->setAttribute(QStringLiteral("r"), QString::number(number));
            // spans describes the row's former cells and can be wrong after the block layout or
            // the addition of cells.
            removeAttribute(r.node.get(), QStringLiteral("spans"));
            for (auto &[column, c] : r.cells) {
                c->setAttribute(QStringLiteral("r"), cellName(number, column));
                r.node->append(std::move(c));
            }
            r.cells.clear();
            m_data->append(std::move(r.node));
        }
        XmlNode *root = m_doc.root.get();
        // mergeCells is rebuilt from m_merges, or left out when there is none.
        removeChildren(root, QStringLiteral("mergeCells"));
        if (!m_merges.empty()) {
            auto merges = XmlNode::element(m_n(QStringLiteral("mergeCells")));
            merges->setAttribute(QStringLiteral("count"), QString::number(m_merges.size()));
            for (const WorkbookMerge &m : m_merges) {
                auto mc = XmlNode::element(m_n(QStringLiteral("mergeCell")));
                mc->setAttribute(QStringLiteral("ref"), cellName(m.row, m.column) + QLatin1Char(':') + cellName(m.lastRow, m.lastColumn));
                merges->append(std::move(mc));
            }
            insertOrdered(root, std::move(merges), afterMergeCells());
        }
        return m_doc.serialise();
    }

private:
    // A row node without its cells, plus the cells by column. clone() makes a deep copy for each
    // repeat of the block.
    struct Row {
        std::unique_ptr<XmlNode> node;
        std::map<int, std::unique_ptr<XmlNode>> cells;
        Row clone() const
        {
            Row r;
            r.node = node->clone();
            for (const auto &[column, c] : cells)
                r.cells[column] = c->clone();
            return r;
        }
    };

    // Elements that follow sheetData in the worksheet's order, used to insert sheetData and
    // mergeCells at their proper place.
    static QStringList afterSheetData()
    {
        return {QStringLiteral("sheetCalcPr"), QStringLiteral("sheetProtection"), QStringLiteral("protectedRanges"),
                QStringLiteral("scenarios"), QStringLiteral("autoFilter"), QStringLiteral("sortState"), QStringLiteral("dataConsolidate"),
                QStringLiteral("customSheetViews"), QStringLiteral("mergeCells"), QStringLiteral("phoneticPr"),
                QStringLiteral("conditionalFormatting"), QStringLiteral("dataValidations"), QStringLiteral("hyperlinks"),
                QStringLiteral("printOptions"), QStringLiteral("pageMargins"), QStringLiteral("pageSetup"), QStringLiteral("headerFooter"),
                QStringLiteral("rowBreaks"), QStringLiteral("colBreaks"), QStringLiteral("customProperties"), QStringLiteral("cellWatches"),
                QStringLiteral("ignoredErrors"), QStringLiteral("smartTags"), QStringLiteral("drawing"), QStringLiteral("legacyDrawing"),
                QStringLiteral("legacyDrawingHF"), QStringLiteral("picture"), QStringLiteral("oleObjects"), QStringLiteral("controls"),
                QStringLiteral("webPublishItems"), QStringLiteral("tableParts"), QStringLiteral("extLst")};
    }
    // Only those after mergeCells: from phoneticPr onward.
    static QStringList afterMergeCells() { return afterSheetData().mid(afterSheetData().indexOf(QStringLiteral("mergeCells")) + 1); }

    // Creates an empty row node on first use, for a height or a cell on a row the model did not
    // have.
    Row &row(int number)
    {
        Row &r = m_rows[number];
        if (!r.node)
            r.node = XmlNode::element(m_n(QStringLiteral("row")));
        return r;
    }
    // Returns the cell, creating it empty when absent. Its r attribute is set by finish().
    XmlNode *cell(int number, int column)
    {
        Row &r = row(number);
        std::unique_ptr<XmlNode> &c = r.cells[column];
        if (!c)
            c = XmlNode::element(m_n(QStringLiteral("c")));
        return c.get();
    }

    XmlDocument m_doc;
    Styles &m_styles;
    Names m_n;
    XmlNode *m_data = nullptr;
    std::map<int, Row> m_rows;
    std::vector<WorkbookMerge> m_merges;
};

// Starting point of the summary sheet: no model rows, styles or merges, just one view, a default
// row height and default margins.
const QString kEmptySheet = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
    "<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>");

// A sheet as listed in the template's workbook.xml, together with the package part its
// relationship points to.
struct TemplateSheet {
    QString name;
    // The sheet's r:id, naming an entry of workbook.xml.rels.
    QString relId;
    QString sheetId;
    QString part; // "xl/worksheets/sheet1.xml"
};

// Targets are relative to xl/ unless absolute: "worksheets/sheet1.xml" and
// "/xl/worksheets/sheet1.xml" both give "xl/worksheets/sheet1.xml".
QString partOf(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

// Counts the sheets listed in workbook.xml. An unreadable package, a missing part or a parse
// failure gives 0 rather than a Refusal.
int templateSheetCount(const QByteArray &templateBytes)
{
    std::optional<ZipEntries> entries = readZip(templateBytes);
    if (!entries)
        return 0;
    ZipEntry *e = findEntry(*entries, QStringLiteral("xl/workbook.xml"));
    if (!e)
        return 0;
    std::optional<XmlDocument> doc = XmlDocument::parse(e->data);
    if (!doc || !doc->root)
        return 0;
    XmlNode *sheets = child(doc->root.get(), QStringLiteral("sheets"));
    return sheets ? int(children(sheets, QStringLiteral("sheet")).size()) : 0;
}

// Reads the four shared parts and writes the summary and one sheet per person into new parts. It
// then reorders workbook.xml, adds relationships and content types, drops the calculation chain
// and, unless kept, the model, and zips the result. Any unreadable part or failed zip throws the
// one Refusal.
QByteArray fillTemplateWorkbook(const QByteArray &templateBytes, const Workbook &workbook)
{
    std::optional<ZipEntries> read = readZip(templateBytes);
    if (!read)
        unreadable();
    ZipEntries entries = std::move(*read);
    XmlDocument book = parse(entries, QStringLiteral("xl/workbook.xml"));
    XmlDocument rels = parse(entries, QStringLiteral("xl/_rels/workbook.xml.rels"));
    XmlDocument types = parse(entries, QStringLiteral("[Content_Types].xml"));
    XmlDocument stylesDoc = parse(entries, QStringLiteral("xl/styles.xml"));
    Names n{book.prefixOf(kMainNs, QString())};
    // Some writers bind the relationships namespace on each sheet element
    // rather than on the root: the added sheets need it bound on the root.
    QString r = book.prefixOf(kRelNs, QString());
    if (r.isEmpty()) {
        // Uses "r" unless the root already binds "xmlns:r" to another namespace, then tries "rr",
        // "rrr" and so on until a prefix is free.
        r = QStringLiteral("r");
        while (!book.root->attribute(QStringLiteral("xmlns:") + r).isEmpty())
            r += QLatin1Char('r');
        book.root->setAttribute(QStringLiteral("xmlns:") + r, kRelNs);
    }

    // The template's sheets in order.
    XmlNode *sheetsNode = child(book.root.get(), QStringLiteral("sheets"));
    if (!sheetsNode)
        unreadable();
    QHash<QString, QString> targets;
    int nextRel = 1;
    // New relationship ids continue after the highest trailing number already used, so "rId7"
    // makes the next one "rId8".
    for (XmlNode *rel : children(rels.root.get(), QStringLiteral("Relationship"))) {
        targets.insert(rel->attribute(QStringLiteral("Id")), rel->attribute(QStringLiteral("Target")));
        static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
        const auto m = digits.match(rel->attribute(QStringLiteral("Id")));
        if (m.hasMatch())
            nextRel = std::max(nextRel, m.captured(1).toInt() + 1);
    }
    std::vector<TemplateSheet> sheets;
    int nextSheetId = 1;
    for (XmlNode *s : children(sheetsNode, QStringLiteral("sheet"))) {
        // The r:id is read under the prefix the sheet element itself binds, if it binds one, else
        // under the root's prefix.
        TemplateSheet t{s->attribute(QStringLiteral("name")), s->attribute(relationshipsPrefixAt(s, r) + QStringLiteral(":id")),
                        s->attribute(QStringLiteral("sheetId")), {}};
        t.part = partOf(targets.value(t.relId));
        // New sheetIds continue after the highest one in use.
        nextSheetId = std::max(nextSheetId, t.sheetId.toInt() + 1);
        sheets.push_back(t);
    }
    // The first sheet is the model. Its part must exist and parse, because every person's sheet is
    // a copy of it.
    if (sheets.empty() || !findEntry(entries, sheets.front().part))
        unreadable();
    const TemplateSheet model = sheets.front();
    const QByteArray modelBytes = findEntry(entries, model.part)->data;
    if (!XmlDocument::parse(modelBytes))
        unreadable();

    Styles styles(stylesDoc);
    // Names already taken: every template sheet, except the model when it is dropped, whose name
    // is then not reserved.
    QStringList used;
    for (const TemplateSheet &t : sheets)
        if (workbook.keepModel || t.part != model.part)
            used << t.name;

    // The new sheets: name, part.
    struct NewSheet {
        QString name;
        QString part;
        QString relId;
        QString sheetId;
    };
    std::vector<NewSheet> added;
    int partNumber = 1;
    // The first free part name: "xl/worksheets/calvenor1.xml", then 2 and so on, skipping any name
    // the template already has.
    const auto newPart = [&]() {
        QString part;
        do
            part = QStringLiteral("xl/worksheets/calvenor%1.xml").arg(partNumber++);
        while (findEntry(entries, part));
        return part;
    };
    // Each added sheet gets a new part, relationship id and sheetId, in the order the sheets are
    // added.
    const auto addSheet = [&](const QString &name, const QByteArray &bytes) {
        NewSheet s{name, newPart(), QStringLiteral("rId%1").arg(nextRel++), QString::number(nextSheetId++)};
        entries.push_back({s.part, bytes, false});
        added.push_back(s);
    };
    std::optional<NewSheet> summary;
    // The summary is written first, so when present it is added[0]. That is why the loop placing
    // the persons' sheets starts at 1 in that case.
    if (workbook.summary) {
        const QString name = uniqueSheetName(workbook.summary->name, used);
        std::optional<XmlDocument> doc = XmlDocument::parse(kEmptySheet.toUtf8());
        SheetWriter w(std::move(*doc), styles);
        w.write(*workbook.summary);
        addSheet(name, w.finish());
        summary = added.back();
    }
    for (const WorkbookSheet &person : workbook.persons) {
        const QString name = uniqueSheetName(person.name, used);
        // Each person's sheet parses the model afresh, so changes made to one copy never reach the
        // next.
        SheetWriter w(std::move(*XmlDocument::parse(modelBytes)), styles);
        w.detach();
        // detach() runs first, then the block is repeated, and only then do the person's values
        // land on the shifted row numbers.
        if (person.personSheet)
            w.layOutBlock(person.blockFirst, person.blockRows, person.blockCopies);
        w.write(person);
        addSheet(name, w.finish());
    }

    // workbook.xml: summary, the model (kept or not), the persons, the others.
    std::vector<std::unique_ptr<XmlNode>> old;
    // The sheet elements are taken out and put back in the new order. Other children of sheets are
    // not put back.
    for (auto &c : sheetsNode->children)
        old.push_back(std::move(c));
    sheetsNode->children.clear();
    const auto sheetNode = [&](const NewSheet &s) {
        auto e = XmlNode::element(n(QStringLiteral("sheet")));
        e->setAttribute(QStringLiteral("name"), s.name);
        e->setAttribute(QStringLiteral("sheetId"), s.sheetId);
        e->setAttribute(r + QStringLiteral(":id"), s.relId);
        return e;
    };
    // Old index -> new index, for the names bound to a sheet.
    std::vector<int> newIndex(sheets.size(), -1);
    int index = 0;
    if (summary) {
        sheetsNode->append(sheetNode(*summary));
        ++index;
    }
    std::size_t oldSheet = 0;
    for (auto &node : old) {
        if (node->kind != XmlNode::Element || localName(node->name) != QLatin1String("sheet")) {
            continue;
        }
        // The persons' sheets go where the model was. With a summary, the model dropped and a
        // template of [model, A], the order is summary, the persons, then A, and newIndex becomes
        // [-1, 1 + number of persons].
        const bool isModel = oldSheet == 0;
        if (!isModel || workbook.keepModel) {
            newIndex[oldSheet] = index++;
            // Removing state makes a hidden template sheet visible in the result.
            removeAttribute(node.get(), QStringLiteral("state"));
            sheetsNode->append(std::move(node));
        }
        if (isModel)
            for (std::size_t k = summary ? 1 : 0; k < added.size(); ++k) {
                sheetsNode->append(sheetNode(added[k]));
                ++index;
            }
        ++oldSheet;
    }
    // Names scoped to a sheet follow it to its new position. Those scoped to the dropped model or
    // to an index out of range are deleted, and an emptied definedNames element is removed.
    if (XmlNode *names = child(book.root.get(), QStringLiteral("definedNames"))) {
        std::erase_if(names->children, [&](const std::unique_ptr<XmlNode> &d) {
            if (d->kind != XmlNode::Element)
                return false;
            const QString local = d->attribute(QStringLiteral("localSheetId"));
            if (local.isEmpty())
                return false;
            const int i = local.toInt();
            if (i < 0 || std::size_t(i) >= newIndex.size() || newIndex[std::size_t(i)] < 0)
                return true;
            d->setAttribute(QStringLiteral("localSheetId"), QString::number(newIndex[std::size_t(i)]));
            return false;
        });
        if (children(names, QStringLiteral("definedName")).empty())
            removeChildren(book.root.get(), QStringLiteral("definedNames"));
    }
    if (XmlNode *views = child(book.root.get(), QStringLiteral("bookViews")))
        for (XmlNode *v : children(views, QStringLiteral("workbookView"))) {
            // The first tab is made active and the tab strip starts at it: the summary when there
            // is one.
            v->setAttribute(QStringLiteral("activeTab"), QStringLiteral("0"));
            removeAttribute(v, QStringLiteral("firstSheet"));
        }
    // Formulas recomputed on opening; the calculation chain of the template
    // no longer matches its cells.
    XmlNode *calc = child(book.root.get(), QStringLiteral("calcPr"));
    if (!calc)
        calc = insertOrdered(book.root.get(), XmlNode::element(n(QStringLiteral("calcPr"))),
                             {QStringLiteral("oleSize"), QStringLiteral("customWorkbookViews"), QStringLiteral("pivotCaches"),
                              QStringLiteral("smartTagPr"), QStringLiteral("smartTagTypes"), QStringLiteral("webPublishing"),
                              QStringLiteral("fileRecoveryPr"), QStringLiteral("webPublishObjects"), QStringLiteral("extLst")});
    calc->setAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));

    // Relationships and content types.
    Names relNames{rels.prefixOf(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"), QString())};
    // Drops the calcChain relationship, and the model's relationship when the model is not kept,
    // matched by its id.
    std::erase_if(rels.root->children, [&](const std::unique_ptr<XmlNode> &rel) {
        if (rel->kind != XmlNode::Element)
            return false;
        const QString part = partOf(rel->attribute(QStringLiteral("Target")));
        return rel->attribute(QStringLiteral("Type")).endsWith(QStringLiteral("/calcChain"))
            || (!workbook.keepModel && rel->attribute(QStringLiteral("Id")) == model.relId);
    });
    for (const NewSheet &s : added) {
        auto rel = XmlNode::element(relNames(QStringLiteral("Relationship")));
        rel->setAttribute(QStringLiteral("Id"), s.relId);
        rel->setAttribute(QStringLiteral("Type"), kWorksheetType);
        rel->setAttribute(QStringLiteral("Target"), s.part.mid(3)); // relative to xl/
        rels.root->append(std::move(rel));
    }
    Names typeNames{types.prefixOf(QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"), QString())};
    std::erase_if(types.root->children, [&](const std::unique_ptr<XmlNode> &o) {
        if (o->kind != XmlNode::Element)
            return false;
        const QString part = o->attribute(QStringLiteral("PartName"));
        // Content-type overrides name parts with a leading slash, so the model's part is compared
        // as "/" + model.part.
        return part == QLatin1String("/xl/calcChain.xml") || (!workbook.keepModel && part == QLatin1Char('/') + model.part);
    });
    for (const NewSheet &s : added) {
        auto o = XmlNode::element(typeNames(QStringLiteral("Override")));
        o->setAttribute(QStringLiteral("PartName"), QLatin1Char('/') + s.part);
        o->setAttribute(QStringLiteral("ContentType"), kWorksheetContent);
        types.root->append(std::move(o));
    }
    // The calcChain part is removed along with its relationship and override.
    removeEntry(entries, QStringLiteral("xl/calcChain.xml"));
    if (!workbook.keepModel) {
        removeEntry(entries, model.part);
        const int slash = model.part.lastIndexOf(QLatin1Char('/'));
        // The model's own relationships part sits beside it: "xl/worksheets/sheet1.xml" has
        // "xl/worksheets/_rels/sheet1.xml.rels".
        removeEntry(entries, model.part.left(slash) + QStringLiteral("/_rels/") + model.part.mid(slash + 1) + QStringLiteral(".rels"));
    }
    // The four parsed documents are serialised back into the package, overwriting their entries.
    store(entries, QStringLiteral("xl/workbook.xml"), book);
    store(entries, QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    store(entries, QStringLiteral("[Content_Types].xml"), types);
    store(entries, QStringLiteral("xl/styles.xml"), stylesDoc);
    const QByteArray bytes = writeZip(entries);
    // An empty result from writeZip is reported as the same unreadable-template refusal.
    if (bytes.isEmpty())
        unreadable();
    return bytes;
}

} // namespace calvenor::reports
