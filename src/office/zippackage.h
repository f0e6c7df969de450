// Zip packages: the container of OpenDocument (.odt) and Office Open XML
// (.docx, .xlsx) files. A package is read whole into memory (documents are
// small) and written whole; the parts to change are edited as XML in between.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace calvenor {

struct ZipEntry {
    QString name;
    QByteArray data;
    // Written without compression (the "mimetype" entry of an OpenDocument
    // file must be stored so, and first).
    bool stored = false;
};

using ZipEntries = std::vector<ZipEntry>;

// Every file entry of the package in the archive's order; nothing when the
// bytes are not a readable zip archive.
std::optional<ZipEntries> readZip(const QByteArray &archive);

// The archive of the entries, in their order. Empty when writing failed.
QByteArray writeZip(const ZipEntries &entries);

// The entry of that name, or null.
ZipEntry *findEntry(ZipEntries &entries, const QString &name);

} // namespace calvenor
