/*
 * Builds, edits and writes back an XML tree that keeps what the document held. parse walks a
 * QXmlStreamReader with namespace processing off, so names keep their prefixes. It hangs each
 * event off the element still open, or off the prolog or epilog list when no element is open. Each
 * node owns its children through unique_ptr and points back to its parent, and append, insert and
 * take keep that back pointer in step. serialise writes prolog, root and epilog in that order with
 * QXmlStreamWriter, while findAll and prefixOf read the tree in place.
 */
#include "office/xmltree.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace calvenor {

std::unique_ptr<XmlNode> XmlNode::element(const QString &name)
{
    auto n = std::make_unique<XmlNode>();
    n->kind = Element;
    n->name = name;
    return n;
}

std::unique_ptr<XmlNode> XmlNode::textNode(const QString &text)
{
    auto n = std::make_unique<XmlNode>();
    n->kind = Text;
    n->text = text;
    return n;
}

// Returns the first attribute with exactly that qualified name, prefix included; a missing
// attribute and an empty value both give an empty string.
QString XmlNode::attribute(const QString &qualifiedName) const
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.qualifiedName() == qualifiedName)
            return a.value().toString();
    return QString();
}

// An existing attribute is replaced where it stands, so the attribute order that serialise writes
// back does not change; a new attribute goes last.
void XmlNode::setAttribute(const QString &qualifiedName, const QString &value)
{
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        if (attributes.at(i).qualifiedName() == qualifiedName) {
            attributes.replace(i, QXmlStreamAttribute(qualifiedName, value));
            return;
        }
    }
    attributes.append(qualifiedName, value);
}

XmlNode *XmlNode::append(std::unique_ptr<XmlNode> child)
{
    return insert(children.size(), std::move(child));
}

// The raw pointer is taken before the move so it can be returned. An index past the end is
// clamped, so insert(99, c) on three children makes c the fourth.
XmlNode *XmlNode::insert(std::size_t index, std::unique_ptr<XmlNode> child)
{
    child->parent = this;
    XmlNode *raw = child.get();
    children.insert(children.begin() + std::ptrdiff_t(std::min(index, children.size())), std::move(child));
    return raw;
}

// index must name an existing child. The returned node is detached, with its parent cleared, and
// the caller owns it.
std::unique_ptr<XmlNode> XmlNode::take(std::size_t index)
{
    std::unique_ptr<XmlNode> child = std::move(children[index]);
    children.erase(children.begin() + std::ptrdiff_t(index));
    child->parent = nullptr;
    return child;
}

int XmlNode::indexOf(const XmlNode *child) const
{
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == child)
            return int(i);
    return -1;
}

// Deep copy: every descendant is cloned and added through append, which sets the copies' parent
// pointers; the copy itself has no parent.
std::unique_ptr<XmlNode> XmlNode::clone() const
{
    auto n = std::make_unique<XmlNode>();
    n->kind = kind;
    n->name = name;
    n->attributes = attributes;
    n->text = text;
    for (const auto &c : children)
        n->append(c->clone());
    return n;
}

// Elements concatenate their descendants' text recursively. Comments, processing instructions and
// entity references add nothing, since they are neither Text nor CData and have no children.
QString XmlNode::innerText() const
{
    if (kind == Text || kind == CData)
        return text;
    QString s;
    for (const auto &c : children)
        s += c->innerText();
    return s;
}

