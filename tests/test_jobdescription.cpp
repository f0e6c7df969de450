// Job descriptions: the twelve texts of a person or a template, their copies,
// the templates, the imported documents kept in the FP folder (and the paths
// they refuse), and the .odt / .docx documents filled at their bookmarks.
#include "support/testdb.h"

#include "office/xmltree.h"
#include "office/zippackage.h"
#include "staff/jobdescription.h"
#include "staff/jobdocument.h"
#include "store/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::staff;
using calvenor::test::TestDatabase;

namespace {

// Shorthand that reads a UTF-8 C string, so accented column names stay intact, and passes it
// through Store::q.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Inserts a person with the civility Mme and returns the value from insert, with "Code personnel"
// named as the key column. The tests use that value as the person code in their later queries.
qint64 addPerson(Store &s, const QString &nom, const QString &prenom = QStringLiteral("Anne"))
{
    return s.insert(QStringLiteral("Personnel"), {QStringLiteral("Civilité"), QStringLiteral("Prénom"), QStringLiteral("Nom")},
                    {QStringLiteral("Mme"), prenom, nom}, QStringLiteral("Code personnel"));
}

// Asks the database itself whether the column is NULL. This tells a NULL apart from an empty
// string, which a text read does not distinguish.
bool isNull(Store &s, const char *table, const char *key, qint64 id, const QString &column)
{
    QSqlQuery r = s.select(QStringLiteral("SELECT %1 IS NULL FROM %2 WHERE %3 = ?").arg(Store::q(column), q(table), q(key)), {id});
    r.next();
    return Store::boolean(r.value(0));
}

// Reads the stored document path of a person as text.
QString storedPath(Store &s, qint64 person)
{
    return Store::text(s.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Chemin_fiche_poste"), q("Personnel"), q("Code personnel")), {person}));
}

// A failed open records a test failure and returns only from this helper, not from the calling
// test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable or absent file gives an empty array, so checks on file content fail instead of
    // crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text a reader sees between a bookmark's two marks.
QString bookmarkText(const XmlDocument &doc, DocumentFormat format, const QString &name)
{
    const bool odt = format == DocumentFormat::Odt;
    // Collects every start mark with the given name: text:name in ODT, w:name in Word.
    std::vector<XmlNode *> starts = doc.findAll([&](const XmlNode &n) {
        return odt ? n.isElement(QStringLiteral("text:bookmark-start")) && n.attribute(QStringLiteral("text:name")) == name
                   : n.isElement(QStringLiteral("w:bookmarkStart")) && n.attribute(QStringLiteral("w:name")) == name;
    });
    // Any number of starts other than one returns a marker such as "<0 marks>" or "<2 marks>".
    // That marker never equals an expected text, so the comparison fails and shows the count.
    if (starts.size() != 1)
        return QStringLiteral("<%1 marks>").arg(starts.size());
    // Word end marks are matched through the w:id of the start, and ODT end marks by name. For ODT
    // this id is empty and never used.
    const QString id = starts.front()->attribute(QStringLiteral("w:id"));
    auto isEnd = [&](const XmlNode &n) {
        return odt ? n.isElement(QStringLiteral("text:bookmark-end")) && n.attribute(QStringLiteral("text:name")) == name
                   : n.isElement(QStringLiteral("w:bookmarkEnd")) && n.attribute(QStringLiteral("w:id")) == id;
    };
    QString text;
    bool inside = false;
    bool done = false;
    // Walks the tree depth-first in document order. Text is gathered only after the start node has
    // been passed and until the matching end is met; done then cuts off the rest of the walk.
    std::function<void(const XmlNode &)> walk = [&](const XmlNode &n) {
        if (done)
            return;
        // Returning here means the children of the start mark itself are not walked.
        if (&n == starts.front()) {
            inside = true;
            return;
        }
        if (n.kind == XmlNode::Element && isEnd(n)) {
            done = true;
            return;
        }
        if (inside) {
            // Word text counts only under w:t, while any ODT text node counts. Line breaks become
            // "\n", tabs become "\t", and text:s adds the number of spaces in text:c, or one space
            // without it. For example, text:c="3" gives three spaces.
            if (n.kind == XmlNode::Text && (odt || (n.parent && n.parent->isElement(QStringLiteral("w:t")))))
                text += n.text;
            else if (n.isElement(QStringLiteral("text:line-break")) || n.isElement(QStringLiteral("w:br")))
                text += QLatin1Char('\n');
            else if (n.isElement(QStringLiteral("text:tab")) || n.isElement(QStringLiteral("w:tab")))
                text += QLatin1Char('\t');
            else if (n.isElement(QStringLiteral("text:s")))
                text += QString(n.attribute(QStringLiteral("text:c")).isEmpty() ? 1 : n.attribute(QStringLiteral("text:c")).toInt(), QLatin1Char(' '));
        }
        // Recurses into the children, so text inside runs or spans between the two marks is
        // included.
        for (const auto &c : n.children)
            walk(*c);
    };
    walk(*doc.root);
    return text;
}

// Unzips the package, picks content.xml for ODT or word/document.xml for Word, and parses it. A
// bad zip, a missing entry or a failed parse each give a default document, which the tests detect
// through its root.
XmlDocument mainPart(const QByteArray &package, DocumentFormat format)
{
    std::optional<ZipEntries> entries = readZip(package);
    if (!entries)
        return {};
    ZipEntry *e = findEntry(*entries, format == DocumentFormat::Odt ? QStringLiteral("content.xml") : QStringLiteral("word/document.xml"));
    std::optional<XmlDocument> doc = e ? XmlDocument::parse(e->data) : std::nullopt;
    return doc ? std::move(*doc) : XmlDocument{};
}

} // namespace

class TestJobDescription : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outline();
    // Each _data slot adds one row per engine, so the test runs on every engine.
    void texts_data() { test::addEngineRows(); }
    void texts();
    void copies_data() { test::addEngineRows(); }
    void copies();
    void templates_data() { test::addEngineRows(); }
    void templates();
    void importedDocuments();
    void pathsOutsideTheFolder();
    void documents_data();
    void documents();
    void schoolTemplates();
};

