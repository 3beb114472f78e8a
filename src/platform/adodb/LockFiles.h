#pragma once
// The lock files beside cellar files as a connection takes them when it opens
// or attaches a file (LockFiles.cpp, which also does the work Connection.h
// declares for them). Internal to src/platform/adodb.
#include <QtCore/QString>

namespace adodb::lockfiles {

// A shared lock, waiting a while for an instance that holds the sole use;
// returns the lock file's path, which gives it back.
QString partage(const QString& file);
void libere(const QString& chemin);

}  // namespace adodb::lockfiles
