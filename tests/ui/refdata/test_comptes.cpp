// The accounts window on a file the new-database command has just made, and
// accounts refused for names already taken.
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "CaveExemple.h"
#include "NouvelleCave.h"
#include "DbSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/access/Devise.h"
#include "platform/adodb/Connection.h"
#include "platform/settings/Settings.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/refdata/FvaduG.h"

namespace {

using testsupport::FenetreComptes;

class NouveauFichierTest : public testsupport::NouvelleCaveTest {
protected:
    QVariant Valeur(const QString& chemin, const QString& sql)
    {
        adodb::Connection c;
        c.Open(chemin);
        return c.Scalar(sql);
    }
};

// A new file built empty or copied from a template, with or without the
// default account "Moi": the accounts window opens on an empty list, and the
// first save names the owner, makes it current and closes the window. Closing
// the reference-currency window cancels the file: no accounts window.
TEST_F(NouveauFichierTest, FirstSaveNamesTheOwnerOfANewFile)
{
    struct Cas {
        const char* nom;
        bool modele;
        bool moi;           // the template holds the default account, id 7
        const char* choix;  // button of the reference-currency window; nullptr: its close box
        const char* devise;
        int32_t compte;  // id of the owner after the save
    } cas[] = {{"vide", false, false, "Euro", "Pound sterling", 1},
               {"dollar", false, false, "USD", "US dollar", 1},
               {"ferme", false, false, nullptr, nullptr, 0},
               {"modele", true, false, nullptr, "Japanese yen", 1},
               {"moi", true, true, nullptr, "Pound sterling", 7}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        gModifBase = "0";  // no offer to save the file of the case before
        const QString modele = folder->file("TemplateEN.mdb");
        if (c.moi) {
            adodb::Connection m;
            m.Open(modele);
            m.Execute("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) "
                      "VALUES ('Moi', 'x', 'y', 1, 7, '2024010112:00:00')");
        }
        const QString chemin = folder->file(QString::fromLatin1(c.nom) + ".Mdb");
        const QString ancien = gFicOuvert;
        ui::ModalScript script;
        script.saveFile(chemin);
        script.message(c.modele ? ui::vbYes : ui::vbNo, Lire_Lang(QStringLiteral("Fvadu11962mes")));
        if (!c.modele)
            script.window("FvaduK", [&c](QWidget* w) {
                if (c.choix)
                    w->findChild<QPushButton*>(c.choix)->click();
                else
                    w->close();
            });
        if (c.devise)
            script.message(ui::vbOK, Lire_Lang("FVaduG0808mes"));
        principale->MFNou_Click();
        EXPECT_TRUE(script.done());
        FvaduG* g = FenetreComptes();
        if (!c.devise) {
            EXPECT_FALSE(g);
            EXPECT_FALSE(QFileInfo::exists(chemin));
            EXPECT_EQ(gFicOuvert.toStdString(), ancien.toStdString());
            continue;
        }
        ASSERT_TRUE(g);
        EXPECT_EQ(gNouvBase, c.modele);
        EXPECT_EQ(g->LCli->count(), 0);
        EXPECT_TRUE(g->CreCli->isDefault());
        // The reference currency chosen is listed; the dollar alone when it is the one.
        EXPECT_EQ(g->LMon->count(), c.choix && c.choix == std::string("USD") ? 1 : 16);
        g->CNom->setText(" Martin ");
        g->CPre->setText("Paul");
        g->CAdr->setText("Lyon");
        g->LMon->setCurrentIndex(g->LMon->findText(c.devise));
        g->LMon_Click();
        g->CreCli->click();
        EXPECT_FALSE(FenetreComptes());
        EXPECT_FALSE(gNouvBase);
        EXPECT_EQ(gCliId, c.compte);
        EXPECT_EQ(Setting_Get(gSetting, "Owner", ""), QString("%1").arg(c.compte, 8, 10, QChar('0')));
        EXPECT_EQ(Valeur(chemin, "SELECT group_concat(C.Cli_Id || ' ' || C.Nom || ' ' || C.Prénom || ' ' || "
                                 "D.DevLib, '|') FROM Client C JOIN Devise D ON D.Dev_Id = C.Monnaie")
                      .toString(),
                  QString("%1 Martin Paul %2").arg(c.compte).arg(c.devise));
        EXPECT_EQ(gDeviseCli.DevLib.trimmed(), QString::fromLatin1(c.devise));
    }
}

class ComptesTest : public CaveExemple {};

class FvaduGTestComptes : public ComptesTest {};

// Names already taken in another case are refused, on creation and on a
// rename of the current owner's account; nothing is written.
TEST_F(FvaduGTestComptes, NamesTakenInAnyCaseAreRefused)
{
    const QString comptes = "SELECT group_concat(Nom || '/' || Prénom || '/' || Adr1, '|') FROM Client";
    const QString avant = Valeur(comptes).toString();
    struct Cas {
        const char* compte;  // account picked first; nullptr: create mode
        const char *nom, *prenom, *adresse;
    } cas[] = {{nullptr, "durand", "claire", "14 rue des Chais, Bordeaux"},
               {nullptr, "DURAND", "Claire", "ailleurs"},
               {"Durand", "hughes", "robert", "Oxford"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        FvaduG* f = FvaduG::Ouvre(nullptr);
        if (c.compte) {
            f->LCli->setCurrentIndex(f->LCli->findText(c.compte, Qt::MatchStartsWith));
            f->LCli_Click();
        }
        f->CNom->setText(c.nom);
        f->CPre->setText(c.prenom);
        f->CAdr->setText(c.adresse);
        f->LMon->setCurrentIndex(f->LMon->findText("Euro"));
        f->LMon_Click();
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang("FVaduG1012mes"));
        f->CreCli->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(Valeur(comptes).toString(), avant);
        f->close();
    }
}

// Once a change is saved the list chooses no account: the names typed then make
// a new account and leave the one saved as it is.
TEST_F(FvaduGTestComptes, AfterASaveNamesTypedMakeANewAccount)
{
    const QString comptes = "SELECT group_concat(Nom || '/' || Prénom || '/' || Adr1, '|') FROM "
                            "(SELECT * FROM Client ORDER BY Cli_Id)";
    FvaduG* f = FvaduG::Ouvre(nullptr);
    testsupport::ChoixUtilisateur(f->LCli, f->LCli->findText("Durand", Qt::MatchStartsWith));
    f->CAdr->setText("15 rue des Chais, Bordeaux");
    testsupport::ChoixUtilisateur(f->LMon, f->LMon->findText("Euro"));
    f->CreCli->click();
    ASSERT_EQ(f->LCli->currentIndex(), -1);
    const QString avant = Valeur(comptes).toString();
    EXPECT_TRUE(avant.startsWith("Durand/Claire/15 rue des Chais, Bordeaux|")) << avant.toStdString();
    f->CNom->setText("Zola");
    f->CPre->setText("Emile");
    f->CAdr->setText("Paris");
    testsupport::ChoixUtilisateur(f->LMon, f->LMon->findText("Euro"));
    EXPECT_EQ(f->CreCli->text(), Lire_Lang("FVaduG0560btn"));
    f->CreCli->click();
    EXPECT_EQ(Valeur(comptes).toString(), avant + "|Zola/Emile/Paris");
    f->close();
}

// The default account is never listed, and the accounts sorting after it are.
TEST_F(FvaduGTestComptes, TheDefaultAccountIsSkippedAndTheListGoesOn)
{
    gCnx->Execute("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, CliMaj) VALUES "
                  "('Moi', 'x', 'y', 1, '2024010112:00:00'), ('Zola', 'Emile', 'Paris', 1, '2024010112:00:00')");
    FvaduG* f = FvaduG::Ouvre(nullptr);
    QStringList comptes;
    for (int i = 0; i < f->LCli->count(); ++i)
        comptes << f->LCli->itemText(i);
    EXPECT_EQ(comptes, (QStringList{"Durand Claire 14 rue des Chais, Bordeaux", "Hughes Robert 3 Mill Lane, Oxford",
                                    "Zola Emile Paris"}));
    EXPECT_TRUE(f->ValCli->isDefault());
    f->close();
}

}  // namespace
