// Every window that edits a line it shows, on the sample cellar: once an upper
// list no longer shows a whole line, what writes is out of reach, and no key
// typed then writes a row of the data file.
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>
#include <functional>

#include "DbSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "app/OuvreFenetres.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Solde.h"
#include "pairing/FAMV04.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "tasting/Fvadu21.h"
#include "ui/consult/Consultation.h"
#include "ui/consult/Fvadu4.h"
#include "ui/movements/Fvadu2.h"
#include "ui/movements/Fvadu9.h"
#include "ui/refdata/FvaduF.h"
#include "ui/refdata/FvaduG.h"
#include "ui/refdata/FvaduJ.h"

namespace {

// The entry of that text chosen, its handler run as a user's choice runs it.
void Choix(QComboBox* l, const char* texte)
{
    const int i = l->findText(QString::fromUtf8(texte), Qt::MatchFixedString);
    ASSERT_GE(i, 0) << texte << " in " << l->objectName().toStdString();
    testsupport::ChoixUtilisateur(l, i);
}

QVariant Valeur(const QString& sql, const QVariantList& p = {})
{
    adodb::Connection c;
    c.Open(gFicPath);
    return c.Scalar(sql, p);
}

// Claire's Haut-Pradelles red 2016, 5 bottles placed in the main rack.
int32_t LigneHP()
{
    return Valeur("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE s.Cli_Id = 1 AND "
                  "c.CruLib = 'Haut-Pradelles'")
        .toInt();
}

template <class F> F* Fenetre(const char* nom)
{
    return qobject_cast<F*>(FormBase::Forme(QLatin1String(nom)));
}

struct CasLignesAffichees {
    const char* nom;
    // Opens the window on a whole line.
    std::function<FormBase*()> ouvre;
    // What writes, or opens a window that writes.
    std::function<QList<QWidget*>(FormBase*)> ecriture;
    // An upper list changed: no whole line shown any more.
    std::function<void(FormBase*)> change;
    // What the user does next besides typing into the fields and pressing
    // Enter; the messages it brings go into the script.
    std::function<void(FormBase*, ui::ModalScript&)> ensuite = {};
};

void PrintTo(const CasLignesAffichees& c, std::ostream* os)
{
    *os << c.nom;
}

// The stock sheet's fields and buttons.
QList<QWidget*> Feuille(FormBase* w)
{
    auto* f = static_cast<Fvadu4*>(w);
    return {f->Apres, f->Avant, f->Apo1, f->Apo2, f->Garde, f->Histo, f->Notes, f->Degust};
}

FormBase* FeuilleVide()
{
    Fvadu4* f = Fvadu4::Ouvre(nullptr);
    Choix(f->LPays, "France");
    Choix(f->LTer, "Bordeaux");
    Choix(f->LApp, "Pauillac");  // its one wine, colour, vintage and container follow
    return f;
}

FormBase* FeuilleSurLigne()
{
    gSolIdSel = LigneHP();
    gSolde.Sol_Id = gSolIdSel;
    Solde_FindById(gSolde);
    return Fvadu4::Ouvre41(nullptr);
}

// The exit window on Claire's Haut-Pradelles, one bottle typed.
FormBase* Sortie()
{
    Fvadu9* f = Ouvrir_Fvadu9(0, nullptr);
    for (auto [l, t] : {std::pair{f->LPays, "France"}, {f->LTer, "Bordeaux"}, {f->LApp, "Pauillac"}})
        Choix(l, t);
    f->Qté->setText(QStringLiteral("1"));
    return f;
}

QList<QWidget*> ChampsSortie(FormBase* w)
{
    auto* f = static_cast<Fvadu9*>(w);
    return {f->Enre, f->Apres, f->Avant, f->Garde, f->Apo1, f->Apo2, f->Notes};
}

QList<QWidget*> Valider(FormBase* w)
{
    return {static_cast<FvaduF*>(w)->Valider};
}

// The attribute-change window on a kind, down to a whole line and a new value.
FormBase* Changement(int kind, const std::function<void(FvaduF*)>& ligne)
{
    auto* f = new FvaduF;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Load();
    f->show();
    f->Opt_Maj[kind]->click();
    ligne(f);
    return f;
}

// The entry of that text chosen in a list of the window.
template <class F> std::function<void(FormBase*)> Liste(QComboBox* F::*liste, const char* texte)
{
    return [liste, texte](FormBase* w) { Choix(static_cast<F*>(w)->*liste, texte); };
}

// A new value picked on no whole line: Valider refuses the change.
std::function<void(FormBase*, ui::ModalScript&)> Refus(QComboBox* FvaduF::*liste, const char* valeur)
{
    return [liste, valeur](FormBase* w, ui::ModalScript& s) {
        Choix(static_cast<FvaduF*>(w)->*liste, valeur);
        s.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF2174mes")));
    };
}

const CasLignesAffichees kCas[] = {
    {"stock sheet, another country", FeuilleVide, Feuille, Liste(&Fvadu4::LPays, "Germany")},
    {"stock sheet, another region", FeuilleVide, Feuille, Liste(&Fvadu4::LTer, "Burgundy")},
    {"stock sheet, another appellation", FeuilleVide, Feuille, Liste(&Fvadu4::LApp, "Saint-Julien")},
    {"stock sheet of a line, another appellation", FeuilleSurLigne, Feuille, Liste(&Fvadu4::LApp, "Margaux")},
    {"stock sheet of a line, another region", FeuilleSurLigne, Feuille, Liste(&Fvadu4::LTer, "Burgundy")},
    {"cellar book of a stock sheet's line", FeuilleSurLigne,
     [](FormBase* w) { return QList<QWidget*>{static_cast<Fvadu4*>(w)->Notes}; },
     Liste(&Fvadu4::LApp, "Margaux"),
     [](FormBase* w, ui::ModalScript&) {
         // Reached all the same, the book shows no line and keeps no note.
         ASSERT_TRUE(OuvreFenetre(QStringLiteral("FvaduM"), w));
         QWidget* livre = FormBase::Forme(QStringLiteral("FvaduM"));
         ASSERT_TRUE(livre);
         auto* txt = livre->findChild<QPlainTextEdit*>(QStringLiteral("Txt"));
         testsupport::Tape(txt, QStringLiteral("Stale note"));
         if (auto* enre = livre->findChild<QPushButton*>(QStringLiteral("Enre")); enre->isEnabled())
             enre->click();
         livre->close();
     }},
    {"entry window",
     [] {
         Fvadu2* f = Ouvrir_Fvadu2(0, nullptr);
         for (auto [l, t] : {std::pair{f->LPays, "France"},
                             {f->LTer, "Bordeaux"},
                             {f->LApp, "Pauillac"},
                             {f->LCru, "Haut-Pradelles"},
                             {f->LCou, "Red"},
                             {f->LCnt, "Bottle"},
                             {f->LMil, "2016"},
                             {f->LFou, "Les Caves du Port"}})
             Choix(l, t);
         f->Qté->setText(QStringLiteral("1"));
         return static_cast<FormBase*>(f);
     },
     [](FormBase* w) {
         auto* f = static_cast<Fvadu2*>(w);
         return QList<QWidget*>{f->Enre, f->Apres, f->Avant, f->Garde, f->Apo1, f->Apo2, f->Notes, f->Etiq};
     },
     Liste(&Fvadu2::LPays, "Germany")},
    {"exit window, another appellation", Sortie, ChampsSortie, Liste(&Fvadu9::LApp, "Saint-Julien")},
    {"exit window, another country", Sortie, ChampsSortie, Liste(&Fvadu9::LPays, "Germany")},
    {"attribute change, country of a region",
     [] {
         return Changement(ModPays, [](FvaduF* f) {
             Choix(f->LPays, "Hungary");
             Choix(f->LTer, "Tokaj");
             Choix(f->LNPays, "Austria");
         });
     },
     Valider, Liste(&FvaduF::LPays, "Spain"), Refus(&FvaduF::LNPays, "Austria")},
    {"attribute change, region of an appellation",
     [] {
         return Changement(ModTerroir, [](FvaduF* f) {
             Choix(f->LPays, "France");
             Choix(f->LTer, "Bordeaux");
             Choix(f->LApp, "Pauillac");
             Choix(f->LNTer, "Rhône valley");
         });
     },
     Valider, Liste(&FvaduF::LTer, "Champagne"), Refus(&FvaduF::LNTer, "Rhône valley")},
    {"attribute change, vintage of an exit",
     [] {
         return Changement(ModMillesime, [](FvaduF* f) {
             Choix(f->LPays, "France");
             Choix(f->LTer, "Bordeaux");
             Choix(f->LApp, "Bordeaux supérieur");
             testsupport::ChoixUtilisateur(f->LCru,
                                           int(f->SLCru.indexOf(QStringLiteral("Moulin de Peyrac"))));
             Choix(f->LCnt, "Bottle");
             Choix(f->LMil, "2019");
             const int sortie = int(f->LMvt->count()) - 1;  // exits follow the entries
             ASSERT_GE(sortie, 0);
             ASSERT_TRUE(f->LMvt->item(sortie)->text().endsWith(u'S'));
             f->LMvt->setCurrentRow(sortie);
             Choix(f->LNMil, "2020");
         });
     },
     Valider, Liste(&FvaduF::LMil, "2020"), Refus(&FvaduF::LNMil, "2019")},
    {"tasting editor",
     [] {
         auto* f = new Fvadu21;
         f->setAttribute(Qt::WA_DeleteOnClose);
         f->Load();
         f->show();
         Choix(f->LPays, "France");
         Choix(f->LTer, "Bordeaux");
         Choix(f->LApp, "Pauillac");  // down to its sheet
         return static_cast<FormBase*>(f);
     },
     [](FormBase* w) {
         auto* f = static_cast<Fvadu21*>(w);
         return QList<QWidget*>{f->Enreg, f->Suppr};
     },
     Liste(&Fvadu21::LPays, "Germany")},
    {"pairings",
     [] {
         auto* f = new FAMV04;
         f->setAttribute(Qt::WA_DeleteOnClose);
         f->Load();
         f->show();
         for (auto [l, t] : {std::pair{f->LPays, "France"},
                             {f->LTer, "Bordeaux"},
                             {f->LApp, "Pauillac"},
                             {f->LCru, "Haut-Pradelles"},
                             {f->LMill, "2016"},
                             {f->LTMt, "Meat"},
                             {f->LMet, "Roast leg of lamb"}})
             Choix(l, t);
         return static_cast<FormBase*>(f);
     },
     [](FormBase* w) {
         auto* f = static_cast<FAMV04*>(w);
         return QList<QWidget*>{f->Ajout, f->Supp};
     },
     Liste(&FAMV04::LPays, "Germany")},
    {"accounts, after a change saved",
     [] {
         FvaduG* f = FvaduG::Ouvre(nullptr);
         Choix(f->LCli, "Durand Claire 14 rue des Chais, Bordeaux");
         return static_cast<FormBase*>(f);
     },
     [](FormBase* w) {
         auto* f = static_cast<FvaduG*>(w);
         return QList<QWidget*>{f->CreCli, f->ValCli};
     },
     [](FormBase* w) {
         // The current owner's account saved: the list is filled again, none chosen.
         auto* f = static_cast<FvaduG*>(w);
         f->CAdr->setText(QStringLiteral("15 rue des Chais, Bordeaux"));
         Choix(f->LMon, "Euro");
         f->CreCli->click();
         ASSERT_EQ(f->LCli->currentIndex(), -1);
     },
     [](FormBase* w, ui::ModalScript& s) {
         // What is typed now makes a new account (a name is asked for), never rewrites one.
         auto* f = static_cast<FvaduG*>(w);
         testsupport::Tape(f->CPre, QStringLiteral("Anne"));
         Choix(f->LMon, "Euro");
         EXPECT_EQ(f->CreCli->text(), Lire_Lang(QStringLiteral("FVaduG0560btn")));
         s.message(ui::vbOK, Lire_Lang(QStringLiteral("FVaduG1010mes")));
         f->CreCli->click();
     }},
    {"currencies, a currency gone meanwhile",
     [] {
         FvaduJ* f = FvaduJ::Ouvre(nullptr);
         Choix(f->CDev, "EUR");
         return static_cast<FormBase*>(f);
     },
     [](FormBase* w) { return QList<QWidget*>{static_cast<FvaduJ*>(w)->Enreg}; },
     [](FormBase* w) {
         // Another user deletes the dollar; choosing it shows nothing of it.
         adodb::Connection autre;
         autre.Open(gFicPath);
         autre.Execute(QStringLiteral("DELETE FROM Devise WHERE DevCod = 'USD'"));
         auto* f = static_cast<FvaduJ*>(w);
         Choix(f->CDev, "USD");
         EXPECT_TRUE(f->LDev->text().isEmpty());
     }},
};

class LignesTest : public testsupport::BaseTest, public testing::WithParamInterface<CasLignesAffichees> {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        testsupport::CopieBaseExemple(*folder, fichier);
        gFicPath = fichier;
        gFmtDate = QStringLiteral("E");
        vb::setSeparators(u'.', u',');
        gPlan = true;
        gDroits = QStringLiteral("ALL");
        gMesCnf = gInfoBulles = false;
        gSolIdSel = 0;
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
        consult::EnregistreFenetres();  // the sheets' own openers (the cellar book)
    }
};

