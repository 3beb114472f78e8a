// Another user's program saves a supplier, an owner's account, a currency, a
// list entry or a wine while its window is open in this one: the window's
// save keeps what the other saved and writes what its user changed, on a
// cellar file and on a server cellar alike; a value both changed is told,
// nothing saved, and the user's goes in when he saves again.
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "DbSupport.h"
#include "SauvegardeAilleurs.h"
#include "base/EtatCommandes.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "ui/refdata/Fvadu3.h"
#include "ui/refdata/Fvadu7.h"
#include "ui/refdata/FvaduG.h"
#include "ui/refdata/FvaduJ.h"
#include "ui/refdata/ListesRef.h"

namespace {

// The sample cellar, in a file or on the run's server, and another program's connection to it.
class ChampsAutruiRef : public testsupport::BaseTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        surServeur = GetParam();
        OuvreExemple();
        if (IsSkipped() || HasFailure())
            return;
        gFmtDate = QStringLiteral("E");
        vb::setSeparators(u'.', u',');
        gModeLib = QStringLiteral("M");
        autre.Open(gFicOuvert);
        garde = std::make_unique<ui::ModalScript>();
    }
    void TearDown() override
    {
        liste.reset();
        fournisseur.reset();
        devise.reset();
        if (compte)
            compte->close();
        garde.reset();
        BaseTest::TearDown();
    }
    QString V(const char* sql) { return autre.Scalar(QString::fromUtf8(sql)).toString(); }

    // A window on a row: the other's save changes two of its values, the user
    // a third one; where both, the user changes one of the other's too.
    struct Fenetre {
        const char* nom;
        std::function<void()> ouvre;
        const char* autre;
        std::function<void(bool deux)> saisit;
        std::function<void()> enregistre;
        const char* lecture;  // the three values as stored, joined by '|'
        const char* gardee;   // after a save that touched one
        const char* dite;     // the value stored now the user is told of
        const char* apres;    // after the save again
    };
    std::vector<Fenetre> Fenetres()
    {
        return {
            {"supplier",
             [this] {
                 fournisseur = std::make_unique<Fvadu71>(QStringLiteral("Les Caves du Port"));
                 fournisseur->Load();
             },
             "UPDATE Fournisseur SET FouTel = '0102030405', FouObs = 'Closed on Mondays', FouMaj = 'other' "
             "WHERE FouNom = 'Les Caves du Port'",
             [this](bool deux) {
                 fournisseur->Adr->setText(QStringLiteral("2 quai Neuf"));
                 if (deux)
                     fournisseur->Tel->setText(QStringLiteral("0999"));
             },
             [this] { fournisseur->OK->click(); },
             "SELECT trim(FouTel) || '|' || trim(FouObs) || '|' || trim(FouAdr) FROM Fournisseur "
             "WHERE FouNom = 'Les Caves du Port'",
             "0102030405|Closed on Mondays|2 quai Neuf", "0102030405", "0999|Closed on Mondays|2 quai Neuf"},
            {"owner",
             [this] {
                 compte = FvaduG::Ouvre(nullptr);
                 compte->LCli->setCurrentIndex(compte->LCli->findText(QStringLiteral("Hughes"), Qt::MatchStartsWith));
                 compte->LCli_Click();
                 compte->LMon->setCurrentIndex(
                     compte->LMon->findText(V("SELECT DevLib FROM Devise WHERE DevCod = 'GBP'").trimmed()));
                 compte->LMon_Click();
             },
             "UPDATE Client SET Adr1 = '10 High Street', CliMaj = 'other' WHERE Nom = 'Hughes'",
             [this](bool deux) {
                 compte->CPre->setText(QStringLiteral("Rob"));
                 if (deux)
                     compte->CAdr->setText(QStringLiteral("5 Low Road"));
             },
             [this] { compte->CreCli_Click(); },
             "SELECT trim(Adr1) || '|' || trim(Nom) || '|' || trim(Prénom) FROM Client WHERE Nom = 'Hughes'",
             "10 High Street|Hughes|Rob", "10 High Street", "5 Low Road|Hughes|Rob"},
            {"currency",
             [this] {
                 devise = std::make_unique<FvaduJ>();
                 devise->Load();
                 const int i = devise->CDev->findText(QStringLiteral("USD"));
                 ASSERT_GE(i, 0);
                 devise->CDev->setCurrentIndex(i);
                 emit devise->CDev->activated(i);
             },
             "UPDATE Devise SET Taux = 1.25, DatEff = '20200101', DevMaj = 'other' WHERE DevCod = 'USD'",
             [this](bool deux) {
                 devise->LDev->setText(QStringLiteral("Dollar of the States"));
                 if (deux)
                     devise->Taux->setText(QStringLiteral("1.5"));
             },
             [this] { devise->Enreg->click(); },
             "SELECT Taux || '|' || DatEff || '|' || trim(DevLib) FROM Devise WHERE DevCod = 'USD'",
             "1.25|20200101|Dollar of the States", "1.25", "1.5|20200101|Dollar of the States"},
            {"list entry",
             [this] { Choisit(GenreListe::Pays, QStringLiteral("France")); },
             "UPDATE Pays SET PayLAb = 'FRA', PayMaj = 'other' WHERE PayLib = 'France'",
             [this](bool deux) {
                 liste->NLib->setText(QStringLiteral("Gaule"));
                 if (deux)
                     liste->LAbr->setText(QStringLiteral("GAU"));
             },
             [this] { liste->Valider->click(); },
             "SELECT trim(PayLAb) || '|' || count(*) || '|' || trim(PayLib) FROM Pays WHERE PayLib IN "
             "('France', 'Gaule') GROUP BY PayLAb, PayLib",
             "FRA|1|Gaule", "FRA", "GAU|1|Gaule"},
            {"wine",
             [this] { Choisit(GenreListe::Cru, QStringLiteral("Tour des Aubiers")); },
             "UPDATE Cru SET CruCom = 'Second label', Eff_Chk = -1, CruMaj = 'other' WHERE CruLib = 'Tour des "
             "Aubiers'",
             [this](bool deux) {
                 liste->LTit->setCurrentIndex(liste->LTit->findText(QStringLiteral("Domaine"), Qt::MatchFixedString));
                 if (deux)
                     liste->Comm1->setText(QStringLiteral("Mine"));
             },
             [this] { liste->Valider->click(); },
             "SELECT trim(c.CruCom) || '|' || CASE WHEN c.Eff_Chk <> 0 THEN 'sparkling' ELSE 'still' END || '|' || "
             "trim(t.TitLib) FROM Cru c JOIN Titre t ON t.Tit_Id = c.Tit_Id WHERE c.CruLib = 'Tour des Aubiers'",
             "Second label|sparkling|Domaine", "Second label", "Mine|sparkling|Domaine"},
        };
    }
    // Runs sauve, the window's save, with the other's save of f at the same
    // moment: on the server his write holds the row until the window's save
    // waits for it, then commits; on a file it is committed just before (the
    // file lets no save run inside another).
    void EnMemeTemps(const Fenetre& f, const std::function<void()>& sauve)
    {
        testsupport::SauvegardeAilleurs ailleurs(gFicOuvert);
        if (surServeur)
            ailleurs.lance({QByteArray(f.autre)}, {}, testsupport::SauvegardeAilleurs::Commit::QuandAttendue);
        else
            autre.Execute(QString::fromUtf8(f.autre));
        sauve();
        EXPECT_EQ(ailleurs.fin(), QString());
    }
    void Choisit(GenreListe g, const QString& libelle)
    {
        liste = std::make_unique<Fvadu3>();
        liste->Load();
        liste->Lst1->setCurrentRow(int(g) - 1);
        for (int i = 0; i < liste->Lst2->count(); ++i)
            if (vb::Trim(liste->Lst2->item(i)->text()) == libelle) {
                liste->Lst2->setCurrentRow(i);
                return;
            }
        FAIL() << libelle.toStdString();
    }

    adodb::Connection autre;
    std::unique_ptr<Fvadu71> fournisseur;
    std::unique_ptr<FvaduJ> devise;
    std::unique_ptr<Fvadu3> liste;
    FvaduG* compte = nullptr;
    // Any modal the test did not script fails it.
    std::unique_ptr<ui::ModalScript> garde;
};

