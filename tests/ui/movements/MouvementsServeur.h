#pragma once
// The entry window on the sample cellar copied to the run's server, Claire's
// Haut-Pradelles line chosen in it, and another user's connection.
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <gtest/gtest.h>
#include <memory>

#include "../../support/Relais.h"  // bench/ holds another Relais.h
#include "DbSupport.h"
#include "ServeurPg.h"
#include "EntreeTest.h"
#include "base/Messages.h"
#include "db/TableSet.h"
#include "platform/adodb/Connection.h"
#include "ui/movements/Fvadu2.h"
#include "ui/movements/Mouvements.h"

namespace serveur {

inline void Choisit(QComboBox* l, const QString& t)
{
    const int i = l->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    ASSERT_GE(i, 0) << t.toStdString() << " in " << l->objectName().toStdString();
    l->setCurrentIndex(i);
}

// Haut-Pradelles red 2016 in bottles, Claire's line, in the entry window, from that supplier.
inline void ChoisitHautPradelles(Fvadu2& f, const char* fournisseur = "Les Caves du Port")
{
    Choisit(f.LPays, "France");
    Choisit(f.LTer, "Bordeaux");
    Choisit(f.LApp, "Pauillac");
    Choisit(f.LCru, "Haut-Pradelles");
    Choisit(f.LCou, "Red");
    Choisit(f.LCnt, "Bottle");
    Choisit(f.LMil, "2016");
    Choisit(f.LFou, fournisseur);
}

// A save's question: its text, then that the input is kept.
inline QString Question(int cle)
{
    return TexteProgramme(cle) + QStringLiteral("\r\n") + TexteProgramme(kTexteSaisieGardee);
}

class MouvementsServeur : public testsupport::BaseTest {
public:  // the hooks' lambdas cut the connection
    void SetUp() override
    {
        BaseTest::SetUp();
        surServeur = true;
        entree::PrepareSaisie();
        if (!OuvreExempleServeur())
            return;
        autre.Open(adresse);
        ligne = LigneDe(QStringLiteral("Haut-Pradelles"), QStringLiteral("2016"));
        ASSERT_NE(ligne, 0);
    }
    void TearDown() override
    {
        w.reset();
        mvt::gAvantEcriture = nullptr;
        gAutourCommit = nullptr;
        BaseTest::TearDown();
    }
    Fvadu2& Ouvre()
    {
        w = std::make_unique<Fvadu2>();
        w->Load();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    long long N(const QString& sql, const QVariantList& p = {}) { return SqlValeur(sql, p).toLongLong(); }
    // Claire's red bottle line of that wine and vintage.
    int LigneDe(const QString& vin, const QString& millesime)
    {
        return SqlValeur(
                   QStringLiteral(
                       "SELECT Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id "
                       "= "
                       "s.Mil_Id JOIN Categ k ON k.Cat_Id = s.Cat_Id JOIN Cont t ON t.Cnt_Id = s.Cnt_Id "
                       "WHERE s.Cli_Id = 1 AND c.CruLib = ? AND m.MilLib = ? AND "
                       "k.CatLib = 'Red' AND t.CntLib = 'Bottle'"),
                   {vin, millesime})
            .toInt();
    }
    long long Stock(int solId)
    {
        return N(QStringLiteral("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?"), {solId});
    }
    long long Stock() { return Stock(ligne); }
    long long Entrees() { return N(QStringLiteral("SELECT count(*) FROM Entree")); }
    long long Sorties() { return N(QStringLiteral("SELECT count(*) FROM Sortie")); }
    long long Jetons() { return N(QStringLiteral("SELECT count(*) FROM vadu_jeton")); }
    // Another user adds a bottle to the line and commits, as his own save would.
    void AutreAjoute()
    {
        autre.Execute(
            QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + 1, SolMaj = 'other' WHERE Sol_Id = ?"),
            {ligne});
    }

    std::unique_ptr<Fvadu2> w;
    adodb::Connection autre;
    int ligne = 0;
};

// The same, the cellar's database kept as libpq names it.
class MouvementsServeurNommee : public MouvementsServeur {
public:
    void SetUp() override
    {
        adresseProgramme = [this](const QString& base) {
            baseCave = base;
            return testsupport::AdresseCave(base);
        };
        MouvementsServeur::SetUp();
    }
    QString baseCave;
};

// The program reaches the server through the relay; the test's own connections do not.
class MouvementsParRelais : public MouvementsServeur {
public:  // the hooks reach the relay
    void SetUp() override
    {
        adresseProgramme = [this](const QString& base) {
            relais = std::make_unique<testsupport::Relais>(base);
            EXPECT_TRUE(relais->pret());
            return relais->adresse(testsupport::NomBase(base));
        };
        MouvementsServeur::SetUp();
    }
    void TearDown() override
    {
        MouvementsServeur::TearDown();
        relais.reset();
    }
    std::unique_ptr<testsupport::Relais> relais;
};

}  // namespace serveur