TEST_P(LignesTest, AnUpperListLeftWritesNothing)
{
    const CasLignesAffichees& c = GetParam();
    ui::ModalScript garde;
    FormBase* f = c.ouvre();
    ASSERT_TRUE(f);
    const std::unique_ptr<FormBase, void (*)(FormBase*)> ferme(f, [](FormBase* w) { w->close(); });
    QApplication::processEvents();
    const QList<QWidget*> ecriture = c.ecriture(f);
    auto actif = [](const QWidget* w) { return w->isEnabled() && !w->isHidden(); };
    ASSERT_TRUE(std::any_of(ecriture.begin(), ecriture.end(), actif)) << "no line shown first";
    c.change(f);
    for (const QWidget* w : ecriture)
        EXPECT_FALSE(actif(w)) << w->objectName().toStdString();
    const QString avant = testsupport::ContenuDonnees();
    {
        ui::ModalScript script;
        if (c.ensuite)
            c.ensuite(f, script);
        for (QWidget* w : ecriture)
            if (qobject_cast<QLineEdit*>(w))
                testsupport::Tape(w, QStringLiteral("2041"));
        testsupport::Touche(f, Qt::Key_Return);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(testsupport::ContenuDonnees(), avant);
}

INSTANTIATE_TEST_SUITE_P(Fenetres, LignesTest, testing::ValuesIn(kCas));

}  // namespace
