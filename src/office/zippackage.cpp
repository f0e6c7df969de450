#include "office/zippackage.h"

// libzip, whose names (zip_open, zip_close ...) differ from minizip's: the
// workbook writer (libxlsxwriter) calls minizip's zipOpen, zipClose ..., and
// a library that exports the same minizip names under another ABI (as a zip
// wrapper bundling its own minizip does) would capture those calls.
#include <zip.h>

#include <limits>
#include <memory>

namespace calvenor {

namespace {

// Closes an archive without writing it.
struct Discard {
    void operator()(zip_t *z) const
    {
        if (z)
            zip_discard(z);
    }
};

// Unix permissions rw-r--r-- of a regular file, as the external attributes hold them.
constexpr zip_uint32_t kFileAttributes = (0100644u) << 16;

} // namespace

std::optional<ZipEntries> readZip(const QByteArray &archive)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    std::unique_ptr<zip_t, Discard> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        return std::nullopt;
    }
    ZipEntries entries;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder entry
        ZipEntry entry;
        entry.name = name;
        entry.stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
        if (st.size > zip_uint64_t(std::numeric_limits<int>::max() / 2))
            return std::nullopt;
        entry.data.resize(qsizetype(st.size));
        zip_file_t *file = zip_fopen_index(zip.get(), zip_uint64_t(i), 0);
        if (!file)
            return std::nullopt;
        const zip_int64_t read = zip_fread(file, entry.data.data(), st.size);
        zip_fclose(file);
        if (read < 0 || zip_uint64_t(read) != st.size)
            return std::nullopt;
        entries.push_back(std::move(entry));
    }
    return entries;
}

QByteArray writeZip(const ZipEntries &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        zip_error_fini(&error);
        return {};
    }
    // The archive is written into the source, which outlives the archive.
    zip_source_keep(target);
    zip_t *zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(target);
        zip_source_free(target);
        return {};
    }
    bool ok = true;
    for (const ZipEntry &entry : entries) {
        zip_source_t *data = zip_source_buffer(zip, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        if (!data) {
            ok = false;
            break;
        }
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(zip, name.constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(data);
            ok = false;
            break;
        }
        // The "mimetype" entry of an OpenDocument file is stored, uncompressed.
        if (zip_set_file_compression(zip, zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0
            || zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, kFileAttributes) != 0) {
            ok = false;
            break;
        }
    }
    if (!ok || zip_close(zip) != 0) {
        zip_discard(zip);
        zip_source_free(target);
        return {};
    }
    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(target) == 0) {
        bytes.resize(qsizetype(st.size));
        const zip_int64_t read = zip_source_read(target, bytes.data(), st.size);
        zip_source_close(target);
        if (read < 0 || zip_uint64_t(read) != st.size)
            bytes.clear();
    }
    zip_source_free(target);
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
