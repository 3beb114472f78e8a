#pragma once
// Opening a data file, creating a new one, and the default data of a new file.
#include <QtCore/QString>

// The owner caption of the windows; empty with no owner.
extern QString gTitreCli;

// Opens gFicPath (or the sample file of the program folder) as the current
// database; reports its failures itself and never raises.
void Ouvrir_Base();
// A new data file at gFicPath with every table, key and the default data,
// left open. A failure is reported, leaves no file behind and returns false.
bool CreeBase();
// A new data file at gFicPath copied from the language's template, its links
// set; the table set is left for the caller to open. False on a reported failure.
bool CreeBaseModele();
// The default rows of a new file (the reference currency asked for first).
void InitDonneesBase();
// The same rows with the reference currency given ("EUR" or "USD").
void AjouteDonneesParDefaut();

// The template data file of a language (its default rows in the euro), as
// the new-file command copies it.
void CreeModeleLangue(const QString& fichierLangue, const QString& cible);

// Name of the sample data file of the program folder.
inline const QString kBaseExemple = QStringLiteral("vadutest.mdb");
