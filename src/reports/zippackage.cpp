#include "reports/zippackage.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace calvenor {

namespace {
constexpr int kDeflated = 8; // Z_DEFLATED
constexpr int kDefaultLevel = -1;
} // namespace

std::optional<ZipEntries> readZip(const QByteArray &archive)
{
    QByteArray copy = archive;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return std::nullopt;
    ZipEntries entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder entry
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        ZipEntry entry;
        entry.name = name;
        entry.data = file.readAll();
        file.close();
        if (file.getZipError() != 0)
            return std::nullopt;
        QuaZipFileInfo64 info;
        if (zip.getCurrentFileInfo(&info))
            entry.stored = info.method == 0;
        entries.push_back(std::move(entry));
    }
    if (zip.getZipError() != 0)
        return std::nullopt;
    return entries;
}

QByteArray writeZip(const ZipEntries &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    // Sizes go in the local headers: a plain archive that every reader takes.
    zip.setDataDescriptorWritingEnabled(false);
    if (!zip.open(QuaZip::mdCreate))
        return {};
    for (const ZipEntry &entry : entries) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(entry.name);
        info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const bool ok = entry.stored ? file.open(QIODevice::WriteOnly, info, nullptr, 0, 0, 0)
                                     : file.open(QIODevice::WriteOnly, info, nullptr, 0, kDeflated, kDefaultLevel);
        if (!ok || file.write(entry.data) != entry.data.size())
            return {};
        file.close();
        if (file.getZipError() != 0)
            return {};
    }
    zip.close();
    if (zip.getZipError() != 0)
        return {};
    return bytes;
}

ZipEntry *findEntry(ZipEntries &entries, const QString &name)
{
    for (ZipEntry &e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

} // namespace calvenor
