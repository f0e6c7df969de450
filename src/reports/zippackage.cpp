#include "reports/zippackage.h"

#include <zip.h>

#include <memory>

namespace calvenor {

// libzip is used rather than a minizip-based library: the .xlsx writer loads
// the system's minizip, and a second copy of minizip's symbols in the same
// process would take over its calls.

namespace {

struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using EntryFile = std::unique_ptr<zip_file_t, FileCloser>;

struct SourceFree {
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

} // namespace

std::optional<ZipEntries> readZip(const QByteArray &archive)
{
    if (archive.isEmpty())
        return std::nullopt;
    zip_error_t error;
    zip_error_init(&error);
    // The buffer is only read while the archive is open below.
    Source source(zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error));
    zip_error_fini(&error);
    if (!source)
        return std::nullopt;
    zip_error_init(&error);
    Archive zip(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    zip_error_fini(&error);
    if (!zip)
        return std::nullopt;
    source.release(); // owned by the archive from now on

    ZipEntries entries;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &stat) != 0)
            return std::nullopt;
        const QString name = QString::fromUtf8(stat.name);
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder entry
        EntryFile file(zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
        if (!file)
            return std::nullopt;
        ZipEntry entry;
        entry.name = name;
        entry.data.resize(qsizetype(stat.size));
        qsizetype done = 0;
        while (done < entry.data.size()) {
            const zip_int64_t n = zip_fread(file.get(), entry.data.data() + done, zip_uint64_t(entry.data.size() - done));
            if (n <= 0)
                return std::nullopt;
            done += qsizetype(n);
        }
        entry.stored = (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_STORE;
        entries.push_back(std::move(entry));
    }
    return entries;
}

QByteArray writeZip(const ZipEntries &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    Source target(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!target)
        return {};
    // The archive frees its source when it is closed: keep ours to read it back.
    zip_source_keep(target.get());
    zip_error_init(&error);
    Archive zip(zip_open_from_source(target.get(), ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(target.get()); // the reference the archive did not take
        return {};
    }

    for (const ZipEntry &entry : entries) {
        // The entry's bytes are copied by libzip when the archive is written,
        // which happens in zip_close below while `entries` is still alive.
        zip_source_t *data = zip_source_buffer(zip.get(), entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        if (!data)
            return {};
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(zip.get(), name.constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(data);
            return {};
        }
        if (zip_set_file_compression(zip.get(), zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0)
            return {};
        // rw-r--r-- for readers that restore permissions.
        zip_file_set_external_attributes(zip.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (0100644u) << 16);
    }
    if (zip_close(zip.get()) != 0)
        return {};
    zip.release(); // closed and freed by zip_close

    QByteArray bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target.get(), &stat) != 0 || zip_source_open(target.get()) != 0)
        return {};
    bytes.resize(qsizetype(stat.size));
    const zip_int64_t n = zip_source_read(target.get(), bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(target.get());
    if (n != zip_int64_t(bytes.size()))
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
