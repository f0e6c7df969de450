// Opening an existing Calvenor database and making a new one, the same way
// for the desktop program and the command line.
//
// A new SQLite database is built whole in a temporary file beside the target
// and put in place only if nothing has appeared there meanwhile (a hard link,
// or a rename that does not replace): two creators of one file leave exactly
// one complete database, a creation killed part-way leaves nothing at the
// target, and no file this program did not make is ever removed. A new
// PostgreSQL database is made in one transaction under a lock, on a database
// that holds no table yet.
#pragma once

#include "store/store.h"

#include <functional>

namespace calvenor {

// What a path holds, looked at without changing anything in it.
enum class PathContents {
    Nothing,          // no entry of that name
    Folder,
    CalvenorDatabase, // an SQLite database with the program's tables
    OtherFile,        // an empty file, a text, another program's database, a damaged file
};
PathContents examinePath(const QString &file);

// Opens an existing database of the program. A missing file is
// DatabaseMissing, a folder FileError, a file or server database without the
// program's tables NotCalvenorDatabase, a database another workstation is
// writing DatabaseLocked; in every case the store is closed and nothing has
// been written.
void openCalvenorDatabase(Store &store, const ConnectionConfig &config);

// Fills a new database: runs on a store opened on it, inside one transaction.
using DatabaseFiller = std::function<void(Store &)>;

// Makes a new database at `config` and fills it with `fill` (the schema and
// its reference rows, and whatever else the caller adds), as one whole.
// Refused, leaving what is there untouched: DatabaseExists when a database of
// the program is already there, NotCalvenorDatabase when another file or
// another program's tables are there, FileError for a folder. Nothing of a
// failed creation stays behind. The store of the caller is not involved:
// open the new database afterwards with openCalvenorDatabase().
void createNewDatabase(const ConnectionConfig &config, const DatabaseFiller &fill);

// The temporary files of creations that were interrupted (their program was
// killed) beside `file`; removed by the next creation of the same file.
QStringList abandonedCreations(const QString &file);

} // namespace calvenor