void TestJobDescription::outline()
{
    // The order is checked too: NOM first, then the section bookmarks, with IIIa between III and
    // IV.
    QCOMPARE(jobBookmarkNames(), (QStringList{"NOM", "I", "II", "III", "IIIa", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI"}));
    QCOMPARE(jobSection(4).label, QStringLiteral("Le grade"));
    QCOMPARE(jobSection(12).column, QStringLiteral("FP12"));
    QCOMPARE(jobGroupCaption(2, false), QStringLiteral("3 - Le contexte et la situation de travail"));
    QCOMPARE(jobGroupCaption(3, true), QStringLiteral("IV - Les exigences du poste"));
    QCOMPARE(jobSection(11).group, 3);
    // The preview keeps the first 30 characters; this 34-character input loses its last four.
    QCOMPARE(sectionPreview(QStringLiteral("0123456789012345678901234567890123")), QStringLiteral("012345678901234567890123456789"));
}

void TestJobDescription::texts()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 p = addPerson(s, QStringLiteral("Durand"));
    // Never written: empty.
    QCOMPARE(readJobTexts(s, JobOwner::person(p))->at(0), QString());
    // The FP1 column is really NULL, while the read above returns an empty string.
    QVERIFY(isNull(s, "Personnel", "Code personnel", p, QStringLiteral("FP1")));

    // Apostrophe, guillemets, newline, percent sign and double quotes must all come back
    // unchanged.
    const QString text = QStringLiteral("L'agent d'accueil reçoit « le public » ;\nil répond au téléphone -- 100 % \"du temps\".");
    writeJobSection(s, JobOwner::person(p), 1, text);
    QCOMPARE(readJobSection(s, JobOwner::person(p), 1), std::optional<QString>(text));
    QCOMPARE(sectionPreview(readJobTexts(s, JobOwner::person(p))->at(0)), text.left(30));
    // An emptied box stores the empty text, not nothing.
    writeJobSection(s, JobOwner::person(p), 2, QString());
    QVERIFY(!isNull(s, "Personnel", "Code personnel", p, QStringLiteral("FP2")));
    QCOMPARE(readJobSection(s, JobOwner::person(p), 2), std::optional<QString>(QString()));
    // A person deleted meanwhile by another workstation.
    QVERIFY_THROWS_EXCEPTION(Refusal, writeJobSection(s, JobOwner::person(p + 100), 1, text));
    // Reading a person who does not exist gives no value instead of throwing.
    QVERIFY(!readJobSection(s, JobOwner::person(p + 100), 1));
}

void TestJobDescription::copies()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 target = addPerson(s, QStringLiteral("Durand"));
    const qint64 colleague = addPerson(s, QStringLiteral("Petit"));
    // Every section starts with "ancien i", so the effect of each copy shows on every section.
    for (int i = 1; i <= kJobSections; ++i)
        writeJobSection(s, JobOwner::person(target), i, QStringLiteral("ancien %1").arg(i));
    // The colleague gets a document path, to check later that copying the texts leaves the path
    // behind.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Personnel"), q("Chemin_fiche_poste"), q("Code personnel")),
           {QStringLiteral("/ailleurs/12.pdf"), colleague});
    writeJobSection(s, JobOwner::person(colleague), 7, QStringLiteral("Entretien des sols"));

    // A template: FP0 is never copied; texts never written stay so.
    const qint64 model = createJobTemplate(s, QStringLiteral("Agent d'entretien"));
    // In the template, FP0 holds "zéro", FP1 holds "Agent" and FP3 holds an empty string, while
    // FP2 stays NULL.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE %5 = ?")
               .arg(q("Modele_fiche_poste"), q("FP0"), q("FP1"), q("FP3"), q("Id_modele_fiche_poste")),
           {QStringLiteral("zéro"), QStringLiteral("Agent"), QString(QLatin1String("")), model});
    QVERIFY(copyJobTexts(s, target, JobOwner::jobTemplate(model)));
    JobTexts t = *readJobTexts(s, JobOwner::person(target));
    // Index 0 is section 1 and comes from FP1; the FP0 text appears in no section.
    QCOMPARE(t[0], QStringLiteral("Agent"));
    // Section 3 was copied as an empty string, and the check below shows it is not NULL.
    QCOMPARE(t[2], QString());
    QVERIFY(!isNull(s, "Personnel", "Code personnel", target, QStringLiteral("FP3")));
    // The template's NULL FP2 overwrote "ancien 2" with NULL instead of keeping it.
    QVERIFY(isNull(s, "Personnel", "Code personnel", target, QStringLiteral("FP2")));
    for (int i = 0; i < kJobSections; ++i)
        QVERIFY(!t[std::size_t(i)].startsWith(QLatin1String("ancien")));

    // From a colleague: all twelve replaced, the document path not copied.
    QVERIFY(copyJobTexts(s, target, JobOwner::person(colleague)));
    t = *readJobTexts(s, JobOwner::person(target));
    QCOMPARE(t[6], QStringLiteral("Entretien des sols"));
    // The colleague never wrote section 1, so the target's copy is empty.
    QCOMPARE(t[0], QString());
    QCOMPARE(storedPath(s, target), QString());

    // An unknown source changes nothing; copying a person onto itself neither.
    writeJobSection(s, JobOwner::person(target), 5, QStringLiteral("gardé"));
    // An unknown template returns false and leaves the person's texts as they were.
    QVERIFY(!copyJobTexts(s, target, JobOwner::jobTemplate(model + 50)));
    // Copying a person onto itself still returns true, and section 5 keeps "gardé".
    QVERIFY(copyJobTexts(s, target, JobOwner::person(target)));
    QCOMPARE(readJobSection(s, JobOwner::person(target), 5), std::optional<QString>(QStringLiteral("gardé")));
}

