// A small XML tree that keeps a document exactly as it was written: element
// and attribute names as written (prefixes included, namespace declarations
// kept as attributes), whitespace-only text, comments, processing
// instructions. For editing parts of office documents (.odt, .docx, .xlsx),
// where a dropped blank between two words changes the text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace calvenor {

struct XmlNode {
    enum Kind { Element, Text, CData, Comment, ProcessingInstruction, Dtd, EntityReference };
    Kind kind = Element;
    QString name;                    // element: qualified name ("w:p"); PI: target; entity: its name
    QXmlStreamAttributes attributes; // element only, as written
    QString text;                    // text, CDATA, comment, PI data, DTD
    std::vector<std::unique_ptr<XmlNode>> children;
    XmlNode *parent = nullptr;

    static std::unique_ptr<XmlNode> element(const QString &name);
    static std::unique_ptr<XmlNode> textNode(const QString &text);

    bool isElement(const QString &qualifiedName) const { return kind == Element && name == qualifiedName; }
    QString attribute(const QString &qualifiedName) const;
    void setAttribute(const QString &qualifiedName, const QString &value);
    // Appends (or inserts before `index`) and returns the child.
    XmlNode *append(std::unique_ptr<XmlNode> child);
    XmlNode *insert(std::size_t index, std::unique_ptr<XmlNode> child);
    std::unique_ptr<XmlNode> take(std::size_t index);
    // The position of `child` among the children; -1 when it is not one.
    int indexOf(const XmlNode *child) const;
    std::unique_ptr<XmlNode> clone() const;
    // The text of every text descendant, in order.
    QString innerText() const;
};

struct XmlDocument {
    bool declaration = false;  // an XML declaration came first
    QString version = QStringLiteral("1.0");
    bool standalone = false;
    std::vector<std::unique_ptr<XmlNode>> prolog; // comments, PIs, DTD before the root
    std::unique_ptr<XmlNode> root;
    std::vector<std::unique_ptr<XmlNode>> epilog;

    // Nothing when the bytes are not well-formed XML.
    static std::optional<XmlDocument> parse(const QByteArray &bytes);
    QByteArray serialise() const;

    // The prefix the root element binds to `namespaceUri` ("w" for
    // xmlns:w="..."), or `fallback` when it declares none.
    QString prefixOf(const QString &namespaceUri, const QString &fallback) const;

    // Every element (depth first, in document order) for which `match` holds.
    std::vector<XmlNode *> findAll(const std::function<bool(const XmlNode &)> &match) const;
};

} // namespace calvenor
