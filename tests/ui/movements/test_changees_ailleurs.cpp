// Another user's program saves a stock line, its wine or its classification
// while an exit or a purchase of that line is open in this one: the save of
// the exit or the purchase keeps what the other saved, on a cellar file and on
// a server cellar alike; a value both changed is told and saved only when the
// user saves it again.
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>
#include <memory>

#include "AutreProgramme.h"
#include "SauvegardeAilleurs.h"
#include "base/Messages.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "db/access/Solde.h"
#include "ui/movements/Dialogues.h"
#include "ui/consult/Fvadu4.h"
#include "ui/movements/Fvadu9.h"

namespace {

// The movement windows on the line (5 bottles, 01/2026 to 12/2040, peak 2030
// to 2036, keeping year 2030).
class ChampsAutrui : public entree::AutreProgramme {
protected:
    void SetUp() override
    {
        AutreProgramme::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        ASSERT_EQ(Ligne(), "5 202601-204012 keep 2030 peak 2030.2036");
    }
    void TearDown() override
    {
        sortie.reset();
        achat.reset();
        AutreProgramme::TearDown();
    }
    // The line as stored: bottles, drinking window, keeping year, peak.
    std::string Ligne()
    {
        const auto l = autre.Query("SELECT QtéCnt, Apres, Avant, QtéCnd, MntOri FROM Solde WHERE Sol_Id = ?", {ligne});
        if (l.empty())
            return {};
        const QVariantList& v = l.front();
        return QStringLiteral("%1 %2-%3 keep %4 peak %5")
            .arg(v[0].toInt())
            .arg(v[1].toInt())
            .arg(v[2].toInt())
            .arg(v[3].toInt())
            .arg(QString::number(v[4].toDouble(), 'f', 4))
            .toStdString();
    }
    long long N(const QString& sql) { return V(sql).toLongLong(); }
    long long Mouvements() { return N("SELECT (SELECT count(*) FROM Entree) + (SELECT count(*) FROM Sortie)"); }
    // The other program saves the line's drinking window and keeping year as the stock sheet writes them.
    void AutreSauveAnnees()
    {
        autre.Execute("UPDATE Solde SET Apres = 202803, Avant = 203612, QtéCnd = 2033, MntOri = 2031.2034, "
                      "SolMaj = 'other' WHERE Sol_Id = ?",
                      {ligne});
    }

    void RemetAnnees()
    {
        autre.Execute("UPDATE Solde SET Apres = 202601, Avant = 204012, QtéCnd = 2030, MntOri = 2030.2036 "
                      "WHERE Sol_Id = ?",
                      {ligne});
    }

    // A window on the line, its quantity typed, and its save.
    struct Fenetre {
        const char* nom;
        int sens;  // bottles the save adds to the line
    };
    static constexpr Fenetre kFenetres[] = {{"exit", -1}, {"purchase", +1}};
    QLineEdit* Ouvre(const Fenetre& f)
    {
        entree::PrepareSaisie();
        gSolIdSel = ligne;
        if (f.sens < 0) {
            gNbCasesSortie = 0;
            sortie = std::make_unique<Fvadu9>();
            sortie->Load();
            EXPECT_EQ(sortie->Apres->text(), QStringLiteral("01/2026"));
            sortie->Qté->setText(QStringLiteral("1"));
            return sortie->Garde;
        }
        achat = std::make_unique<Fvadu2>();
        achat->Load();
        achat->show();
        QApplication::processEvents();
        EXPECT_EQ(achat->Apres->text(), QStringLiteral("01/2026"));
        achat->Qté->setText(QStringLiteral("1"));
        return achat->Garde;
    }
    void Enregistre(const Fenetre& f)
    {
        if (f.sens < 0)
            sortie->Enregistrer_Sortie();
        else
            achat->Enregistrer_Entree();
    }
    // Whether the window was cleared by a save that went through.
    bool Videe(const Fenetre& f) { return f.sens < 0 ? sortie->Qté->text().isEmpty() : achat->Qté->text().isEmpty(); }

