/*
 * Builds job-description documents in OpenDocument text (.odt) or WordprocessingML (.docx) and
 * fills them with a person's texts. writeJobDescriptionDocument takes the format from the target's
 * extension and reads the person's name, twelve texts and the school's town through
 * jobDocumentValues. It then loads the school's own template through jobTemplate, or the default
 * one that defaultJobTemplate builds from the outline. fillJobTemplate unpacks the package, parses
 * its main XML part and replaces each bookmark's range with a value from jobBookmarkValues
 * (fillOdt or fillDocx, both through replaceBetween), then packs it again. Template problems raise
 * a Refusal titled "Fiche de poste"; file and archive failures raise StoreError FileError.
 */
#include "staff/jobdocument.h"

#include "office/xmltree.h"
#include "office/zippackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

namespace calvenor::staff {

namespace {

// Every string of this file is looked up under one fixed translation context, whatever the calling
// class.
QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::staff::JobDocument", text);
}

// Quotes a table or column name through Store::q, so names with spaces or accents such as "Code
// personnel" or "Civilité" can go into SQL text.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Used both when the default .odt is built and when fillJobTemplate rebuilds the mimetype entry of
// a filled .odt.
const QString kOdtMime = QStringLiteral("application/vnd.oasis.opendocument.text");
// The namespaces are matched rather than the prefixes, so a template binding them to another
// prefix is still found.
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kWordNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// The same title heads the default templates and goes into their metadata.
QString documentTitle()
{
    return tr("Fiche de poste");
}

// Text for an XML text node: the characters XML cannot hold are left out.
QString xmlSafe(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Carriage returns are dropped here as well, which is why the text-node builders turn them
        // into newlines before calling this.
        if (u < 0x20 && u != '\t' && u != '\n')
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        s.append(c);
    }
    return s;
}

// Only for text pasted into hand-written markup; the filling code instead hands xmlSafe text to
// XmlNode, which does its own serialising.
QString escaped(const QString &text)
{
    return xmlSafe(text).toHtmlEscaped();
}

// ------------------------------------------------------------ default templates

QByteArray odtContent()
{
    // Lays out content.xml: the title, an empty NOM bookmark, then for each section a label
    // paragraph and a paragraph holding its empty bookmark. A group heading is written whenever
    // the group differs from the previous section's, so the outline's groups must be contiguous or
    // a group gets a second heading.
    QString body;
    body += QStringLiteral("<text:p text:style-name=\"Titre\">%1</text:p>").arg(escaped(documentTitle()));
    body += QStringLiteral("<text:p text:style-name=\"Nom\"><text:bookmark-start text:name=\"NOM\"/><text:bookmark-end text:name=\"NOM\"/></text:p>");
    // Starts at -1, which no group has, so the first section always opens with a heading.
    int group = -1;
    for (const JobSection &s : jobOutline()) {
        if (s.group != group) {
            group = s.group;
            body += QStringLiteral("<text:h text:style-name=\"Heading_20_1\" text:outline-level=\"1\">%1</text:h>")
                        .arg(escaped(jobGroupCaption(group, true)));
        }
        body += QStringLiteral("<text:p text:style-name=\"Rubrique\">%1</text:p>").arg(escaped(s.label));
        // Start and end marks sit together with nothing between, so fillOdt finds a start directly
        // and the value lands inside this paragraph.
        body += QStringLiteral("<text:p text:style-name=\"Text_20_body\"><text:bookmark-start text:name=\"%1\"/><text:bookmark-end text:name=\"%1\"/></text:p>")
                    .arg(s.bookmark);
    }
    // The style names used in the body (Titre, Nom, Heading_20_1, Rubrique, Text_20_body) must
    // match those defined in odtStyles; no automatic styles are needed.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
               "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\">"
               "<office:automatic-styles/>"
               "<office:body><office:text>%1</office:text></office:body>"
               "</office:document-content>")
        .arg(body)
        .toUtf8();
}

