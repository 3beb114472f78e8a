// Purchases in a currency of two dated rows: the code alone takes the row in
// effect on the purchase date, a dated entry of the list its own row; the
// owner's currency is taken at the purchase date too.
#include <QtCore/QDate>

#include "EntreeTest.h"
#include "ListeLue.h"
#include "platform/vb/Vb.h"

namespace {

class Fvadu2TestTaux : public entree::EntreeTest {
protected:
    void SetUp() override
    {
        EntreeTest::SetUp();
        // The sample's dollar at 1.08 for a year, then 1.0837 from a month ago.
        Sql("UPDATE Devise SET Taux = 1.08, DatEff = ? WHERE DevCod = 'USD'", {Jour(-400)});
        Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) "
            "SELECT DevLib, DevCod, 1.0837, Decim, ?, DevMaj FROM Devise WHERE DevCod = 'USD'",
            {Jour(-30)});
        Devise_Close();
        ancien = static_cast<int32_t>(
            N("SELECT Dev_Id FROM Devise WHERE DevCod = 'USD' AND DatEff = ?", {Jour(-400)}));
    }
    static QString Jour(int decalage)
    {
        return QDate::currentDate().addDays(decalage).toString(QStringLiteral("yyyyMMdd"));
    }
    static QString Affiche(int decalage)
    {
        return QDate::currentDate().addDays(decalage).toString(QStringLiteral("dd/MM/yyyy"));
    }
    // One bottle bought on that day at that price in the list's entry; what the entry stored.
    QVariantList Achete(int jour, const QString& devise, const char* prix)
    {
        ChoisitHautPradelles();
        w->Qté->setText(QStringLiteral("1"));
        w->PUA->setText(QString::fromLatin1(prix));
        w->RemplissageEnCours = true;
        w->Achat->setText(Affiche(jour));
        w->RemplissageEnCours = false;
        Choisit(w->LDev, devise);
        {
            ui::ModalScript s;
            // The converted price is told, never any other question.
            s.message(ui::vbOK, QStringLiteral("USD"));
            w->Enregistrer_Entree();
            EXPECT_TRUE(s.done()) << devise.toStdString();
        }
        QVariantList r;
        for (const char* c : {"PrixUE", "PrixUn", "trim(DevOri)", "Dat1"})
            r << SqlValeur(
                QStringLiteral("SELECT %1 FROM Entree ORDER BY MvE_Id DESC LIMIT 1").arg(QLatin1String(c)));
        return r;
    }
    int32_t ancien = 0;  // the first dollar row
};

TEST_F(Fvadu2TestTaux, TheCodeTakesTheRateInEffectOnThePurchaseDateAndADatedEntryItsOwnRow)
{
    Fvadu2& f = Ouvre();
    // The dollar's code, then its rows by date; the other codes once.
    QStringList textes;
    for (int i = 0; i < f.LDev->count(); ++i)
        textes << f.LDev->itemText(i);
    const QString usd0 = "USD " + Affiche(-400), usd1 = "USD " + Affiche(-30);
    EXPECT_EQ(textes.count("USD"), 1);
    const qsizetype i = textes.indexOf("USD");
    ASSERT_GE(i, 0);
    EXPECT_EQ(textes.mid(i, 3), (QStringList{"USD", usd0, usd1}));
    EXPECT_EQ(f.LDev->currentText(), QStringLiteral("EUR"));

    const struct {
        int jour;
        QString devise;
        double prixUE;
    } cas[] = {
        {-60, "USD", 55.56},  // 60 / 1.08
        {-10, "USD", 55.37},  // 60 / 1.0837
        {-30, "USD", 55.37},  // on the very day of effect
        {-10, usd0, 55.56},   // the first row, chosen
        {-60, usd1, 55.37},   // the second, chosen before its date
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.devise.toStdString() + " " + std::to_string(c.jour));
        const QVariantList e = Achete(c.jour, c.devise, "60");
        EXPECT_DOUBLE_EQ(e[0].toDouble(), c.prixUE);
        EXPECT_DOUBLE_EQ(e[1].toDouble(), c.prixUE);  // Claire's euros
        EXPECT_EQ(e[2].toString(), QStringLiteral("EUR"));
        EXPECT_EQ(e[3].toString().trimmed(), Jour(c.jour));
        // Back to the owner's currency after each purchase.
        EXPECT_EQ(f.LDev->currentText(), QStringLiteral("EUR"));
    }
}

