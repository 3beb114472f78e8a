// Currencies of several dated rows in an import: the rate of each is the one in
// effect on the day the run's movements take (today), the owner's too; the
// currency's choice tells the rows apart and offers the owner's row of the day.
#include <QtCore/QDate>

#include "ImportBase.h"

using namespace importtest;

namespace {

QString Jour(int decalage)
{
    return QDate::currentDate().addDays(decalage).toString(QStringLiteral("yyyyMMdd"));
}

QString LigneVin(const char* vin, const char* prix)
{
    return QStringLiteral("France;Bordeaux;Pauillac;Cave;Vin %1;Rouge;Bouteille;2015;Cru;%2;0;1;1\n")
        .arg(QString::fromUtf8(vin), QString::fromUtf8(prix));
}

class ImportTaux : public ImportBaseTest {
protected:
    // Beside the fixture's rows (EUR 1, USD 2, CHF 1.5, all in effect since always):
    // USD 2.5 and CHF 1.6 from a month ago, CHF 9 from next month.
    void LignesDatees()
    {
        Sql(QStringLiteral("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) VALUES "
                           "('Dollar','USD',2.5,-1,'%1',4,'x'), ('Franc','CHF',1.6,-1,'%1',5,'x'), "
                           "('Franc','CHF',9,-1,'%2',6,'x')")
                .arg(Jour(-30), Jour(30)));
        Devise_Close();
    }
};

class ChoixCliTestTaux : public ImportTaux {};

// Eva's francs (her account names the first CHF row) and a dollar named by its
// sign are both taken at today's rows: 1.6 and 2.5, never 1.5 and 2, nor the
// franc of next month.
TEST_F(ImportTaux, PricesTakeTheRatesInEffectTodayForTheOwnerAsForACodeNamed)
{
    LignesDatees();
    const struct {
        const char *vin, *prix;
        int devId;            // the run's currency
        const char* attendu;  // PrixUE|PrixUn of the entry and of the stock line
    } cas[] = {
        {"A", "12,50", 1, "12.5|20|12.5|20"},  // euros: 12.50 × 1.6 in francs
        {"B", "$10", 1, "4|6.4|4|6.4"},        // 10 / 2.5, then × 1.6
        {"C", "16,00", 5, "10|16|10|16"},      // in the owner's francs, as written
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.vin);
        ui::ModalScript script;
        Importe(kTitres + LigneVin(c.vin, c.prix), 2, c.devId);
        EXPECT_EQ(
            Rangees(
                "SELECT e.PrixUE, e.PrixUn, s.PrixUE, s.PrixUn FROM Entree e "
                "JOIN Cru c ON c.Cru_Id = e.Cru_Id JOIN Solde s ON s.Cru_Id = c.Cru_Id WHERE c.CruLib = ?",
                QStringLiteral("|"), {QStringLiteral("Vin ") + QString::fromLatin1(c.vin)})
                .toStdString(),
            c.attendu);
    }
}

// The currency's choice shows the dates of a code's rows, offers Eva's franc of
// today, and the run takes the row chosen.
TEST_F(ChoixCliTestTaux, TheCurrencysChoiceTellsDatedRowsApartAndOffersTodaysRow)
{
    LignesDatees();
    auto date = [](int decalage) {
        return QDate::currentDate().addDays(decalage).toString(QStringLiteral("dd/MM/yyyy"));
    };
    gFmtDate = QStringLiteral("E");
    const QString chemin = Csv(kTitres + LigneVin("A", "16,00"));
    ImpExp f;
    Ouvre(f, chemin);
    ui::ModalScript script;
    script.window(QStringLiteral("ChoixCli"), [&](QWidget* w) { Choisit(w, "Eva"); });
    script.window(QStringLiteral("ChoixDev"), [&](QWidget* w) {
        const QComboBox* cbb = static_cast<ChoixImport*>(w)->cbb;
        QStringList textes;
        for (int i = 0; i < cbb->count(); ++i)
            textes << cbb->itemText(i);
        EXPECT_EQ(textes, (QStringList{"EUR Euro", "USD Dollar (00/00/0000)", "CHF Franc (00/00/0000)",
                                       "USD Dollar (" + date(-30) + ")", "CHF Franc (" + date(-30) + ")",
                                       "CHF Franc (" + date(30) + ")"}));
        EXPECT_EQ(cbb->currentText(), "CHF Franc (" + date(-30) + ")");
        static_cast<ChoixImport*>(w)->btnVal->click();
    });
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(Rangees("SELECT PrixUE, PrixUn, trim(DevOri) FROM Solde"), QStringLiteral("10|16|CHF"));
}

}  // namespace
