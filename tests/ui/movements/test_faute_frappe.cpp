// A slip typed in a list of the entry window, refused at the question
// "create it?" and then corrected, stores the purchase the window shows.
#include <QtTest/QTest>

#include "EntreeTest.h"
#include "db/access/App.h"
#include "db/access/Cru.h"
#include "platform/vb/Vb.h"

using entree::EntreeTest;

namespace {

class FauteTest : public EntreeTest {
protected:
    // Types a text into a box (what it held selected first and replaced), then Tab.
    static void Tape(QWidget* champ, const QString& texte)
    {
        auto* l = qobject_cast<QComboBox*>(champ);
        QWidget* boite = l && l->lineEdit() ? static_cast<QWidget*>(l->lineEdit()) : champ;
        boite->setFocus();
        QApplication::processEvents();
        QTest::keyClick(boite, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(boite, texte);
        QTest::keyClick(boite, Qt::Key_Tab);
        QApplication::processEvents();
    }

    // The entry written last with what the save wrote beside it: the stock
    // line's place and price, the wine's title and article, the classification.
    QString DerniereEntree()
    {
        return SqlValeur(
                   "SELECT trim(p.PayLib) || '|' || trim(t.TerLib) || '|' || trim(a.AppLib) || '|' || "
                   "trim(c.CruLib) || '|' || trim(k.CatLib) || '|' || trim(n.CntLib) || '|' || trim(m.MilLib) || "
                   "'|' || e.QtéCnt || '|' || e.PrixUn || '|' || trim(f.FouNom) || '|' || trim(ti.TitLib) || '|' "
                   "|| trim(ar.ArtLib) || '|' || trim(s.Empl) || '|' || s.PrixUn || '|' || "
                   "(SELECT trim(cl.ClaLib) FROM ClaVin v JOIN Classement cl ON cl.Cla_Id = v.Cla_Id "
                   " WHERE v.Cru_Id = e.Cru_Id AND v.Mil_Id = e.Mil_Id AND v.Cat_Id = e.Cat_Id) "
                   "FROM Entree e JOIN Pays p ON p.Pay_Id = e.Pay_Id JOIN Terroir t ON t.Ter_Id = e.Ter_Id "
                   "JOIN App a ON a.App_Id = e.App_Id JOIN Cru c ON c.Cru_Id = e.Cru_Id "
                   "JOIN Categ k ON k.Cat_Id = e.Cat_Id JOIN Cont n ON n.Cnt_Id = e.Cnt_Id "
                   "JOIN Mill m ON m.Mil_Id = e.Mil_Id JOIN Fournisseur f ON f.Fou_Id = e.Fou_Id "
                   "JOIN Titre ti ON ti.Tit_Id = c.Tit_Id JOIN Art ar ON ar.Art_Id = c.Art_Id "
                   "JOIN Solde s ON s.Cli_Id = e.Cli_Id AND s.Cru_Id = e.Cru_Id AND s.Cat_Id = e.Cat_Id "
                   " AND s.Mil_Id = e.Mil_Id AND s.Cnt_Id = e.Cnt_Id "
                   "ORDER BY e.MvE_Id DESC LIMIT 1")
            .toString();
    }

    // Rows of every list the window may add to.
    QString Listes()
    {
        QStringList n;
        for (const char* t : {"Pays", "Terroir", "App", "Titre", "Art", "Cru", "Fournisseur", "Categ", "Cont",
                              "Mill", "Classement", "Rng"})
            n << QString::number(N(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t)));
        return n.join(u' ');
    }
};

class Fvadu2TestFaute : public FauteTest {};

// The purchase of the report: each field typed, each slip refused at the
// question "create it?" and typed again.
TEST_F(Fvadu2TestFaute, ASlipRefusedThenCorrectedStoresWhatIsShown)
{
    gPlan = true;
    struct Champ {
        const char* liste;
        const char* texte;
    };
    const Champ achat[] = {{"LPays", "France"},
                           {"LTer", "Bordeaux"},
                           {"LApp", "Margaux"},
                           {"LTit", "Chateau"},
                           {"LArt", "la"},
                           {"LCru", "Tour des Aubiers"},
                           {"LFou", "Les Caves du Port"},
                           {"LCou", "Red"},
                           {"LCnt", "Bottle"},
                           {"LMil", "2021"},
                           {"Qté", "3"},
                           {"PUA", "25"},
                           {"Empl", "Shelf 9"},
                           {"LCla", "Grand cru"}};
    struct Faute {
        const char* liste;  // nullptr: the purchase typed without a slip
        const char* texte;
    };
    const Faute fautes[] = {{nullptr, nullptr},  {"LPays", "Frnce"},       {"LTer", "Bordx"},
                            {"LApp", "Mar"},     {"LTit", "Chatau"},       {"LArt", "lx"},
                            {"LCru", "Tour des Aubier"}, {"LFou", "Caves du Prt"}, {"LCou", "Rd"},
                            {"LCnt", "Botle"},   {"LMil", "1921"},         {"LCla", "Grand crus"},
                            {"Empl", "Shelf 8"}};
    const QString listes = Listes();
    QString attendu;
    long long entrees = N("SELECT count(*) FROM Entree");
    for (const Faute& faute : fautes) {
        SCOPED_TRACE(faute.liste ? faute.liste : "no slip");
        w.reset();
        Fvadu2& f = Ouvre();
        QApplication::setActiveWindow(&f);
        for (const Champ& c : achat) {
            QWidget* champ = f.findChild<QWidget*>(QString::fromUtf8(c.liste));
            ASSERT_TRUE(champ) << c.liste;
            if (faute.liste && QLatin1String(faute.liste) == QLatin1String(c.liste)) {
                ui::ModalScript s;
                s.message(ui::vbNo, QString::fromUtf8(faute.texte));
                Tape(champ, QString::fromUtf8(faute.texte));
                EXPECT_TRUE(s.done());
            }
            // Not a rack: the place stays as typed.
            ui::ModalScript s;
            if (QLatin1String(c.liste) == QLatin1String("Empl"))
                s.message(ui::vbNo, QStringLiteral("Shelf 9"));
            Tape(champ, QString::fromUtf8(c.texte));
            EXPECT_TRUE(s.done()) << c.liste;
        }
        ASSERT_TRUE(f.Enre->isEnabled());
        {
            // Not placed in a rack now.
            ui::ModalScript s;
            s.message(ui::vbNo, Lire_Lang(QStringLiteral("Fvadu21318mes")));
            f.Enre->click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(N("SELECT count(*) FROM Entree"), ++entrees);
        const QString ecrit = DerniereEntree();
        if (!faute.liste)
            attendu = ecrit;
        EXPECT_EQ(ecrit.toStdString(), attendu.toStdString());
        EXPECT_EQ(Listes(), listes);
    }
    EXPECT_EQ(attendu.toStdString(),
              "France|Bordeaux|Margaux|Tour des Aubiers|Red|Bottle|2021|3|25.0|Les Caves du Port|Chateau|la|"
              "Shelf 9|25.0|Grand cru");
}

// The records behind the lists going astray (another window moved them, the
// selection ids lost): the save stores the entries the lists show, each the
// row it names, never the record left behind.
TEST_F(Fvadu2TestFaute, ThePurchaseSavesTheEntriesShownWhateverTheRecordsBehind)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    f.PUA->setText(QStringLiteral("40"));
    const long long entrees = N("SELECT count(*) FROM Entree");
    gCru.Cru_Id = N("SELECT Cru_Id FROM Cru WHERE CruLib = 'Tour des Aubiers'");
    gCru.App_Id = gApp.App_Id;
    gPayId = gTerId = 0;
    f.Enre->click();
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + 1);
    EXPECT_EQ(DerniereEntree().section(u'|', 0, 8).toStdString(),
              "France|Bordeaux|Pauillac|Haut-Pradelles|Red|Bottle|2016|2|40.0");
}