std::optional<XmlDocument> XmlDocument::parse(const QByteArray &bytes)
{
    XmlDocument doc;
    QXmlStreamReader r(bytes);
    // With namespace processing off, qualifiedName gives "w:p" as written and no prefix is
    // resolved, so serialise can write names back unchanged.
    r.setNamespaceProcessing(false);
    // The innermost open element: null before the root starts and again after it ends.
    XmlNode *current = nullptr;
    // Comments, processing instructions, DTDs and entity references become children of the open
    // element, go to the prolog before the root, or go to the epilog after it.
    auto place = [&](std::unique_ptr<XmlNode> node) -> XmlNode * {
        if (current)
            return current->append(std::move(node));
        if (doc.root) {
            doc.epilog.push_back(std::move(node));
            return doc.epilog.back().get();
        }
        doc.prolog.push_back(std::move(node));
        return doc.prolog.back().get();
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument:
            // An empty version means the input had no XML declaration, so serialise writes none.
            doc.declaration = !r.documentVersion().isEmpty();
            if (doc.declaration)
                doc.version = r.documentVersion().toString();
            doc.standalone = r.isStandaloneDocument();
            break;
        case QXmlStreamReader::StartElement: {
            auto node = XmlNode::element(r.qualifiedName().toString());
            node->attributes = r.attributes();
            // Without namespace processing the declarations are not among
            // the attributes: keep them as attributes written first.
            QXmlStreamAttributes declarations;
            for (const QXmlStreamNamespaceDeclaration &ns : r.namespaceDeclarations()) {
                const QString name = ns.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns.prefix().toString();
                declarations.append(name, ns.namespaceUri().toString());
            }
            // For example, <w:document xmlns:w="u" a="1"> ends with the attributes xmlns:w="u"
            // then a="1". Names beginning with "xmlns" are dropped from the reader's list so each
            // declaration appears once.
            if (!declarations.isEmpty()) {
                for (const QXmlStreamAttribute &a : node->attributes)
                    if (!a.qualifiedName().startsWith(QLatin1String("xmlns")))
                        declarations.append(a);
                node->attributes = declarations;
            }
            // The first element becomes the root and later elements nest under the open one. An
            // element that starts after the root has closed makes parse return nothing.
            if (!current && !doc.root) {
                doc.root = std::move(node);
                current = doc.root.get();
            } else if (current) {
                current = current->append(std::move(node));
            } else {
                return std::nullopt; // a second root
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // Closing the root sets current to the root's null parent, which sends later comments
            // and processing instructions to the epilog.
            current = current ? current->parent : nullptr;
            break;
        case QXmlStreamReader::Characters: {
            auto node = XmlNode::textNode(r.text().toString());
            if (r.isCDATA())
                node->kind = XmlNode::CData;
            if (current)
                current->append(std::move(node));
            break; // blanks outside the root are not kept
        }
        case QXmlStreamReader::Comment: {
            auto node = std::make_unique<XmlNode>();
            node->kind = XmlNode::Comment;
            node->text = r.text().toString();
            place(std::move(node));
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            auto node = std::make_unique<XmlNode>();
            node->kind = XmlNode::ProcessingInstruction;
            node->name = r.processingInstructionTarget().toString();
            node->text = r.processingInstructionData().toString();
            place(std::move(node));
            break;
        }
        case QXmlStreamReader::DTD: {
            auto node = std::make_unique<XmlNode>();
            node->kind = XmlNode::Dtd;
            node->text = r.text().toString();
            place(std::move(node));
            break;
        }
        case QXmlStreamReader::EntityReference: {
            auto node = std::make_unique<XmlNode>();
            node->kind = XmlNode::EntityReference;
            node->name = r.name().toString();
            place(std::move(node));
            break;
        }
        default:
            break;
        }
    }
    // A reader error, or input without any element, yields nothing even when some nodes were
    // already collected.
    if (r.hasError() || !doc.root)
        return std::nullopt;
    return doc;
}

namespace {

// Writes one node with the matching QXmlStreamWriter call. Elements write their attributes in
// stored order, then recurse into their children.
void writeNode(QXmlStreamWriter &w, const XmlNode &n)
{
    switch (n.kind) {
    case XmlNode::Element:
        w.writeStartElement(n.name);
        for (const QXmlStreamAttribute &a : n.attributes)
            w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        for (const auto &c : n.children)
            writeNode(w, *c);
        w.writeEndElement();
        break;
    case XmlNode::Text:
        w.writeCharacters(n.text);
        break;
    case XmlNode::CData:
        w.writeCDATA(n.text);
        break;
    case XmlNode::Comment:
        w.writeComment(n.text);
        break;
    case XmlNode::ProcessingInstruction:
        w.writeProcessingInstruction(n.name, n.text);
        break;
    case XmlNode::Dtd:
        w.writeDTD(n.text);
        break;
    case XmlNode::EntityReference:
        w.writeEntityReference(n.name);
        break;
    }
}

} // namespace

QByteArray XmlDocument::serialise() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Auto formatting would add indentation whitespace, which would change the text content of
    // office document parts.
    w.setAutoFormatting(false);
    // The declaration is written only when the parsed input had one; standalone adds
    // standalone="yes".
    if (declaration) {
        if (standalone)
            w.writeStartDocument(version, true);
        else
            w.writeStartDocument(version);
    }
    for (const auto &n : prolog)
        writeNode(w, *n);
    if (root)
        writeNode(w, *root);
    for (const auto &n : epilog)
        writeNode(w, *n);
    // Closes any element the writer still has open.
    w.writeEndDocument();
    return out;
}

// Example: a root carrying xmlns:w="X" gives "w" for "X", since mid(6) skips "xmlns:". Only the
// root's declarations are searched, and a plain default xmlns never matches.
QString XmlDocument::prefixOf(const QString &namespaceUri, const QString &fallback) const
{
    if (!root)
        return fallback;
    for (const QXmlStreamAttribute &a : root->attributes) {
        const QString name = a.qualifiedName().toString();
        if (name.startsWith(QLatin1String("xmlns:")) && a.value() == namespaceUri)
            return name.mid(6);
    }
    return fallback;
}

// Pre-order walk from the root that skips the prolog and epilog. The returned pointers point into
// nodes the document owns.
std::vector<XmlNode *> XmlDocument::findAll(const std::function<bool(const XmlNode &)> &match) const
{
    std::vector<XmlNode *> found;
    std::function<void(XmlNode *)> walk = [&](XmlNode *n) {
        if (n->kind != XmlNode::Element)
            return;
        if (match(*n))
            found.push_back(n);
        for (const auto &c : n->children)
            walk(c.get());
    };
    if (root)
        walk(root.get());
    return found;
}

} // namespace calvenor