TEST_P(ChampsAutruiRef, ASaveKeepsWhatAnotherUserSavedMeanwhile)
{
    if (IsSkipped())
        return;
    for (const Fenetre& f : Fenetres()) {
        SCOPED_TRACE(f.nom);
        f.ouvre();
        autre.Execute(QString::fromUtf8(f.autre));
        f.saisit(false);
        f.enregistre();
        EXPECT_EQ(V(f.lecture).toStdString(), f.gardee);
    }
}

TEST_P(ChampsAutruiRef, AValueBothChangedIsToldAndSavedWhenSavedAgain)
{
    if (IsSkipped())
        return;
    for (const Fenetre& f : Fenetres()) {
        SCOPED_TRACE(f.nom);
        f.ouvre();
        autre.Execute(QString::fromUtf8(f.autre));
        const QString avant = V(f.lecture);
        f.saisit(true);
        QString texte;
        {
            ui::ModalScript s;
            s.message(ui::vbOK, TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0),
                      [&](const ui::ModalCall& m) { texte = m.text; });
            f.enregistre();
            EXPECT_TRUE(s.done());
        }
        EXPECT_TRUE(texte.contains(QString::fromUtf8(f.dite))) << texte.toStdString();
        EXPECT_EQ(V(f.lecture), avant);
        f.enregistre();
        EXPECT_EQ(V(f.lecture).toStdString(), f.apres);
    }
}