void TestJobDescription::templates()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    // The try/catch checks the Refusal's title and message, not just its type. A name made only of
    // spaces counts as empty.
    try {
        createJobTemplate(s, QStringLiteral("   "));
        QFAIL("an empty name was accepted");
    } catch (const Refusal &r) {
        QCOMPARE(r.title(), QStringLiteral("Attention"));
        QCOMPARE(r.message(), QStringLiteral("Le nom du modèle est vide."));
    }
    // The refused creation left no template behind.
    QVERIFY(jobTemplates(s).isEmpty());
    const qint64 b = createJobTemplate(s, QStringLiteral("Veilleur de nuit"));
    const qint64 a = createJobTemplate(s, QStringLiteral("Agent d'accueil"));
    // The list is not in creation order: "Agent d'accueil", created second, comes first.
    QCOMPARE(jobTemplates(s).first().id, a);
    renameJobTemplate(s, b, QStringLiteral("Agent de nuit"));
    QCOMPARE(jobTemplateName(s, b), std::optional<QString>(QStringLiteral("Agent de nuit")));
    QVERIFY_THROWS_EXCEPTION(Refusal, renameJobTemplate(s, b, QString()));
    writeJobSection(s, JobOwner::jobTemplate(b), 12, QStringLiteral("Sécurité des bâtiments"));

    // Persons who received the texts keep them when the template goes.
    const qint64 p = addPerson(s, QStringLiteral("Morel"));
    QVERIFY(copyJobTexts(s, p, JobOwner::jobTemplate(b)));
    deleteJobTemplate(s, b);
    QVERIFY(!jobTemplateName(s, b));
    // Renaming a template that has been deleted is refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, renameJobTemplate(s, b, QStringLiteral("x")));
    QCOMPARE(readJobSection(s, JobOwner::person(p), 12), std::optional<QString>(QStringLiteral("Sécurité des bâtiments")));
}