// A price typed in a currency whose stored rate is 0 or below is refused with
// the currency's message; a rate of 11 decimals converts with all of them.
TEST_F(Fvadu2TestFaute, PricesInACurrencyAtRatesOfZeroBelowZeroAndElevenDecimals)
{
    Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) VALUES ('Test units', 'XTS', 0, -1, "
        "'00000000', 'x')");
    for (const double taux : {0.0, -160.5, 0.00012345678}) {
        SCOPED_TRACE(taux);
        Sql("UPDATE Devise SET Taux = ? WHERE DevCod = 'XTS'", {taux});
        Devise_Close();
        w.reset();
        Fvadu2& f = Ouvre();
        ChoisitHautPradelles();
        f.Qté->setText(QStringLiteral("1"));
        f.PUA->setText(QStringLiteral("100"));
        f.LDev->setCurrentIndex(f.LDev->findText(QStringLiteral("XTS")));
        const long long entrees = N("SELECT count(*) FROM Entree");
        ui::ModalScript s;
        s.message(ui::vbOK, taux > 0 ? Lire_Lang(QStringLiteral("Fvadu20666mes")) : Lire_Lang(QStringLiteral("Fvadu21994mes")));
        f.Enre->click();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + (taux > 0 ? 1 : 0));
        if (taux > 0) {
            EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUE FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toDouble(),
                             vb::RoundAway(100 / taux, 2));
        }
    }
}

}  // namespace