// Holds the paragraph styles that odtContent names and the page layout pm1, which the master page
// "Standard" uses.
QByteArray odtStyles()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\">"
        "<office:font-face-decls>"
        "<style:font-face style:name=\"Liberation Sans\" svg:font-family=\"&apos;Liberation Sans&apos;\" "
        "style:font-family-generic=\"swiss\" style:font-pitch=\"variable\"/>"
        "</office:font-face-decls>"
        "<office:styles>"
        "<style:default-style style:family=\"paragraph\">"
        "<style:paragraph-properties fo:margin-top=\"0cm\" fo:margin-bottom=\"0.1cm\"/>"
        "<style:text-properties style:font-name=\"Liberation Sans\" fo:font-size=\"10pt\" fo:language=\"fr\" fo:country=\"FR\"/>"
        "</style:default-style>"
        "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>"
        "<style:style style:name=\"Text_20_body\" style:display-name=\"Text body\" style:family=\"paragraph\" "
        "style:parent-style-name=\"Standard\" style:class=\"text\">"
        "<style:paragraph-properties fo:margin-top=\"0cm\" fo:margin-bottom=\"0.3cm\"/>"
        "</style:style>"
        "<style:style style:name=\"Titre\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" style:class=\"chapter\">"
        "<style:paragraph-properties fo:text-align=\"center\" fo:margin-top=\"0cm\" fo:margin-bottom=\"0.2cm\"/>"
        "<style:text-properties fo:font-size=\"18pt\" fo:font-weight=\"bold\"/>"
        "</style:style>"
        "<style:style style:name=\"Nom\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" style:class=\"text\">"
        "<style:paragraph-properties fo:text-align=\"center\" fo:margin-top=\"0cm\" fo:margin-bottom=\"0.6cm\"/>"
        "<style:text-properties fo:font-size=\"12pt\" fo:font-weight=\"bold\"/>"
        "</style:style>"
        "<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" style:family=\"paragraph\" "
        "style:parent-style-name=\"Standard\" style:next-style-name=\"Text_20_body\" style:default-outline-level=\"1\" style:class=\"text\">"
        "<style:paragraph-properties fo:margin-top=\"0.5cm\" fo:margin-bottom=\"0.2cm\" fo:padding-bottom=\"0.05cm\" "
        "fo:border-bottom=\"0.5pt solid #000000\" fo:keep-with-next=\"always\"/>"
        "<style:text-properties fo:font-size=\"13pt\" fo:font-weight=\"bold\"/>"
        "</style:style>"
        "<style:style style:name=\"Rubrique\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
        "style:next-style-name=\"Text_20_body\" style:class=\"text\">"
        "<style:paragraph-properties fo:margin-top=\"0.2cm\" fo:margin-bottom=\"0.05cm\" fo:keep-with-next=\"always\"/>"
        "<style:text-properties fo:font-weight=\"bold\"/>"
        "</style:style>"
        "</office:styles>"
        "<office:automatic-styles>"
        "<style:page-layout style:name=\"pm1\">"
        "<style:page-layout-properties fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" style:print-orientation=\"portrait\" "
        "fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" fo:margin-right=\"2cm\"/>"
        "</style:page-layout>"
        "</office:automatic-styles>"
        "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/></office:master-styles>"
        "</office:document-styles>");
}

// Document metadata: the generator and the escaped, translated title.
QByteArray odtMeta()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                          "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
                          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" office:version=\"1.2\">"
                          "<office:meta><meta:generator>Calvenor</meta:generator><dc:title>%1</dc:title></office:meta>"
                          "</office:document-meta>")
        .arg(escaped(documentTitle()))
        .toUtf8();
}

// Lists each XML part that defaultJobTemplate writes; the mimetype entry is not listed, and the
// root "/" carries the text media type.
QByteArray odtManifest()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>");
}

// One paragraph with one run; xml:space="preserve" keeps leading and trailing blanks of the text.
QString docxParagraph(const QString &style, const QString &text)
{
    return QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"%1\"/></w:pPr><w:r><w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>")
        .arg(style, escaped(text));
}