void TestJobDescription::importedDocuments()
{
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    const qint64 p = addPerson(s, QStringLiteral("Roux"));
    const QString folder = jobDocumentFolder(s);
    // The document folder lives in the same directory as the database.
    QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(db.locator()).absolutePath());
    QTemporaryDir outside;
    // The upper-case extension .DOCX is still accepted; the stored copy gets the lower-case
    // extension and is named by the person code.
    const QString word = outside.filePath(QStringLiteral("Fiche Roux.DOCX"));
    writeFile(word, "word 2007");

    // A Word 2007 file of this person becomes FP/<code>.docx.
    const QString stored = importJobDocument(s, p, word);
    QCOMPARE(stored, QDir(folder).filePath(QStringLiteral("%1.docx").arg(p)));
    QCOMPARE(storedPath(s, p), stored);
    QCOMPARE(readFile(stored), QByteArray("word 2007"));
    QCOMPARE(jobDocumentState(s, p)->exists, true);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("%1.docx").arg(p)}); // no temporary left

    // The stored document chosen again: nothing changes.
    QCOMPARE(importJobDocument(s, p, stored), stored);
    // Choosing the stored file again leaves its content as it was.
    QCOMPARE(readFile(stored), QByteArray("word 2007"));

    // Replaced by a PDF: the old document goes once the new one is there.
    const QString pdf = outside.filePath(QStringLiteral("fiche.pdf"));
    writeFile(pdf, "%PDF");
    const QString second = importJobDocument(s, p, pdf);
    QVERIFY(second.endsWith(QStringLiteral("/%1.pdf").arg(p)));
    // The earlier .docx file is removed once the PDF has been stored.
    QVERIFY(!QFileInfo::exists(stored));
    // checkedJobDocument returns the stored path when the file exists inside the folder.
    QCOMPARE(checkedJobDocument(s, p), second);

    // Refused: another extension, a missing file; nothing changes.
    for (const QString &bad : {outside.filePath(QStringLiteral("notes.txt")), outside.filePath(QStringLiteral("absent.odt"))}) {
        // The .txt file exists, so only its extension causes the refusal; absent.odt has an
        // allowed extension but no file.
        if (bad.endsWith(QLatin1String(".txt")))
            writeFile(bad, "text");
        QVERIFY_THROWS_EXCEPTION(Refusal, importJobDocument(s, p, bad));
        QCOMPARE(storedPath(s, p), second);
    }

    // Deleting: the file and the path go; the tab then offers an import.
    deleteJobDocument(s, p);
    QVERIFY(!QFileInfo::exists(second));
    QCOMPARE(storedPath(s, p), QString());
    // The cleared path is stored as an empty string, not as NULL.
    QVERIFY(!isNull(s, "Personnel", "Code personnel", p, QStringLiteral("Chemin_fiche_poste")));
    QVERIFY_THROWS_EXCEPTION(Refusal, checkedJobDocument(s, p));

    // A stored path whose file has gone shows as no document, and is cleared by a deletion.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Personnel"), q("Chemin_fiche_poste"), q("Code personnel")),
           {QDir(folder).filePath(QStringLiteral("disparu.odt")), p});
    // The path still points into the folder, but the file is missing, so exists is false.
    QCOMPARE(jobDocumentState(s, p)->exists, false);
    deleteJobDocument(s, p);
    QCOMPARE(storedPath(s, p), QString());
}