    std::unique_ptr<Fvadu9> sortie;
    std::unique_ptr<Fvadu2> achat;
};

// The other saves the drinking window, peak and keeping year while the exit
// or the purchase is open; its save, touching none of them, keeps his.
TEST_P(ChampsAutrui, AnExitOrAPurchaseKeepsTheYearsAnotherUserSaved)
{
    if (IsSkipped())
        return;
    for (const Fenetre& f : kFenetres) {
        SCOPED_TRACE(f.nom);
        Ouvre(f);
        AutreSauveAnnees();
        const long long n = Mouvements();
        const int bouteilles = V("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}).toInt();
        Enregistre(f);
        EXPECT_TRUE(Videe(f));
        EXPECT_EQ(Mouvements(), n + 1);
        EXPECT_EQ(Ligne(), std::to_string(bouteilles + f.sens) + " 202803-203612 keep 2033 peak 2031.2034");
        RemetAnnees();
    }
}

// The user changes the keeping year in the window, the other saved another
// one meanwhile (and his drinking window): nothing is saved, the user is told
// what is stored now and keeps his input; saved again, his keeping year goes
// in with the other's drinking window, and the bottles once.
TEST_P(ChampsAutrui, AYearBothChangedIsToldAndSavedWhenSavedAgain)
{
    if (IsSkipped())
        return;
    for (const Fenetre& f : kFenetres) {
        SCOPED_TRACE(f.nom);
        QLineEdit* garde = Ouvre(f);
        garde->setText(QStringLiteral("2035"));
        AutreSauveAnnees();
        const long long n = Mouvements();
        const std::string avant = Ligne();
        QString texte;
        {
            ui::ModalScript s;
            s.message(ui::vbOK, {}, [&](const ui::ModalCall& m) { texte = m.text; });
            Enregistre(f);
            EXPECT_TRUE(s.done());
        }
        EXPECT_TRUE(texte.startsWith(TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("Keep until: 2033"))) << texte.toStdString();
        EXPECT_FALSE(texte.contains(QStringLiteral("03/2028"))) << texte.toStdString();
        EXPECT_EQ(Mouvements(), n);
        EXPECT_EQ(Ligne(), avant);
        EXPECT_FALSE(Videe(f));
        EXPECT_EQ(garde->text(), QStringLiteral("2035"));
        Enregistre(f);
        EXPECT_TRUE(Videe(f));
        EXPECT_EQ(Mouvements(), n + 1);
        EXPECT_EQ(Ligne(), std::to_string(std::stoi(avant) + f.sens) + " 202803-203612 keep 2035 peak 2031.2034");
        RemetAnnees();
    }
}

// The user moves the drinking window's start to 01/2035 (before its end as
// shown, 12/2040); the other saved its end as 12/2030 meanwhile (after its
// start as he saw it, 01/2026), as the stock sheet writes one end. Each end
// alone is fine; together the window would end before it starts: never
// stored so, the user told.
TEST_P(ChampsAutrui, AWindowWhoseEndsBothChangedIsNeverStoredInverted)
{
    if (IsSkipped())
        return;
    for (const Fenetre& f : kFenetres) {
        SCOPED_TRACE(f.nom);
        Ouvre(f);
        (f.sens < 0 ? sortie->Apres : achat->Apres)->setText(QStringLiteral("01/2035"));
        autre.Execute("UPDATE Solde SET Avant = 203012, SolMaj = 'other' WHERE Sol_Id = ?", {ligne});
        const long long n = Mouvements();
        QString texte;
        {
            ui::ModalScript s;
            s.message(ui::vbOK, {}, [&](const ui::ModalCall& m) { texte = m.text; });
            Enregistre(f);
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(Mouvements(), n);
        const auto l = autre.Query("SELECT Apres, Avant FROM Solde WHERE Sol_Id = ?", {ligne});
        ASSERT_FALSE(l.empty());
        EXPECT_LE(l.front()[0].toInt(), l.front()[1].toInt()) << Ligne();
        // Told the end the other saved: as stored now, or in the refusal of a
        // window that ends before it starts (where the window showed it).
        EXPECT_TRUE(texte.contains(QStringLiteral("12/2030"))) << texte.toStdString();
        RemetAnnees();
    }
}

// A purchase that touches neither keeps the wine's comment and the
// classification another user saved meanwhile; a comment both changed is
// told, the user's saved when he saves again.
TEST_P(ChampsAutrui, APurchaseKeepsTheWinesCommentAndClassificationAnotherSaved)
{
    if (IsSkipped())
        return;
    const QString vin = QStringLiteral("(SELECT Cru_Id FROM Solde WHERE Sol_Id = %1)").arg(ligne);
    const QString commentaire = QStringLiteral("SELECT trim(CruCom) FROM Cru WHERE Cru_Id = ") + vin;
    const QString classement =
        QStringLiteral("SELECT trim(k.ClaLib) FROM ClaVin v JOIN Classement k ON k.Cla_Id = v.Cla_Id JOIN Solde s ON "
                       "s.Cru_Id = v.Cru_Id AND s.Mil_Id = v.Mil_Id AND s.Cat_Id = v.Cat_Id WHERE s.Sol_Id = ?");
    const Fenetre& f = kFenetres[1];
    Ouvre(f);
    autre.Execute(QStringLiteral("UPDATE Cru SET CruCom = 'Cellared by Marc', CruMaj = 'other' WHERE Cru_Id = ") + vin);
    autre.Execute("UPDATE ClaVin SET Cla_Id = (SELECT Cla_Id FROM Classement WHERE ClaLib = 'Grand cru') WHERE "
                  "CVn_Id = (SELECT v.CVn_Id FROM ClaVin v JOIN Solde s ON s.Cru_Id = v.Cru_Id AND s.Mil_Id = "
                  "v.Mil_Id AND s.Cat_Id = v.Cat_Id WHERE s.Sol_Id = ?)",
                  {ligne});
    Enregistre(f);
    EXPECT_TRUE(Videe(f));
    EXPECT_EQ(V(commentaire).toString(), QStringLiteral("Cellared by Marc"));
    EXPECT_EQ(V(classement, {ligne}).toString(), QStringLiteral("Grand cru"));

    Ouvre(f);
    achat->Comment->setText(QStringLiteral("Mine"));
    autre.Execute(QStringLiteral("UPDATE Cru SET CruCom = 'Marc again' WHERE Cru_Id = ") + vin);
    const long long n = Mouvements();
    QString texte;
    {
        ui::ModalScript s;
        s.message(ui::vbOK, {}, [&](const ui::ModalCall& m) { texte = m.text; });
        Enregistre(f);
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(texte.contains(QStringLiteral("Comment: Marc again"))) << texte.toStdString();
    EXPECT_EQ(Mouvements(), n);
    EXPECT_EQ(V(commentaire).toString(), QStringLiteral("Marc again"));
    EXPECT_EQ(achat->Comment->text(), QStringLiteral("Mine"));
    Enregistre(f);
    EXPECT_TRUE(Videe(f));
    EXPECT_EQ(Mouvements(), n + 1);
    EXPECT_EQ(V(commentaire).toString(), QStringLiteral("Mine"));
    EXPECT_EQ(V(classement, {ligne}).toString(), QStringLiteral("Grand cru"));
}

// The price and place dialogs of the stock report: a value another user saved
// since the dialog showed the line is told, nothing written; saved again, the
// user's goes in.
TEST_P(ChampsAutrui, ThePriceAndPlaceDialogsTellAValueAnotherUserSavedMeanwhile)
{
    if (IsSkipped())
        return;
    gSolId = ligne;
    gSolde = Solde_ParId(ligne).value_or(Rec_Solde{});
    const struct {
        const char* nom;
        const char* autre;
        const char* lecture;
        const char* dite;
        const char* apres;
    } cas[] = {
        {"price", "UPDATE Solde SET PrixUn = 70, PrixUE = 70 WHERE Sol_Id = ?",
         "SELECT PrixUn FROM Solde WHERE Sol_Id = ?", "70.00", "75"},
        {"place", "UPDATE Solde SET Empl = 'Garage' WHERE Sol_Id = ?", "SELECT trim(Empl) FROM Solde WHERE Sol_Id = ?",
         "Garage", "Attic"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const bool prix = QByteArray(c.nom) == "price";
        std::unique_ptr<FvaduB1> b1;
        std::unique_ptr<FvaduW3> w3;
        if (prix) {
            b1 = std::make_unique<FvaduB1>();
            b1->Load();
            b1->Text1->setText(QStringLiteral("75"));
        } else {
            w3 = std::make_unique<FvaduW3>();
            w3->Load();
            w3->Rng->setText(QStringLiteral("Attic"));
        }
        autre.Execute(QString::fromLatin1(c.autre), {ligne});
        QString texte;
        {
            ui::ModalScript s;
            s.message(ui::vbOK, TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0),
                      [&](const ui::ModalCall& m) { texte = m.text; });
            prix ? b1->Enregistrer_Prix() : w3->Enregistrer_Empl();
            EXPECT_TRUE(s.done());
        }
        EXPECT_TRUE(texte.contains(QString::fromLatin1(c.dite))) << texte.toStdString();
        EXPECT_EQ(V(QString::fromLatin1(c.lecture), {ligne}).toString(), QString::fromLatin1(c.dite).remove(".00"));
        prix ? b1->Enregistrer_Prix() : w3->Enregistrer_Empl();
        EXPECT_EQ(V(QString::fromLatin1(c.lecture), {ligne}).toString(), QString::fromLatin1(c.apres));
    }
}

// The same with the other's price saved at the very moment of the dialog's
// save (on the server, his write holding the line until the save waits for
// it): run again, the save is told the price stored now, as a moment later.
TEST_P(ChampsAutrui, ThePriceDialogToldAPriceSavedAtTheSameMoment)
{
    if (IsSkipped())
        return;
    gSolId = ligne;
    gSolde = Solde_ParId(ligne).value_or(Rec_Solde{});
    FvaduB1 b1;
    b1.Load();
    b1.Text1->setText(QStringLiteral("75"));
    const QByteArray prix = QStringLiteral("UPDATE Solde SET PrixUn = 70, PrixUE = 70 WHERE Sol_Id = %1").arg(ligne).toUtf8();
    testsupport::SauvegardeAilleurs ailleurs(gFicOuvert);
    QString texte;
    {
        ui::ModalScript s;
        s.message(ui::vbOK, TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0),
                  [&](const ui::ModalCall& m) { texte = m.text; });
        if (surServeur)
            ailleurs.lance({prix}, {}, testsupport::SauvegardeAilleurs::Commit::QuandAttendue);
        else
            autre.Execute(QString::fromUtf8(prix));
        b1.Enregistrer_Prix();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(ailleurs.fin(), QString());
    EXPECT_TRUE(texte.contains(QStringLiteral("70.00"))) << texte.toStdString();
    EXPECT_EQ(V("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toInt(), 70);
    b1.Enregistrer_Prix();
    EXPECT_EQ(V("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toInt(), 75);
}

// The wine sheet on the line. Its field left, its value asked to be saved:
// Yes, and the message the save tells (none when it tells none).
class ChampsAutruiFiche {
public:
    explicit ChampsAutruiFiche(int32_t ligne)
    {
        gSolIdSel = ligne;
        gSolde = Solde_ParId(ligne).value_or(Rec_Solde{});
        fiche = std::make_unique<Fvadu4>(true);
        fiche->Load();
        fiche->show();
        QApplication::processEvents();
    }
    ~ChampsAutruiFiche() { fiche->Unload(); }
    // The value typed (a whole one is taken as it is typed), or the field
    // left again with the value it holds.
    QString Quitte(QLineEdit* champ, const QString& texte, bool dite)
    {
        QString dit;
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("?"));
        if (dite)
            s.message(ui::vbOK, {}, [&dit](const ui::ModalCall& m) { dit = m.text; });
        if (champ->text() == texte)
            fiche->Champ_LostFocus(champ);
        else
            champ->setText(texte);
        EXPECT_TRUE(s.done());
        return dit;
    }
    // The sheet comes to the front again, from another program.
    void Revient()
    {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(fiche.get(), &e);
    }
    std::unique_ptr<Fvadu4> fiche;
};

// The sheet: open on the line (5 bottles, before 12/2040); another
// user's purchase of 2 at 33.00 sets before 12/2036; the user types 12/2039.
// Told what is stored now as the purchase window tells it, his 12/2039
// kept, the figures as stored; saved again, his value goes in. The other's
// exit later shows when the sheet comes back to the front.
TEST_P(ChampsAutrui, TheWineSheetTellsAValueBothChangedAndShowsTheLineAsStored)
{
    if (IsSkipped())
        return;
    ChampsAutruiFiche f(ligne);
    Fvadu4& w = *f.fiche;
    ASSERT_EQ(w.Etiquette10->text(), QStringLiteral("5"));
    ASSERT_EQ(w.Avant->text(), QStringLiteral("12/2040"));
    autre.Execute("UPDATE Solde SET QtéCnt = QtéCnt + 2, PrixUn = 33, PrixUE = 33, Avant = 203612, SolMaj = 'other' "
                  "WHERE Sol_Id = ?",
                  {ligne});
    const QString dit = f.Quitte(w.Avant, QStringLiteral("12/2039"), true);
    EXPECT_TRUE(dit.startsWith(TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0))) << dit.toStdString();
    EXPECT_TRUE(dit.contains(QStringLiteral("Before: 12/2036"))) << dit.toStdString();
    EXPECT_EQ(w.Avant->text(), QStringLiteral("12/2039"));
    EXPECT_EQ(w.Etiquette10->text(), QStringLiteral("7"));
    EXPECT_EQ(w.Etiquette14->text(), QStringLiteral("33.00"));
    EXPECT_EQ(Ligne(), "7 202601-203612 keep 2030 peak 2030.2036");

    EXPECT_EQ(f.Quitte(w.Avant, QStringLiteral("12/2039"), false), QString());
    EXPECT_EQ(Ligne(), "7 202601-203912 keep 2030 peak 2030.2036");
    EXPECT_EQ(w.Avant->text(), QStringLiteral("12/2039"));

    autre.Execute("UPDATE Solde SET QtéCnt = QtéCnt - 3, QtéCnd = 2033 WHERE Sol_Id = ?", {ligne});
    w.Garde->setText(QStringLiteral("20"));
    f.Revient();
    EXPECT_EQ(w.Etiquette10->text(), QStringLiteral("4"));
    // A box typed and not yet saved keeps what the user typed.
    EXPECT_EQ(w.Garde->text(), QStringLiteral("20"));
    RemetAnnees();
}

// Each drinking-window value of the sheet, typed while another user saved
// the same value (told, nothing saved, the typed value kept and saved
// again), or another one (saved at once, the other's kept and shown).
TEST_P(ChampsAutrui, TheWineSheetSavesEachValueOverTheLineAsStored)
{
    if (IsSkipped())
        return;
    const struct {
        const char* nom;
        QLineEdit* Fvadu4::*champ;
        const char* tape;
        const char* meme;   // the other's save of that value
        const char* autre;  // the other's save of another value
        const char* apres;  // the line once the user's value is saved after the other's other value
    } cas[] = {
        {"after", &Fvadu4::Apres, "03/2027", "Apres = 202805", "QtéCnd = 2033", "5 202703-204012 keep 2033 peak 2030.2036"},
        {"before", &Fvadu4::Avant, "12/2039", "Avant = 203612", "MntOri = 2031.2034",
         "5 202601-203912 keep 2030 peak 2031.2034"},
        {"keep", &Fvadu4::Garde, "2037", "QtéCnd = 2033", "Avant = 203612", "5 202601-203612 keep 2037 peak 2030.2036"},
        {"peak", &Fvadu4::Apo1, "2031", "MntOri = 2029.2035", "Apres = 202805",
         "5 202805-204012 keep 2030 peak 2031.2036"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        {
            ChampsAutruiFiche f(ligne);
            QLineEdit* champ = (*f.fiche).*c.champ;
            autre.Execute(QStringLiteral("UPDATE Solde SET %1 WHERE Sol_Id = ?").arg(QString::fromUtf8(c.meme)), {ligne});
            const std::string stocke = Ligne();
            const QString dit = f.Quitte(champ, QString::fromLatin1(c.tape), true);
            EXPECT_TRUE(dit.startsWith(TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0))) << dit.toStdString();
            EXPECT_EQ(Ligne(), stocke);
            EXPECT_EQ(champ->text(), QString::fromLatin1(c.tape));
            EXPECT_EQ(f.Quitte(champ, QString::fromLatin1(c.tape), false), QString());
            EXPECT_NE(Ligne(), stocke);
        }
        RemetAnnees();
        {
            ChampsAutruiFiche f(ligne);
            QLineEdit* champ = (*f.fiche).*c.champ;
            autre.Execute(QStringLiteral("UPDATE Solde SET %1 WHERE Sol_Id = ?").arg(QString::fromUtf8(c.autre)), {ligne});
            EXPECT_EQ(f.Quitte(champ, QString::fromLatin1(c.tape), false), QString());
            EXPECT_EQ(Ligne(), c.apres);
        }
        RemetAnnees();
        autre.Execute("UPDATE Solde SET QtéCnd = 2030 WHERE Sol_Id = ?", {ligne});
    }
}

INSTANTIATE_TEST_SUITE_P(Caves, ChampsAutrui, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Serveur" : "Fichier"; });

}  // namespace
