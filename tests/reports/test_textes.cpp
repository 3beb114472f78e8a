// The texts and help pages of the report windows in the three languages: every
// window opens, prints, exports and answers its mistakes without a missing
// key; texts compared across sections agree; F1 reaches a page of each window.
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include "EtatCave.h"
#include "app/FormBase.h"
#include "base/Ouvreurs.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/profile/Profile.h"
#include "reports/BteAvert.h"
#include "reports/Export.h"
#include "reports/Fvadu5.h"
#include "reports/Fvadu50.h"
#include "reports/Fvadu6.h"
#include "reports/Fvadu8.h"
#include "reports/FvaduA.h"
#include "reports/FvaduD.h"
#include "reports/Requetes.h"

using namespace etat;

namespace {

const char* const kLangues[] = {"French", "English", "Spanish"};
const char* const kDossiersAide[] = {"fr", "en", "es"};

// A message whose text the language file gave (a missing key shows its own).
void SansCleManquante(const ui::ModalCall& c)
{
    EXPECT_FALSE(c.text.contains("LANG file")) << c.text.toStdString();
}

class Textes : public EtatCave {
protected:
    void SetUp() override
    {
        EtatCave::SetUp();
        auto p = std::make_unique<print::RecordingPrinter>();
        print::SetPrinter(std::move(p));
        Fvadu6::gSuite = [] {};
        Fvadu8::gSuite = [](bool) {};
        FvaduA::gSuite = [] {};
        Ouvreur_Enregistre("Fvadu40", [] {});
    }
    void TearDown() override
    {
        Ouvreur_Enregistre("Fvadu40", {});
        print::SetPrinter(nullptr);
        FormBase::AfficheAide = {};
        EtatCave::TearDown();
    }
    // Opens the report window of a mode and uses it as a user would:
    // popup, printout, summary, export.
    void Rapport(const char* mode)
    {
        SCOPED_TRACE(mode);
        gModeEtat = mode;
        Fvadu5 f;
        f.Load();
        f.show();
        f.Form_Activate();
        ASSERT_GT(f.ListView1->topLevelItemCount(), 0);
        // Its title leads with the report's name.
        EXPECT_FALSE(NomIntitule(&f).isEmpty()) << f.windowTitle().toStdString();
        EXPECT_TRUE(f.windowTitle().startsWith(NomIntitule(&f) + u' ')) << f.windowTitle().toStdString();
        {
            ui::ModalScript popup;
            popup.window("PopMnu", [](QWidget*) {});
            f.ListView1_MouseDown(Qt::RightButton,
                                  f.ListView1->visualItemRect(f.ListView1->topLevelItem(0)).center());
        }
        {
            BteAvert b(&f);
            b.Load();
            EXPECT_TRUE(b.ImprimerEtat());
        }
        {
            Fvadu50 r(&f);
            r.Load();
            r.ImprimerRecap();
            r.Unload();
        }
        EXPECT_FALSE(f.LignesExport(";", ".").isEmpty());
        EXPECT_FALSE(TexteXml(f, "stock.CSS").isEmpty());
        f.Unload();
    }
};

TEST_F(Textes, EveryWindowFindsItsTextsInTheThreeLanguages)
{
    const etat::Ligne l{};
    const int id = Stock({.qte = 6, .prix = 12.5});
    Stock({.cru = kVignes, .qte = 0});                   // a zero balance
    const int sansPrix = Stock({.cru = kOrme, .qte = 1, .prix = 0});  // without price, too many cells
    const int rng = Casier("Alpha");
    Cellules(id, rng, 2);
    Cellules(sansPrix, rng, 2);
    Mouvement(true, l, 42000);
    Mouvement(false, l, 42001, 1);
    EtatCave::Ouvre();
    gDateDebut = 41000;
    gDateFin = 43000;
    gPlan = true;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kLangues[i]);
        gFicLang = testsupport::dataDir() + "/" + kLangues[i] + ".lang";
        ui::ModalScript script;  // a missing key shows a message, which fails the test
        for (const char* mode : {"0", "1", "2", "6", "7", "8", "9"})
            Rapport(mode);

        // The criteria window: its mistakes, then a report by every criterion.
        gModeEtat = "5";
        Fvadu6 c;
        c.Load();
        {
            ui::ModalScript erreurs;
            erreurs.message(ui::vbOK, {}, SansCleManquante).message(ui::vbOK, {}, SansCleManquante);
            c.OV1->setChecked(true);
            c.OV1_Click();
            c.OK_Click();
        }
        while (c.Crit1->count() > 0) {
            c.Crit1->setCurrentRow(0);
            c.Crit1_Click();
            c.ValSel_Click();
        }
        c.OK_Click();
        EXPECT_EQ(gModeEtat, "C");
        EXPECT_EQ(gNbCriteres, 8);
        Rapport("C");
        c.Unload();

        // The period window, its mistake and its choice.
        gModeEtat = "1";
        Fvadu8 p;
        p.Load();
        p.Option2->click();
        p.DTdu->setText("31/04/2014");
        {
            ui::ModalScript erreur;
            erreur.message(ui::vbOK, {}, SansCleManquante);
            p.OK_Click();
        }
        p.Option1->click();
        p.OK_Click();
        p.Unload();