void TestJobDescription::pathsOutsideTheFolder()
{
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    const qint64 p = addPerson(s, QStringLiteral("Roux"));
    const QString folder = jobDocumentFolder(s);
    // The folder is created so the script and the link can be placed inside it.
    QVERIFY(QDir().mkpath(folder));
    QTemporaryDir outside;
    const QString foreign = outside.filePath(QStringLiteral("autre.odt"));
    writeFile(foreign, "someone else's");
    const QString script = QDir(folder).filePath(QStringLiteral("lanceur.sh"));
    writeFile(script, "#!/bin/sh");
    const QString link = QDir(folder).filePath(QStringLiteral("%1.odt").arg(p));
    // The link has the name a real stored document would have (<code>.odt) but points outside the
    // folder.
    QVERIFY(QFile::link(foreign, link));

    // Stored paths that lead out of FP, or to another kind of file, are
    // neither opened nor deleted; the files stay.
    for (const QString &path : {foreign, script, link, folder + QStringLiteral("/../calvenor.db")}) {
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Personnel"), q("Chemin_fiche_poste"), q("Code personnel")), {path, p});
        QVERIFY2(!isInJobDocumentFolder(folder, path), qPrintable(path));
        QVERIFY_THROWS_EXCEPTION(Refusal, checkedJobDocument(s, p));
        QVERIFY_THROWS_EXCEPTION(Refusal, deleteJobDocument(s, p));
        // The refused deletion leaves the stored path unchanged.
        QCOMPARE(storedPath(s, p), path);
    }
    QVERIFY(QFileInfo::exists(foreign));
    QVERIFY(QFileInfo::exists(script));
    // The database file, reached through "..", survives.
    QVERIFY(QFileInfo::exists(db.locator()));
    // A new import leaves the foreign file alone and stores its own copy.
    const QString source = outside.filePath(QStringLiteral("nouvelle.pdf"));
    writeFile(source, "%PDF");
    // The stored path points at the foreign file just before the new import.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Personnel"), q("Chemin_fiche_poste"), q("Code personnel")), {foreign, p});
    QVERIFY(importJobDocument(s, p, source).endsWith(QStringLiteral(".pdf")));
    // The foreign file's content is untouched after the import.
    QCOMPARE(readFile(foreign), QByteArray("someone else's"));
}

void TestJobDescription::documents_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("odt") << int(DocumentFormat::Odt);
    QTest::newRow("docx") << int(DocumentFormat::Docx);
}