// Mirrors odtContent in WordprocessingML. NOM's bookmark has id 0 and each section's bookmark has
// its section number (1 to 12) as id, so ids stay unique; fillDocx pairs each end with its start
// by id.
QByteArray docxDocument()
{
    QString body;
    body += docxParagraph(QStringLiteral("Title"), documentTitle());
    body += QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Nom\"/></w:pPr><w:bookmarkStart w:id=\"0\" w:name=\"NOM\"/><w:bookmarkEnd w:id=\"0\"/></w:p>");
    int group = -1;
    for (const JobSection &s : jobOutline()) {
        if (s.group != group) {
            group = s.group;
            body += docxParagraph(QStringLiteral("Heading1"), jobGroupCaption(group, true));
        }
        body += docxParagraph(QStringLiteral("Rubrique"), s.label);
        body += QStringLiteral("<w:p><w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/><w:bookmarkEnd w:id=\"%1\"/></w:p>").arg(s.number).arg(s.bookmark);
    }
    // Section properties (page size and margins) are appended last, after every paragraph of the
    // body.
    body += QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                           "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/>"
                           "</w:sectPr>");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>%1</w:body></w:document>")
        .arg(body)
        .toUtf8();
}

// Defines the style ids Title, Nom, Heading1 and Rubrique that docxDocument refers to; body
// paragraphs without a style fall back to the default Normal.
QByteArray docxStyles()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:docDefaults>"
        "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:eastAsia=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
        "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/><w:lang w:val=\"fr-FR\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after=\"60\"/></w:pPr></w:pPrDefault>"
        "</w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/>"
        "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:after=\"120\"/><w:jc w:val=\"center\"/></w:pPr>"
        "<w:rPr><w:b/><w:sz w:val=\"36\"/><w:szCs w:val=\"36\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Nom\"><w:name w:val=\"Nom\"/><w:basedOn w:val=\"Normal\"/>"
        "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:after=\"360\"/><w:jc w:val=\"center\"/></w:pPr>"
        "<w:rPr><w:b/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
        "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
        "<w:pBdr><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"1\" w:color=\"000000\"/></w:pBdr>"
        "<w:spacing w:before=\"280\" w:after=\"120\"/><w:outlineLvl w:val=\"0\"/></w:pPr>"
        "<w:rPr><w:b/><w:sz w:val=\"26\"/><w:szCs w:val=\"26\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Rubrique\"><w:name w:val=\"Rubrique\"/><w:basedOn w:val=\"Normal\"/>"
        "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"120\" w:after=\"40\"/></w:pPr>"
        "<w:rPr><w:b/></w:rPr></w:style>"
        "</w:styles>");
}

// Declares a content type for each part defaultJobTemplate writes; .rels and .xml files are
// covered by the two defaults.
QByteArray docxContentTypes()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "</Types>");
}

// Package relationships: the main document and the two property parts.
QByteArray docxRootRels()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
        "Target=\"docProps/core.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
        "Target=\"docProps/app.xml\"/>"
        "</Relationships>");
}

// The main document's only relationship is its styles part.
QByteArray docxDocumentRels()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "</Relationships>");
}

// Core properties: the escaped title and the creator.
QByteArray docxCore()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                          "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                          "<dc:title>%1</dc:title><dc:creator>Calvenor</dc:creator></cp:coreProperties>")
        .arg(escaped(documentTitle()))
        .toUtf8();
}

QByteArray docxApp()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                             "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
                             "<Application>Calvenor</Application></Properties>");
}

// ------------------------------------------------------------ filling

Refusal templateRefusal(const QString &message)
{
    // Every template problem is refused under one title, so the caller shows it as a plain message
    // rather than a store error.
    return Refusal(tr("Fiche de poste"), message);
}

