#pragma once
// Fixtures over a real database: a program folder with its front database and
// workgroup file, and a fresh data file made by the program's own schema code.
#include <QtCore/QPoint>
#include <functional>

#include "TestSupport.h"

class FormBase;
namespace adodb {
class Connection;
}

namespace testsupport {

// Copies a data file holding every table and key (made once per test run).
void NouveauFichierDonnees(const QString& chemin);

// Files an opening must refuse, left in the folder: "vide.mdb" (empty),
// "bruit.mdb" (bytes that are no database) and "autre.mdb" (another program's
// database in its own journal mode, holding one table of a cellar's names).
void EcritFichiersEtrangers(const ProgramFolder& dossier);

// Copies the sample cellar, built once per run from the script of the
// program folder, to chemin (writable).
void CopieBaseExemple(const ProgramFolder& dossier, const QString& chemin);

// The rows of every table of the data file gFicPath, read through a
// connection of its own: equal before and after when nothing was written.
QString ContenuDonnees();

// Loads a window whose place is kept under "<prefixe>Left" and "<prefixe>Top",
// kept there as 10, 20 pixels; where the window went.
QPoint ChargeALaPlaceGardee(FormBase& f, const QString& prefixe);

// A program folder with "Syst.Mda" and "system.mdw", a data file "cave.mdb"
// in it, the program-wide paths pointing there; the database is closed and
// the state reset at the end.
class BaseTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    QString fichier;  // the data file
    // Makes the sample cellar in the program folder and opens it, as a start
    // with no file chosen does; prepare runs on the sample's file first.
    void OuvreExemple(const std::function<void(adodb::Connection&)>& prepare = {});
    // The owner of that first name becomes the current one, with his currency;
    // the stock, entry and exit families are read again for him.
    void ProprietaireCourant(const QString& prenom);
    // The sample cellar opened for a user holding every right who keeps his
    // bottles in racks, with day-first dates and "." decimals, the owner of
    // that first name current.
    void OuvreExempleDe(const QString& prenom, const std::function<void(adodb::Connection&)>& prepare = {});
    // Runs SQL straight on the data file (a second connection).
    void Sql(const QString& sql, const QVariantList& params = {});
    QVariant SqlValeur(const QString& sql, const QVariantList& params = {});
};

}  // namespace testsupport