void TestJobDescription::documents()
{
    QFETCH(int, format);
    const DocumentFormat f = DocumentFormat(format);
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    // Sets the town for every Etablissement row; the Word form ends with it.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q("Etablissement"), q("Ville")), {QStringLiteral("Valmont-sur-Orne")});
    const qint64 p = addPerson(s, QStringLiteral("Lefèvre"), QStringLiteral("Léa"));
    JobTexts texts;
    for (int i = 1; i <= kJobSections; ++i) {
        // The <, & and guillemet characters must survive being written into XML and read back.
        texts[std::size_t(i - 1)] = QStringLiteral("Section %1 : l'agent <veille> & « contrôle »").arg(i);
        writeJobSection(s, JobOwner::person(p), i, texts[std::size_t(i - 1)]);
    }
    // Line breaks, a tab, runs of blanks, a blank at the start of a line.
    texts[6] = QStringLiteral("Nettoyage des locaux\n  Entretien\tdes sols   et vitres\r\nfin");
    writeJobSection(s, JobOwner::person(p), 7, texts[6]);
    // Section 10 is emptied, so its bookmark must read back as an empty string.
    texts[9] = QString();
    writeJobSection(s, JobOwner::person(p), 10, QString());

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("fiche.") + documentExtension(f));
    // The date is given explicitly so that the Word closing line is known in advance:
    // "06/10/2025".
    writeJobDescriptionDocument(s, p, path, QDate(2025, 10, 6));
    const QByteArray package = readFile(path);
    std::optional<ZipEntries> entries = readZip(package);
    QVERIFY(entries);
    // For ODT, mimetype must be the first entry, stored uncompressed, with the OpenDocument text
    // type. For Word, the content-types and relationships parts must be present.
    if (f == DocumentFormat::Odt) {
        QCOMPARE(entries->front().name, QStringLiteral("mimetype"));
        QVERIFY(entries->front().stored);
        QCOMPARE(entries->front().data, QByteArray("application/vnd.oasis.opendocument.text"));
    } else {
        QVERIFY(findEntry(*entries, QStringLiteral("[Content_Types].xml")));
        QVERIFY(findEntry(*entries, QStringLiteral("_rels/.rels")));
    }
    const XmlDocument doc = mainPart(package, f);
    QVERIFY(doc.root);
    // The NOM bookmark holds civility, first name and last name, separated by spaces.
    QCOMPARE(bookmarkText(doc, f, QStringLiteral("NOM")), QStringLiteral("Mme Léa Lefèvre"));
    for (const JobSection &sec : jobOutline()) {
        QString expected = texts[std::size_t(sec.number - 1)];
        // A "\r\n" is expected to read back as "\n". For example, "vitres\r\nfin" gives
        // "vitres\nfin".
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Word's form ends the last section with the school's town and the date.
        if (sec.bookmark == QLatin1String("XI") && f == DocumentFormat::Docx)
            expected += QStringLiteral("\n\n\n\nValmont-sur-Orne,le 06/10/2025");
        QCOMPARE(bookmarkText(doc, f, sec.bookmark), expected);
    }

    // A generated document holds the bookmarks: filled again, the values
    // replace the previous ones instead of adding to them.
    QMap<QString, QString> again;
    // Every bookmark gets the value "nouveau " followed by its own name.
    for (const QString &name : jobBookmarkNames())
        again.insert(name, QStringLiteral("nouveau ") + name);
    const XmlDocument refilled = mainPart(fillJobTemplate(package, f, again), f);
    for (const QString &name : jobBookmarkNames())
        QCOMPARE(bookmarkText(refilled, f, name), QStringLiteral("nouveau ") + name);

    // Not a document of that kind: refused, nothing written.
    QVERIFY_THROWS_EXCEPTION(Refusal, fillJobTemplate(QByteArray("not a zip"), f, again));
    // The .doc extension is refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, writeJobDescriptionDocument(s, p, out.filePath(QStringLiteral("fiche.doc"))));
    // The unknown person p + 7 is refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, writeJobDescriptionDocument(s, p + 7, out.filePath(QStringLiteral("autre.odt"))));
    // After both refusals, neither file exists.
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("fiche.doc"))));
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("autre.odt"))));
}