// The same with the other's save at the very moment of the window's save:
// run again, the save keeps what he saved and writes what the user changed.
TEST_P(ChampsAutruiRef, ASaveAtTheSameMomentAsAnothersKeepsWhatHeSaved)
{
    if (IsSkipped())
        return;
    for (const Fenetre& f : Fenetres()) {
        SCOPED_TRACE(f.nom);
        f.ouvre();
        f.saisit(false);
        EnMemeTemps(f, f.enregistre);
        EXPECT_EQ(V(f.lecture).toStdString(), f.gardee);
    }
}

// A value both changed, the other's saved at the very moment of the window's
// save: run again, the save is told what is stored now and writes nothing;
// saved again, the user's goes in.
TEST_P(ChampsAutruiRef, AValueBothChangedAtTheSameMomentIsTold)
{
    if (IsSkipped())
        return;
    for (const Fenetre& f : Fenetres()) {
        SCOPED_TRACE(f.nom);
        f.ouvre();
        f.saisit(true);
        QString texte;
        {
            ui::ModalScript s;
            s.message(ui::vbOK, TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0),
                      [&](const ui::ModalCall& m) { texte = m.text; });
            EnMemeTemps(f, f.enregistre);
            EXPECT_TRUE(s.done());
        }
        EXPECT_TRUE(texte.contains(QString::fromUtf8(f.dite))) << texte.toStdString();
        // His value stored, none of the user's.
        const QString stocke = V(f.lecture);
        EXPECT_EQ(stocke.section(u'|', 0, 0), QString::fromUtf8(f.dite));
        EXPECT_NE(stocke.section(u'|', 2), QString::fromUtf8(f.gardee).section(u'|', 2));
        f.enregistre();
        EXPECT_EQ(V(f.lecture).toStdString(), f.apres);
    }
}

INSTANTIATE_TEST_SUITE_P(Caves, ChampsAutruiRef, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Serveur" : "Fichier"; });

}  // namespace