// Three rows of the dollar, two of them in one month: every entry reads whole
// in the open list and, once chosen, in the closed box, in each language; the
// price before it and the place after it keep clear of it.
TEST_F(Fvadu2TestTaux, EachDatedEntryReadsWholeOpenAndClosed)
{
    Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) "
        "SELECT DevLib, DevCod, 1.1, Decim, ?, DevMaj FROM Devise WHERE DevCod = 'USD' AND DatEff = ?",
        {Jour(-20), Jour(-30)});
    Devise_Close();
    for (const char* langue : {"English", "French", "Spanish"}) {
        SCOPED_TRACE(langue);
        gFicLang = folder->file(QStringLiteral("%1.lang").arg(QLatin1String(langue)));
        Fvadu2& f = Ouvre();
        int dollars = 0;
        for (int i = 0; i < f.LDev->count(); ++i)
            dollars += f.LDev->itemText(i).startsWith(QStringLiteral("USD"));
        EXPECT_EQ(dollars, 4);
        EXPECT_EQ(testsupport::EntreesCoupees(f.LDev).join(u'|').toStdString(), "");
        for (int i = 0; i < f.LDev->count(); ++i) {
            f.LDev->setCurrentIndex(i);
            EXPECT_TRUE(testsupport::FermeeEntiere(f.LDev)) << f.LDev->currentText().toStdString();
        }
        EXPECT_LT(f.PUA->geometry().right(), f.LDev->x());
        EXPECT_LT(f.LDev->geometry().right(), f.Label5->x());
        EXPECT_LT(f.Label5->geometry().right(), f.Empl->x());
        EXPECT_LE(f.Label5->sizeHint().width(), f.Label5->width()) << f.Label5->text().toStdString();
    }
}

// An owner whose account names the first dollar row: euros are stored in
// dollars at the rate of the purchase date, and the list offers the code.
TEST_F(Fvadu2TestTaux, TheOwnersCurrencyIsTakenAtThePurchaseDate)
{
    Sql("UPDATE Client SET Monnaie = ? WHERE Cli_Id = 1", {ancien});
    gDeviseCli.Dev_Id = ancien;
    Devise_FindById(gDeviseCli);
    Fvadu2& f = Ouvre();
    EXPECT_EQ(f.LDev->currentText(), QStringLiteral("USD"));
    const struct {
        int jour;
        double prixUn;
    } cas[] = {{-60, 10.8}, {-10, 10.84}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.jour);
        const QVariantList e = Achete(c.jour, "EUR", "10");
        EXPECT_DOUBLE_EQ(e[0].toDouble(), 10);
        EXPECT_DOUBLE_EQ(e[1].toDouble(), c.prixUn);
        EXPECT_EQ(e[2].toString(), QStringLiteral("USD"));
        EXPECT_EQ(f.LDev->currentText(), QStringLiteral("USD"));
    }
}

// A later row of the reference currency's code (the currencies window takes
// one at any rate): prices in the reference currency stay as typed.
TEST_F(Fvadu2TestTaux, TheReferenceCurrencyKeepsItsValueWhateverItsOtherRows)
{
    Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) "
        "SELECT DevLib, DevCod, 1.1, Decim, ?, DevMaj FROM Devise WHERE DevCod = 'EUR'",
        {Jour(-30)});
    Devise_Close();
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("1"));
    f.PUA->setText(QStringLiteral("60"));
    f.RemplissageEnCours = true;
    f.Achat->setText(Affiche(-10));
    f.RemplissageEnCours = false;
    Choisit(f.LDev, "EUR");
    {
        ui::ModalScript s;
        f.Enregistrer_Entree();
    }
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUE FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toDouble(), 60);
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUn FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toDouble(), 60);
}

}  // namespace