void TestJobDescription::schoolTemplates()
{
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    const qint64 p = addPerson(s, QStringLiteral("Blanc"));
    writeJobSection(s, JobOwner::person(p), 1, QStringLiteral("Cuisinier"));
    const QString folder = databaseFolder(s);
    QTemporaryDir out;

    // A school's own template with a point bookmark ("I") and its letterhead.
    QString content = QString::fromUtf8(mainPart(defaultJobTemplate(DocumentFormat::Odt), DocumentFormat::Odt).serialise());
    content.replace(QStringLiteral("<text:bookmark-start text:name=\"I\"/><text:bookmark-end text:name=\"I\"/>"),
                    QStringLiteral("<text:bookmark text:name=\"I\"/>"));
    content.replace(QStringLiteral(">Fiche de poste<"), QStringLiteral(">Lycée des Tilleuls — Fiche de poste<"));
    // The edited content replaces content.xml in the template's entries, and the rezipped package
    // becomes fp.odt in the database folder.
    ZipEntries entries = *readZip(defaultJobTemplate(DocumentFormat::Odt));
    findEntry(entries, QStringLiteral("content.xml"))->data = content.toUtf8();
    const QByteArray schoolTemplate = writeZip(entries);
    writeFile(QDir(folder).filePath(QStringLiteral("fp.odt")), schoolTemplate);
    QString source;
    // jobTemplate returns the bytes of the school's own file and reports its path through source.
    QCOMPARE(jobTemplate(s, DocumentFormat::Odt, &source), schoolTemplate);
    QCOMPARE(source, QDir(folder).filePath(QStringLiteral("fp.odt")));
    const QString path = out.filePath(QStringLiteral("fiche.odt"));
    writeJobDescriptionDocument(s, p, path);
    const XmlDocument doc = mainPart(readFile(path), DocumentFormat::Odt);
    QCOMPARE(bookmarkText(doc, DocumentFormat::Odt, QStringLiteral("I")), QStringLiteral("Cuisinier"));
    QVERIFY(doc.root->innerText().contains(QStringLiteral("Lycée des Tilleuls — Fiche de poste")));
    // The template itself is never changed.
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("fp.odt"))), schoolTemplate);

    // A template that lacks a bookmark: refused with its name, nothing written.
    content.replace(QStringLiteral("<text:bookmark-start text:name=\"IIIa\"/><text:bookmark-end text:name=\"IIIa\"/>"), QString());
    // The package is rewritten without the IIIa marks and saved over the school's fp.odt.
    findEntry(entries, QStringLiteral("content.xml"))->data = content.toUtf8();
    writeFile(QDir(folder).filePath(QStringLiteral("fp.odt")), writeZip(entries));
    const QString second = out.filePath(QStringLiteral("seconde.odt"));
    try {
        writeJobDescriptionDocument(s, p, second);
        QFAIL("a template without the bookmark IIIa was filled");
    } catch (const Refusal &r) {
        // The message names the missing bookmark in guillemets.
        QVERIFY2(r.message().contains(QStringLiteral("« IIIa »")), qPrintable(r.message()));
    }
    QVERIFY(!QFileInfo::exists(second));
    // The Word form still comes from the program's own template.
    QVERIFY(mainPart(jobTemplate(s, DocumentFormat::Docx, &source), DocumentFormat::Docx).root);
    // An empty source means the program's built-in Word template was used, since no Word file was
    // placed in the folder.
    QVERIFY(source.isEmpty());
}

QTEST_GUILESS_MAIN(TestJobDescription)
#include "test_jobdescription.moc"
