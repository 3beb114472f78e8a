#pragma once
// The small cellar of CaveTest for the rack, classification, comment,
// tasting-sheet, label and pairing families, their state reset around each test.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <functional>

#include "CaveTest.h"
#include "base/MVadu1.h"
#include "db/Schema.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Cmnt.h"
#include "db/access/CruMet.h"
#include "db/access/Deg.h"
#include "db/access/Etiquet.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"

namespace cave {

class RngCave : public CaveTest {
protected:
    void SetUp() override
    {
        CaveTest::SetUp();
        // The picture work file of this test only: test runs in parallel share no temporary folder.
        tmpdirAvant = qgetenv("TMPDIR");
        QDir().mkpath(folder->file("tmp"));
        qputenv("TMPDIR", folder->file("tmp").toLocal8Bit());
        ASSERT_TRUE(FicEtiquetteTravail().startsWith(folder->path()));
        for (Rec_EtatTable* e : etats()) {
            e->reinitialise();
            e->Fin = 0;
            e->Signet = QVariant();
        }
        gFicRngmnt = gRepAppli + kFicRngmnt;
        gFicEtiquette.clear();
        gNomVin.clear();
        gComLib.clear();
        gCmntTexte.clear();
        QFile::remove(FicEtiquetteTravail());
    }

    void TearDown() override
    {
        Rng_Close();
        RDt_Close();
        RngVin_Close();
        RngSol_Close();
        ClaVin_Close();
        Classement_Close();
        Cmnt_Close();
        Deg_Close();
        Etiquet_Close();
        CruMet_Close();
        QFile::remove(FicEtiquetteTravail());
        if (tmpdirAvant.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdirAvant);
        CaveTest::TearDown();
    }

    QByteArray tmpdirAvant;

    // A dish type and its two dishes (ids 1 and 2), for the pairings.
    void Mets()
    {
        Sql("INSERT INTO TypMet (TMtLib, TMtMaj) VALUES ('Viandes', 'x')");
        Sql("INSERT INTO Met (MetLib, TMt_Id, MetMaj) VALUES ('Agneau', 1, 'x')");
        Sql("INSERT INTO Met (MetLib, TMt_Id, MetMaj) VALUES ('Boeuf', 1, 'x')");
    }

    static std::vector<Rec_EtatTable*> etats()
    {
        return {&gEtatRng,        &gEtatRDt,  &gEtatRngVin, &gEtatRngSol,  &gEtatClaVin,
                &gEtatClassement, &gEtatCmnt, &gEtatDeg,    &gEtatEtiquet, &gEtatCruMet};
    }

    static QByteArray lit(const QString& chemin)
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    static void ecrit(const QString& chemin, const QByteArray& octets)
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(octets);
    }
    // Bytes of every value, a pattern that shows a shift or a lost tail.
    static QByteArray motif(int taille, int graine = 0)
    {
        QByteArray b(taille, '\0');
        for (int i = 0; i < taille; ++i)
            b[i] = char((i * 7 + graine) % 256);
        return b;
    }

    // Makes the data file look older: the table is gone, as its catalogue says.
    void SansTable(const QString& table)
    {
        adodb::Connection c;
        c.Open(fichier);
        adodb::Catalog cat;
        cat.SetActiveConnection(&c);
        cat.DropTable(table);
    }
    // The table made again in the shape of an older file: the schema's, as forme changes it.
    void TableAncienne(const QString& table, const std::function<void(adodb::TableSpec&)>& forme)
    {
        SansTable(table);
        adodb::Connection c;
        c.Open(fichier);
        adodb::Catalog cat;
        cat.SetActiveConnection(&c);
        adodb::TableSpec t = db::tableDef(table)->catalogue();
        forme(t);
        cat.AppendTable(t);
    }

    // A rack stored straight in the file; its id.
    int Rack(const QString& nom, int cli = kDupont, const QByteArray& tab = "plan")
    {
        Sql("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) VALUES (?, ?, ?, 'x')", {nom, tab, cli});
        return SqlValeur("SELECT max(Rng_Id) FROM Rng").toInt();
    }
    // A bottle placed in a cell; its id.
    int Cellule(int rng, int sol, const QString& lig, const QString& col)
    {
        Sql("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?, ?, ?, ?, 'x')",
            {lig, col, sol, rng});
        return SqlValeur("SELECT max(RDt_Id) FROM RDt").toInt();
    }
};

}  // namespace cave