// The nodes a value becomes inside a paragraph.
std::vector<std::unique_ptr<XmlNode>> odtTextNodes(const QString &value, const QString &p)
{
    // Turns a value into text nodes for a paragraph: CRLF and lone CR become LF, each LF becomes a
    // line-break element and each tab a tab element. `p` is the prefix the template binds to the
    // text namespace.
    std::vector<std::unique_ptr<XmlNode>> nodes;
    auto append = [&](std::unique_ptr<XmlNode> n) { nodes.push_back(std::move(n)); };
    const QStringList lines = xmlSafe(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')))
                                  .split(QLatin1Char('\n'));
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (l > 0)
            append(XmlNode::element(p + QStringLiteral(":line-break")));
        const QStringList pieces = lines.at(l).split(QLatin1Char('\t'));
        for (qsizetype t = 0; t < pieces.size(); ++t) {
            if (t > 0)
                append(XmlNode::element(p + QStringLiteral(":tab")));
            // Runs of blanks (and blanks starting a line or following a tab)
            // are written as counted spaces: OpenDocument folds plain ones.
            const QString &piece = pieces.at(t);
            QString plain;
            qsizetype i = 0;
            while (i < piece.size()) {
                if (piece.at(i) != QLatin1Char(' ')) {
                    plain += piece.at(i++);
                    continue;
                }
                qsizetype run = 0;
                while (i + run < piece.size() && piece.at(i + run) == QLatin1Char(' '))
                    ++run;
                // A run of blanks after some text keeps its first blank as plain text and counts
                // the rest, while a run at the start of a piece is counted whole. "a b" stays one
                // plain text. "  a  b" gives s c=2, "a ", s, "b": a single extra blank gets no c
                // attribute.
                qsizetype counted = run;
                if (i > 0) {
                    plain += QLatin1Char(' ');
                    --counted;
                }
                if (counted > 0) {
                    // Text gathered so far is emitted before the space element so the order of
                    // text and spaces is kept.
                    if (!plain.isEmpty())
                        append(XmlNode::textNode(plain));
                    plain.clear();
                    auto space = XmlNode::element(p + QStringLiteral(":s"));
                    if (counted > 1)
                        space->setAttribute(p + QStringLiteral(":c"), QString::number(counted));
                    append(std::move(space));
                }
                i += run;
            }
            if (!plain.isEmpty())
                append(XmlNode::textNode(plain));
        }
    }
    return nodes;
}

std::vector<std::unique_ptr<XmlNode>> docxTextNodes(const QString &value, const QString &w, const XmlNode *runProperties)
{
    // Everything goes into one run: LF becomes a break, tab a tab element, and each non-empty
    // piece a w:t that keeps its blanks. The run starts with a copy of the replaced run's
    // properties so the new text looks the same. For example "x\ty" gives t "x", tab, t "y".
    auto run = XmlNode::element(w + QStringLiteral(":r"));
    if (runProperties)
        run->append(runProperties->clone());
    const QStringList lines = xmlSafe(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')))
                                  .split(QLatin1Char('\n'));
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (l > 0)
            run->append(XmlNode::element(w + QStringLiteral(":br")));
        const QStringList pieces = lines.at(l).split(QLatin1Char('\t'));
        for (qsizetype t = 0; t < pieces.size(); ++t) {
            if (t > 0)
                run->append(XmlNode::element(w + QStringLiteral(":tab")));
            // Empty pieces, such as the gap between two tabs, add no empty w:t element.
            if (pieces.at(t).isEmpty())
                continue;
            XmlNode *text = run->append(XmlNode::element(w + QStringLiteral(":t")));
            text->setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            text->append(XmlNode::textNode(pieces.at(t)));
        }
    }
    std::vector<std::unique_ptr<XmlNode>> nodes;
    // The run is kept only when it holds more than the copied properties. An empty value therefore
    // returns no nodes.
    if (run->children.size() > (runProperties ? 1u : 0u))
        nodes.push_back(std::move(run)); // an empty text leaves the bookmark empty
    return nodes;
}