        // The to-drink filter: its mistake, then each filter.
        FvaduA a;
        a.Load();
        a.Option2->click();
        a.Dat1->setText("13/2014");
        {
            ui::ModalScript erreur;
            erreur.message(ui::vbOK, {}, SansCleManquante);
            a.Valider_Click();
        }
        // Each filter's words, in the report's title and in its printout's.
        for (QRadioButton* o : {a.Option1, a.Option3, a.Option4, a.Option5, a.Option6, a.Option7, a.Option10}) {
            o->click();
            a.Valider_Click();
            EXPECT_TRUE(TitreEtat().contains(MotsFiltre("Fvadu5")));
            EXPECT_FALSE(MotsFiltre("BteAvert").trimmed().isEmpty()) << gFiltreBoire.toStdString();
        }
        gFiltreBoire = "0";
        a.Unload();

        // The calibration window and its test page.
        FvaduD d;
        d.Load();
        d.ImprimerMire();
        d.Fermer_Click();

        // The export's answers to a name and a format it cannot take.
        gModeEtat = "0";
        Fvadu5 f;
        f.Load();
        {
            ui::ModalScript erreurs;
            gFmtExp = "0";
            erreurs.message(ui::vbOK, {}, SansCleManquante);
            f.MExp_Click();
            gFmtExp = "1";
            erreurs.saveFile(folder->file("stock.txt")).message(ui::vbOK, {}, SansCleManquante).saveFile({});
            f.MExp_Click();
        }
        gFmtExp.clear();
        f.Unload();
        EXPECT_TRUE(script.done());
    }
    gPlan = false;
}

// The printout finds its columns by the report window's texts: its level
// kinds and titles read the same in every language (the criteria names are
// compared by test_fvadu6).
TEST(TextesCroises, PrintedLevelsAgreeWithTheReportColumns)
{
    for (const char* langue : kLangues) {
        const QString fichier = testsupport::dataDir() + "/" + langue + ".lang";
        auto lit = [&fichier](const char* section, const char* cle) {
            return profile::GetPrivateProfileString(QLatin1String(section), QLatin1String(cle), "?", fichier);
        };
        for (const char* k : {"1992tit", "0786tit", "0058tit", "0060tit", "0064tit", "0070tit", "0068tit", "0362tit",
                              "0078tit", "0360tit", "0184tit", "0290tit", "0226tit"})
            EXPECT_EQ(lit("BteAvert", k), lit("Fvadu5", k)) << langue << " " << k;
        EXPECT_EQ(lit("Fvadu50", "0362tit"), lit("Fvadu5", "0362tit")) << langue;
    }
}

// F1 in each window opens the page of its context, present in the three languages.
TEST_F(Textes, F1ShowsThePageOfEachWindow)
{
    Stock({});
    EtatCave::Ouvre();
    int demande = -1;
    FormBase::AfficheAide = [&demande](int contexte) { demande = contexte; };
    auto f1 = [&demande](QWidget* w) {
        demande = -1;
        QKeyEvent touche(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(w, &touche);
        return demande;
    };
    auto pages = [](int contexte) {
        for (const char* d : kDossiersAide) {
            const QString page = testsupport::dataDir() + "/help/" + d + "/" + QString::number(contexte) + ".html";
            EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
        }
    };
    struct Cas {
        const char* mode;
        int contexte;
    };
    for (const Cas& c : {Cas{"0", 1013}, Cas{"1", 1074}, Cas{"2", 1013}, Cas{"6", 1053}, Cas{"7", 1054},
                         Cas{"8", 1055}, Cas{"9", 1057}}) {
        SCOPED_TRACE(c.mode);
        gModeEtat = c.mode;
        gDateDebut = 41000;
        gDateFin = 43000;
        ui::ModalScript vide;  // an empty report says so
        if (QString(c.mode) != "0" && QString(c.mode) != "7")
            vide.message(ui::vbOK);
        Fvadu5 f;
        f.Load();
        f.show();
        EXPECT_EQ(f1(f.ListView1), c.contexte);
        pages(c.contexte);
        f.Unload();
    }
    gModeEtat = "5";
    qqEtat_Sp();
    {
        Fvadu5 f;
        f.Load();
        EXPECT_EQ(f1(&f), 1123);
        pages(1123);
        f.Unload();
    }
    auto fenetre = [&](FormBase& w, int contexte) {
        w.Load();
        EXPECT_EQ(f1(&w), contexte) << w.objectName().toStdString();
        pages(contexte);
        w.Unload();
    };
    gModeEtat = "1";
    Fvadu8 p;
    fenetre(p, 1003);
    Fvadu6 c;
    fenetre(c, 1003);
    FvaduA a;
    fenetre(a, 1003);
    Fvadu50 r;
    fenetre(r, 1290);
    FvaduD d;
    fenetre(d, 1013);
    BteAvert b;
    fenetre(b, 1013);
}

}  // namespace
