// Saving a record without silently losing what another workstation saved
// meanwhile.
//
// A view reads a record (a person's file, the settings, a week template, a
// user...), lets the user change it, and writes it back on "Enregistrer".
// When another workstation saved the same record in between, writing it back
// would silently undo the other's work. So a view keeps, with the values it
// shows, the record's version: a fingerprint of the values of the rows that
// make the record, as they were read. A save compares the record as it is
// now with that version, under the write lock, before writing anything; when
// they differ it writes nothing and throws RecordChanged, and the view offers
// to reload. The schema is not involved: the fingerprint is taken on the
// values themselves, so a change by any program (or an older version of this
// one) is seen.
//
//   Rules side:
//     RecordRows personRows(qint64 code) {
//         return RecordRows(QStringLiteral("Personnel/%1").arg(code), tr("la fiche de la personne"))
//             .add("SELECT <the columns the save writes> FROM \"Personnel\" WHERE \"Code personnel\" = ?", {code})
//             .add("SELECT ... FROM \"Enfants\" WHERE \"Code personnel\" = ?", {code});
//     }
//     void savePerson(Store &store, const Person &p, RecordVersion *version) {
//         VersionedSave save(store, personRows(p.code), version); // lock, then check
//         ... UPDATE / DELETE / INSERT ...
//         save.commit();                                          // *version names the new values
//     }
//   View side:
//     m_version = readVersioned(store, personRows(code), [&] { m_person = readPerson(store, code); });
//     try { savePerson(store, edited, &m_version); }
//     catch (const RecordChanged &e) { if (offerReload(this, e)) reload(); }
#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <vector>

namespace calvenor {

// The rows that make one record: SELECT statements with their bound values.
// Select the columns that the save writes (columns it leaves alone may change
// freely). The order of the rows does not matter.
class RecordRows {
public:
    // `subject` names the record among all others ("Personnel/12"): saves of
    // one subject wait for each other. `description` names it for the user
    // ("la fiche de Martin Paul").
    RecordRows(QString subject, QString description);
    RecordRows &add(const QString &sql, const QVariantList &values = {});

    const QString &subject() const { return m_subject; }
    const QString &description() const { return m_description; }

    struct Part {
        QString sql;
        QVariantList values;
    };
    const std::vector<Part> &parts() const { return m_parts; }

private:
    QString m_subject;
    QString m_description;
    std::vector<Part> m_parts;
};

// A fingerprint of a record's values as they were read. A null version means
// "not read through this API": a save given none is not checked.
class RecordVersion {
public:
    RecordVersion() = default;
    explicit RecordVersion(QByteArray digest) : m_digest(std::move(digest)) {}
    bool isNull() const { return m_digest.isEmpty(); }
    const QByteArray &digest() const { return m_digest; }
    bool operator==(const RecordVersion &other) const { return m_digest == other.m_digest; }
    bool operator!=(const RecordVersion &other) const { return !(*this == other); }

private:
    QByteArray m_digest;
};

// Another workstation changed (or deleted) the record since it was read;
// nothing was written. Its message says so in French; views catch it to
// offer a reload (offerReload() of the views' support).
class RecordChanged : public StoreError {
public:
    RecordChanged(const QString &description, bool removed);
    // True when the record no longer exists at all.
    bool removed() const { return m_removed; }
    const QString &description() const { return m_description; }

private:
    QString m_description;
    bool m_removed = false;
};

// The record's version as it stands now.
RecordVersion currentVersion(Store &store, const RecordRows &rows);

// Reads the record through `load` and takes its version in one consistent
// view of the database (no other workstation's save falls between the two).
template <class Load>
RecordVersion readVersioned(Store &store, const RecordRows &rows, Load &&load)
{
    ReadSnapshot snapshot(store);
    load();
    return currentVersion(store, rows);
}

// One save of a record read with its version. The constructor begins the
// transaction, takes the write lock (SQLite) or the record's lock
// (PostgreSQL), and compares the record with `*version`, throwing
// RecordChanged when it differs (nothing written). commit() writes the work
// and sets `*version` to the values just saved, so that the view can save
// again. With a null `version` pointer or a null version nothing is compared
// (a record not read through this API: scripts, tests, a new record), but
// `*version` still receives the saved values. Leaving the scope without
// commit() rolls everything back.
class VersionedSave {
public:
    VersionedSave(Store &store, RecordRows rows, RecordVersion *version);
    void commit();

    VersionedSave(const VersionedSave &) = delete;
    VersionedSave &operator=(const VersionedSave &) = delete;

private:
    Store &m_store;
    Transaction m_work;
    RecordRows m_rows;
    RecordVersion *m_version;
};

} // namespace calvenor