// Replaces what lies between `start` and `end` (two bookmark marks) by
// `content`. The marks of other bookmarks found in between are kept, put
// before the new content. Works within one paragraph and across sibling
// paragraphs; false for any other shape.
bool replaceBetween(XmlNode *start, XmlNode *end, std::vector<std::unique_ptr<XmlNode>> content,
                    const std::function<bool(const XmlNode &)> &isMark)
{
    // Parentless marks cannot be handled; false is returned before anything is touched.
    XmlNode *parent = start->parent;
    if (!parent || !end->parent)
        return false;
    std::vector<std::unique_ptr<XmlNode>> keptMarks;
    // Removed nodes are discarded. A mark met directly is moved into keptMarks, while marks nested
    // inside a removed node are cloned before the node goes.
    auto keepMarks = [&](std::unique_ptr<XmlNode> node) {
        if (isMark(*node)) {
            keptMarks.push_back(std::move(node));
            return;
        }
        // Marks nested deeper in the removed content.
        std::function<void(XmlNode &)> walk = [&](XmlNode &n) {
            for (auto &c : n.children) {
                if (isMark(*c))
                    keptMarks.push_back(c->clone());
                else
                    walk(*c);
            }
        };
        walk(*node);
    };
    // Same paragraph: the node right after the start is taken until the end sits right after it.
    if (end->parent == parent) {
        const int from = parent->indexOf(start) + 1;
        while (parent->indexOf(end) > from)
            keepMarks(parent->take(std::size_t(from)));
    } else {
        XmlNode *endParent = end->parent;
        XmlNode *grand = parent->parent;
        // Across paragraphs, both must be children of the same parent, with the end's paragraph
        // not before the start's. Anything else returns false before the tree is touched, so a
        // false return leaves the document as it was.
        if (!grand || endParent->parent != grand || grand->indexOf(endParent) < grand->indexOf(parent))
            return false;
        // The rest of the first paragraph, the paragraphs in between and the
        // beginning of the last one go; the end mark joins the start's paragraph.
        const int from = parent->indexOf(start) + 1;
        while (int(parent->children.size()) > from)
            keepMarks(parent->take(std::size_t(from)));
        const int firstBetween = grand->indexOf(parent) + 1;
        while (grand->indexOf(endParent) > firstBetween)
            keepMarks(grand->take(std::size_t(firstBetween)));
        while (endParent->indexOf(end) > 0)
            keepMarks(endParent->take(0));
        // After the removals the end mark is first in its paragraph. It is moved to the end of the
        // start's paragraph, and whatever followed it stays in its own paragraph.
        parent->append(endParent->take(0));
    }
    // Kept marks go right after the start, then the content, so the content ends up just before
    // the end mark.
    int at = parent->indexOf(start) + 1;
    for (auto &m : keptMarks)
        parent->insert(std::size_t(at++), std::move(m));
    for (auto &c : content)
        parent->insert(std::size_t(at++), std::move(c));
    return true;
}

// Fills each bookmark named in `values` (visited in key order), using only the first start and
// first end found with that name. A missing bookmark or end is refused, so a school template
// lacking NOM or any section bookmark cannot be filled. A refusal midway discards the document,
// since the caller writes nothing.
void fillOdt(XmlDocument &doc, const QMap<QString, QString> &values)
{
    const QString p = doc.prefixOf(kTextNs, QStringLiteral("text"));
    const QString nameAttr = p + QStringLiteral(":name");
    const QString point = p + QStringLiteral(":bookmark");
    const QString startName = p + QStringLiteral(":bookmark-start");
    const QString endName = p + QStringLiteral(":bookmark-end");
    // Point bookmarks count as marks too, so other bookmarks inside a replaced range survive.
    auto isMark = [&](const XmlNode &n) { return n.isElement(point) || n.isElement(startName) || n.isElement(endName); };
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString &name = it.key();
        auto named = [&](const QString &element) {
            return doc.findAll([&](const XmlNode &n) { return n.isElement(element) && n.attribute(nameAttr) == name; });
        };
        std::vector<XmlNode *> starts = named(startName);
        if (starts.empty()) {
            // A point bookmark becomes a range holding the value.
            std::vector<XmlNode *> points = named(point);
            if (points.empty())
                throw templateRefusal(tr("Le modèle de document ne contient pas le signet « %1 ».").arg(name));
            // The point element is renamed into a start and a new end is inserted right after it,
            // making an empty range that the value then fills.
            XmlNode *mark = points.front();
            mark->name = startName;
            auto end = XmlNode::element(endName);
            end->setAttribute(nameAttr, name);
            mark->parent->insert(std::size_t(mark->parent->indexOf(mark) + 1), std::move(end));
            starts = {mark};
        }
        std::vector<XmlNode *> ends = named(endName);
        if (ends.empty())
            throw templateRefusal(tr("Le signet « %1 » du modèle de document n'a pas de fin.").arg(name));
        if (!replaceBetween(starts.front(), ends.front(), odtTextNodes(it.value(), p), isMark))
            throw templateRefusal(tr("Le signet « %1 » du modèle de document couvre une partie du texte que le programme ne sait pas remplacer "
                                     "(il doit tenir dans un paragraphe ou dans des paragraphes qui se suivent).")
                                      .arg(name));
    }
}

