#pragma once
// The sample data file of the program folder, built from a readable script of
// sample data through the program's own table families.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>

// Reads the script and writes the data file cible: the schema, then every row
// the script describes (reference lists, owners, wines, movements with their
// stock lines and classifications, racks and placed bottles), as the windows
// would have written them. The file is made under a temporary name and renamed
// once complete; an existing cible is replaced. Any database open is closed
// first, and none is left open. A faulty script line raises vb::Error naming
// the script and the line; nothing is left behind then. recette turns the plain
// text of a dish's recipe into what the dish keeps; without it the text is kept.
// langue, a language file, makes the sample in its language: its default rows,
// and the script's texts as its section [Exemple] translates them (a text it
// does not name, a wine's name say, stays as written); without it the sample
// is in the script's own language (its "defaults" line).
void CreeBaseExemple(const QString& script, const QString& cible,
                     const std::function<QByteArray(const QString&)>& recette = {},
                     const QString& langue = {});
