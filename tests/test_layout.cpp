// The house's floors: every include of src/ runs from a floor to itself or to
// a floor below, as the README's table of floors orders them; rules never
// include drawing or views, drawing never includes views; no files include
// each other in a loop; every folder of src/ has its floor.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

// The position of the folder's line in the README block, counting from 0 at the first line, gives
// rank, so a higher rank is a higher floor. The second word of the line gives kind.
struct Floor {
    int rank = 0;
    QString kind; // "rules", "drawing" or "views"
};

// The source tree's path comes from a string macro set when the test is compiled, so the test
// reads the checkout it was built from.
QString sourceDir()
{
    return QStringLiteral(CALVENOR_SOURCE_DIR);
}

// The ```floors block of the README: one folder per line, bottom-up.
QHash<QString, Floor> readFloors(QString *error)
{
    QFile f(sourceDir() + QStringLiteral("/README.md"));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("README.md cannot be read");
        return {};
    }
    QHash<QString, Floor> floors;
    bool inBlock = false;
    int rank = 0;
    for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!inBlock) {
            // Every line up to and including the opening fence is skipped.
            inBlock = line == QStringLiteral("```floors");
            continue;
        }
        // Any fence ends the block, so only the first floors block is read.
        if (line.startsWith(QStringLiteral("```")))
            break;
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Blank lines and a folder with no kind are skipped and take no rank.
        if (words.size() < 2)
            continue;
        // A duplicate only records the error. The later line still replaces the earlier one and
        // uses up a rank.
        if (floors.contains(words[0]))
            *error = QStringLiteral("floor %1 listed twice").arg(words[0]);
        floors.insert(words[0], {rank++, words[1]});
    }
    // This error takes the place of any earlier one.
    if (floors.isEmpty())
        *error = QStringLiteral("no ```floors block in README.md");
    return floors;
}

// from and to are both paths below src/. line counts from 1.
struct Include {
    QString from; // path below src/
    QString to;
    int line = 0;
};

// Gives the folder part of a path, so "store/errors.h" gives "store". A path with no slash gives a
// null string.
QString folderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QList<Include> readIncludes(QStringList *files)
{
    const QString src = sourceDir() + QStringLiteral("/src");
    // Only quoted includes match, so includes in angle brackets are never checked. The capture is
    // the text between the quotes.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    QList<Include> list;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(src).relativeFilePath(path);
        // Each file is listed even if it cannot be opened, so it still gets the floor check and
        // can still start the loop search.
        files->append(rel);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int n = 0;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            ++n;
            const QRegularExpressionMatch m = include.match(line);
            if (!m.hasMatch())
                continue;
            QString to = m.captured(1);
            // A name with a slash is taken as a path below src/. For example, "errors.h" included
            // from "store/filelock.cpp" becomes "store/errors.h".
            if (!to.contains(QLatin1Char('/')))
                to = folderOf(rel) + QLatin1Char('/') + to; // beside the including file
            list.append({rel, to, n});
        }
    }
    return list;
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void includesRunDownTheFloors();
    void noIncludeLoops();
};

void TestLayout::includesRunDownTheFloors()
{
    QString error;
    const QHash<QString, Floor> floors = readFloors(&error);
    // A README that cannot be read, a duplicate floor or a missing block stops the test here.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const Floor &f : floors)
        QVERIFY2(f.kind == QStringLiteral("rules") || f.kind == QStringLiteral("drawing") || f.kind == QStringLiteral("views"),
                 qPrintable(f.kind));

    QStringList files;
    const QList<Include> includes = readIncludes(&files);
    // An empty list would let every check below pass with nothing checked.
    QVERIFY(!files.isEmpty());

    QStringList faults;
    for (const QString &file : files)
        if (!floors.contains(folderOf(file)))
            faults << QStringLiteral("%1: its folder is not a floor of the README").arg(file);
    for (const Include &i : includes) {
        const QString from = folderOf(i.from), to = folderOf(i.to);
        // Includes within one folder are always allowed. A source folder that is not a floor was
        // already reported by the loop above.
        if (from == to || !floors.contains(from))
            continue;
        if (!floors.contains(to)) {
            faults << QStringLiteral("%1:%2 includes %3, in no floor").arg(i.from).arg(i.line).arg(i.to);
            continue;
        }
        const Floor a = floors.value(from), b = floors.value(to);
        // Only the first broken rule is reported for each include. For example, with floor a at
        // rank 0 and b at rank 1, a file in a that includes b/x.h is reported as including a floor
        // above.
        if (b.rank > a.rank)
            faults << QStringLiteral("%1:%2 includes %3, a floor above").arg(i.from).arg(i.line).arg(i.to);
        else if (a.kind == QStringLiteral("rules") && b.kind != QStringLiteral("rules"))
            faults << QStringLiteral("%1:%2: rules include %3 (%4)").arg(i.from).arg(i.line).arg(i.to, b.kind);
        else if (a.kind == QStringLiteral("drawing") && b.kind == QStringLiteral("views"))
            faults << QStringLiteral("%1:%2: drawing includes views (%3)").arg(i.from).arg(i.line).arg(i.to);
    }
    // All faults are reported at once, one per line.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestLayout::noIncludeLoops()
{
    QStringList files;
    const QList<Include> includes = readIncludes(&files);
    // An included file that is not among the scanned files becomes a node with no outgoing edges.
    QHash<QString, QStringList> edges;
    for (const Include &i : includes)
        edges[i.from].append(i.to);

    // Depth-first search; a file met again while on the path closes a loop.
    QHash<QString, int> state; // 1 on the path, 2 done
    // path is the chain of files from the file where the current search started down to the file
    // being visited.
    QStringList path, loops;
    std::function<void(const QString &)> visit = [&](const QString &file) {
        state[file] = 1;
        path.append(file);
        for (const QString &next : edges.value(file)) {
            // The part of path from next onward, followed by next, is the loop. For example, a.h
            // including b.h, which includes a.h again, gives "a.h -> b.h -> a.h".
            if (state.value(next) == 1)
                loops << (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" -> "));
            else if (state.value(next) == 0)
                visit(next);
        }
        // A file marked done is not searched again from any later start.
        path.removeLast();
        state[file] = 2;
    };
    // Every file is used as a start, so files that no other file reaches are searched too.
    for (const QString &file : files)
        if (state.value(file) == 0)
            visit(file);
    QVERIFY2(loops.isEmpty(), qPrintable(loops.join(QLatin1Char('\n'))));
}

QTEST_APPLESS_MAIN(TestLayout)
#include "test_layout.moc"