// Fills each bookmark in `values` in key order. Starts are found by name, and ends by the start's
// w:id, because an end carries only the id. Only the first start and first matching end are used.
void fillDocx(XmlDocument &doc, const QMap<QString, QString> &values)
{
    const QString w = doc.prefixOf(kWordNs, QStringLiteral("w"));
    const QString startName = w + QStringLiteral(":bookmarkStart");
    const QString endName = w + QStringLiteral(":bookmarkEnd");
    const QString nameAttr = w + QStringLiteral(":name");
    const QString idAttr = w + QStringLiteral(":id");
    auto isMark = [&](const XmlNode &n) { return n.isElement(startName) || n.isElement(endName); };
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString &name = it.key();
        const std::vector<XmlNode *> starts =
            doc.findAll([&](const XmlNode &n) { return n.isElement(startName) && n.attribute(nameAttr) == name; });
        if (starts.empty())
            throw templateRefusal(tr("Le modèle de document ne contient pas le signet « %1 ».").arg(name));
        const QString id = starts.front()->attribute(idAttr);
        const std::vector<XmlNode *> ends =
            doc.findAll([&](const XmlNode &n) { return n.isElement(endName) && n.attribute(idAttr) == id; });
        if (ends.empty())
            throw templateRefusal(tr("Le signet « %1 » du modèle de document n'a pas de fin.").arg(name));
        // The new text keeps the look of the text it replaces.
        const XmlNode *runProperties = nullptr;
        // Searches the start's later siblings, before the end, for the first run; its run
        // properties (the last w:rPr child found) give the new text's look. When the range starts
        // with a paragraph break, nothing is found and the default look applies.
        XmlNode *start = starts.front();
        if (start->parent) {
            const int i = start->parent->indexOf(start);
            for (std::size_t k = std::size_t(i) + 1; k < start->parent->children.size(); ++k) {
                const XmlNode &next = *start->parent->children[k];
                if (&next == ends.front())
                    break;
                if (next.isElement(w + QStringLiteral(":r"))) {
                    for (const auto &c : next.children)
                        if (c->isElement(w + QStringLiteral(":rPr")))
                            runProperties = c.get();
                    break;
                }
            }
        }
        // The properties are copied before replaceBetween, because the run they belong to is
        // removed from the tree by the replacement.
        std::unique_ptr<XmlNode> keptProperties = runProperties ? runProperties->clone() : nullptr;
        if (!replaceBetween(start, ends.front(), docxTextNodes(it.value(), w, keptProperties.get()), isMark))
            throw templateRefusal(tr("Le signet « %1 » du modèle de document couvre une partie du texte que le programme ne sait pas remplacer "
                                     "(il doit tenir dans un paragraphe ou dans des paragraphes qui se suivent).")
                                      .arg(name));
    }
}

// Civility, first name and surname in that order, each separated by one space.
QString longName(const JobDocumentValues &v)
{
    return v.civilite + QLatin1Char(' ') + v.prenom + QLatin1Char(' ') + v.nom;
}

} // namespace

