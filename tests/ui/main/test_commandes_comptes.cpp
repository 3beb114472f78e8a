// The main window's commands follow what the windows it opens change in a new
// cellar: a command that needs rows is offered as soon as the window that
// wrote the first one closes.
#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "DbSupport.h"
#include "ImportTreizeColonnes.h"
#include "base/EtatCommandes.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/cellar/Ouverture.h"
#include "import/ImpExp.h"
#include "import/LibErr.h"
#include "pairing/FAMV01.h"
#include "pairing/FAMV02.h"
#include "pairing/FAMV03.h"
#include "pairing/FAMV04.h"
#include "tasting/Fvadu21.h"
#include "tasting/GrilleDegust.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduQ.h"
#include "ui/main/Menu.h"
#include "ui/main/TableCommandes.h"

namespace {

// A new cellar: its file as the program makes it, one owner and his
// currency, opened under the main window with the program's own windows.
class Fvadu1TestCaveNeuve : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        Sql(QStringLiteral("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) "
                           "VALUES ('Euro','EUR',1,-1,'0',1,'x')"));
        Sql(QStringLiteral("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) "
                           "VALUES ('Durand','Claire',' ',1,1,'x')"));
        gFicPath = fichier;
        gErreur = {};
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
        gDroits = QStringLiteral("ALL");
        gClient.Cli_Id = gCliId = 1;
        Client_FindById(gClient);
        gDeviseCli.Dev_Id = 1;
        Devise_FindById(gDeviseCli);
        m_delaiVersion = FvaduQ::Delai;
        FvaduQ::Delai = 600000;
        m_garde = std::make_unique<ui::ModalScript>();
        Ouvreur_ToutRetirer();
        Fvadu1_BrancheTout();
        principale = std::make_unique<Fvadu1>();
        principale->Load();
        principale->show();
        QApplication::processEvents();
        principale->Aff_Fvadu1_Init();
    }
    void TearDown() override
    {
        gFinProg = true;
        gModifBase = QStringLiteral("0");  // no backup offered
        if (principale && principale->estCharge())
            principale->Unload();
        principale.reset();
        gFinProg = false;
        m_garde.reset();
        FvaduQ::Delai = m_delaiVersion;
        BaseTest::TearDown();
    }
    bool Offerte(const char* commande) const
    {
        const Commande* c = Commande_ParNom(QLatin1String(commande));
        return c && principale->MnuLIt[c->groupe][c->item]->isEnabled() && principale->MnuI[c->groupe]->isEnabled();
    }
    static void Echap(QWidget* w)
    {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &appui);
    }
    static void Premier(AccordsVins& w, QComboBox* l)
    {
        ASSERT_GT(l->count(), 0) << l->objectName().toStdString();
        w.Choisit(l, 0);
    }

    std::unique_ptr<Fvadu1> principale;
    std::unique_ptr<ui::ModalScript> m_garde;
    int m_delaiVersion = 0;
};

// Each window writes the first row a command needs and closes by Escape: the
// command is offered at once, before the main window is activated again.
TEST_F(Fvadu1TestCaveNeuve, ACommandIsOfferedOnceTheWindowThatWroteItsFirstRowCloses)
{
    const QString csv = folder->file(QStringLiteral("vins.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("France;Bordeaux;Pauillac;Cave Martin;Latour;Rouge;Bouteille;2015;Cru;12,50;0;6;6\n");
    }
    struct Cas {
        const char* commande;
        const char* fenetre;
        std::function<void(QWidget*)> ecrit;
        std::function<void(ui::ModalScript&)> ensuite;  // the questions the window asks meanwhile
        std::vector<const char*> offertes;
    } cas[] = {
        {"MFImpExp", "ImpExp", [&csv](QWidget* w) { ImporteTreizeColonnes(*static_cast<ImpExp*>(w), csv); },
         [](ui::ModalScript& s) {
             s.window(QStringLiteral("ChoixDev"), ChoisitPremier);
             s.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
         },
         {"MSSor", "MEStd", "MECo", "MECFo", "MECHi"}},
        {"MTypMet", "FAMV01",
         [](QWidget* w) {
             auto* f = static_cast<FAMV01*>(w);
             f->NTypM->setText(QStringLiteral("Gibier"));
             f->Valider->click();
         },
         {},
         {"MMets"}},
        {"MMets", "FAMV02",
         [](QWidget* w) {
             auto* f = static_cast<FAMV02*>(w);
             f->LTypM->setCurrentIndex(f->LTypM->findText(QStringLiteral("Gibier")));
             f->NMet->setText(QStringLiteral("Civet"));
             f->Valider->click();
         },
         [](ui::ModalScript& s) {
             // The new dish's recipe, left empty.
             s.window(QStringLiteral("FAMV03"), [](QWidget* w) { static_cast<FAMV03*>(w)->Abandon->click(); });
         },
         {"MAccVM"}},
        {"MAccVM", "FAMV04",
         [](QWidget* w) {
             auto* f = static_cast<FAMV04*>(w);
             for (QComboBox* l : {f->LPays, f->LTer, f->LApp, f->LCru, f->LMill, f->LTMt, f->LMet})
                 Premier(*f, l);
             ASSERT_TRUE(f->Ajout->isEnabled());
             f->Ajout->click();
         },
         {},
         {"MCAMV"}},
        {"MFDeg", "Fvadu21",
         [](QWidget* w) {
             auto* f = static_cast<Fvadu21*>(w);
             ASSERT_TRUE(f->Enreg->isEnabled());  // the only wine chosen
             f->Grille->CheckN(18)->click();
             f->Enreg->click();
         },
         {},
         {"MCDeg"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.commande);
        for (const char* offerte : c.offertes)
            EXPECT_FALSE(Offerte(offerte)) << offerte << " before";
        ui::ModalScript script;
        script.window(QLatin1String(c.fenetre), [&](QWidget* w) {
            c.ecrit(w);
            Echap(w);
        });
        if (c.ensuite)
            c.ensuite(script);
        principale->Commande_Click(QLatin1String(c.commande));
        EXPECT_TRUE(script.done());
        EXPECT_FALSE(FormBase::Forme(QLatin1String(c.fenetre)));
        for (const char* offerte : c.offertes)
            EXPECT_TRUE(Offerte(offerte)) << offerte;
        EXPECT_FALSE(gRafMenu);
    }
}

// A window that changed nothing leaves the commands to the main window's
// next activation as they were; one that wrote has them enabled again there
// too, wherever it was opened from.
TEST_F(Fvadu1TestCaveNeuve, AWindowThatWroteHasTheCommandsEnabledAgainAtTheNextActivation)
{
    {
        FAMV01 f;
        f.Load();
        f.Fermer->click();
    }
    EXPECT_FALSE(gRafMenu);
    EXPECT_FALSE(Offerte("MMets"));
    {
        FAMV01 f;
        f.Load();
        f.show();
        f.NTypM->setText(QStringLiteral("Poisson"));
        f.Valider->click();
        // Active over the main window, as a desktop makes it.
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(&f, &activation);
        Echap(&f);
        EXPECT_FALSE(f.estCharge());
    }
    EXPECT_TRUE(gRafMenu);
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(principale.get(), &activation);
    EXPECT_TRUE(Offerte("MMets"));
    EXPECT_FALSE(gRafMenu);
}

}  // namespace
