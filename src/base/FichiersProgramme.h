#pragma once
// Names of the program folder's files.
#include <QtCore/QString>

inline const QString kFrontale = QStringLiteral("Syst.Mda");
inline const QString kSecurite = QStringLiteral("system.mdw");
// The sample cellar in the language of its script; a language file names its own.
inline const QString kBaseExemple = QStringLiteral("vadutest.mdb");