std::optional<DocumentFormat> documentFormatOf(const QString &path)
{
    // The suffix after the last dot, in lower case, so "FICHE.ODT" gives Odt; any other suffix,
    // ".doc" included, gives nothing.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("odt"))
        return DocumentFormat::Odt;
    if (ext == QLatin1String("docx"))
        return DocumentFormat::Docx;
    return std::nullopt;
}

QString documentExtension(DocumentFormat format)
{
    // Any format other than Odt maps to "docx".
    return format == DocumentFormat::Odt ? QStringLiteral("odt") : QStringLiteral("docx");
}

std::optional<JobDocumentValues> jobDocumentValues(Store &store, qint64 person, const QDate &today)
{
    // Reads only the person's row; an unknown code returns nothing before any other query.
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?").arg(q("Civilité"), q("Prénom"), q("Nom"), q("Personnel"), q("Code personnel")),
                                 {person});
    if (!row.next())
        return std::nullopt;
    JobDocumentValues v;
    v.civilite = Store::text(row.value(0));
    v.prenom = Store::text(row.value(1));
    v.nom = Store::text(row.value(2));
    // Releases the result set before the next queries run on the same store.
    row.finish();
    // Dereferenced without a check: it relies on the person row just read still being there.
    v.texts = *readJobTexts(store, JobOwner::person(person));
    // Only the first row of the school table is read; without one, the town stays empty.
    QSqlQuery school = store.select(QStringLiteral("SELECT %1 FROM %2").arg(q("Ville"), q("Etablissement")));
    if (school.next())
        v.ville = Store::text(school.value(0));
    v.today = today;
    return v;
}

QStringList jobBookmarkNames()
{
    // NOM first, then one bookmark per outline section, thirteen names in all.
    QStringList names{QStringLiteral("NOM")};
    for (const JobSection &s : jobOutline())
        names << s.bookmark;
    return names;
}

QMap<QString, QString> jobBookmarkValues(const JobDocumentValues &v, DocumentFormat format)
{
    QMap<QString, QString> values;
    values.insert(QStringLiteral("NOM"), longName(v));
    for (const JobSection &s : jobOutline())
        values.insert(s.bookmark, v.texts[std::size_t(s.number - 1)]);
    if (format == DocumentFormat::Docx) {
        const QString crlf = QStringLiteral("\r\n");
        // For .docx only, four CRLF pairs and "<town>,le <day/month/year>" follow the last
        // section's text. docxTextNodes turns them into four breaks, so "abc" gives "abc", four
        // breaks, then the town line.
        values[QStringLiteral("XI")] += crlf + crlf + crlf + crlf + v.ville + QStringLiteral(",le ")
            + v.today.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return values;
}

QByteArray defaultJobTemplate(DocumentFormat format)
{
    ZipEntries entries;
    // The mimetype entry goes first with its third field set true, the same setting
    // fillJobTemplate uses for the uncompressed media type.
    if (format == DocumentFormat::Odt) {
        entries.push_back({QStringLiteral("mimetype"), kOdtMime.toLatin1(), true});
        entries.push_back({QStringLiteral("META-INF/manifest.xml"), odtManifest(), false});
        entries.push_back({QStringLiteral("content.xml"), odtContent(), false});
        entries.push_back({QStringLiteral("styles.xml"), odtStyles(), false});
        entries.push_back({QStringLiteral("meta.xml"), odtMeta(), false});
    } else {
        entries.push_back({QStringLiteral("[Content_Types].xml"), docxContentTypes(), false});
        entries.push_back({QStringLiteral("_rels/.rels"), docxRootRels(), false});
        entries.push_back({QStringLiteral("word/document.xml"), docxDocument(), false});
        entries.push_back({QStringLiteral("word/_rels/document.xml.rels"), docxDocumentRels(), false});
        entries.push_back({QStringLiteral("word/styles.xml"), docxStyles(), false});
        entries.push_back({QStringLiteral("docProps/core.xml"), docxCore(), false});
        entries.push_back({QStringLiteral("docProps/app.xml"), docxApp(), false});
    }
    return writeZip(entries);
}

QByteArray fillJobTemplate(const QByteArray &templatePackage, DocumentFormat format, const QMap<QString, QString> &values)
{
    // An unreadable archive and an archive without the main part give the same refusal, worded for
    // the expected format.
    std::optional<ZipEntries> entries = readZip(templatePackage);
    const QString part = format == DocumentFormat::Odt ? QStringLiteral("content.xml") : QStringLiteral("word/document.xml");
    ZipEntry *entry = entries ? findEntry(*entries, part) : nullptr;
    if (!entry)
        throw templateRefusal(format == DocumentFormat::Odt ? tr("Le modèle de document n'est pas un texte OpenDocument (.odt) lisible.")
                                                            : tr("Le modèle de document n'est pas un document Word (.docx) lisible."));
    std::optional<XmlDocument> doc = XmlDocument::parse(entry->data);
    if (!doc)
        throw templateRefusal(tr("Le modèle de document est endommagé : son texte n'est pas lisible."));
    if (format == DocumentFormat::Odt)
        fillOdt(*doc, values);
    else
        fillDocx(*doc, values);
    // The filled XML replaces the part's data in place; every other entry of the template is
    // written back unchanged.
    entry->data = doc->serialise();
    if (format == DocumentFormat::Odt) {
        // The media type comes first and uncompressed, as the format requires.
        auto mime = std::find_if(entries->begin(), entries->end(), [](const ZipEntry &e) { return e.name == QLatin1String("mimetype"); });
        ZipEntry mimeEntry{QStringLiteral("mimetype"), kOdtMime.toLatin1(), true};
        if (mime != entries->end()) {
            mimeEntry.data = mime->data;
            entries->erase(mime);
        }
        entries->insert(entries->begin(), mimeEntry);
    }
    const QByteArray out = writeZip(*entries);
    // An empty archive means packing failed, and it is reported as a file error.
    if (out.isEmpty())
        throw StoreError(ErrorCode::FileError, tr("archive du document"));
    return out;
}

QByteArray jobTemplate(const Store &store, DocumentFormat format, QString *source)
{
    // A school template is "fp." plus the format's extension, beside the database. With only
    // fp.odt present, a .docx request falls back to the default .docx.
    const QString schoolTemplate = QDir(databaseFolder(store)).filePath(QStringLiteral("fp.") + documentExtension(format));
    // Cleared first, so an empty `source` tells the caller the built-in template was used.
    if (source)
        source->clear();
    QFile file(schoolTemplate);
    if (QFileInfo(schoolTemplate).isFile()) {
        // A school template that exists but cannot be opened is an error; the code does not fall
        // back to the default then.
        if (!file.open(QIODevice::ReadOnly))
            throw StoreError(ErrorCode::FileError, schoolTemplate);
        if (source)
            *source = schoolTemplate;
        return file.readAll();
    }
    return defaultJobTemplate(format);
}

void writeJobDescriptionDocument(Store &store, qint64 person, const QString &path, const QDate &today)
{
    // The extension is checked before the store is read, so a wrong name is refused without any
    // query.
    const std::optional<DocumentFormat> format = documentFormatOf(path);
    if (!format)
        throw templateRefusal(tr("Le document est écrit au format OpenDocument (.odt) ou Word (.docx) : donnez au fichier l'une de ces extensions."));
    const std::optional<JobDocumentValues> values = jobDocumentValues(store, person, today);
    if (!values)
        throw templateRefusal(tr("Cette personne n'existe plus."));
    // Refusals from filling happen before the output file is opened, so nothing is written then.
    const QByteArray document = fillJobTemplate(jobTemplate(store, *format), *format, jobBookmarkValues(*values, *format));
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so any failure
    // leaves an existing file at `path` untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(document) != document.size() || !out.commit())
        throw StoreError(ErrorCode::FileError, path);
}

} // namespace calvenor::staff
