// A household's long list through the window: wines already in the cellar
// and new ones, two containers, prices with cents, two identical lines; a
// Stop, then OK again. The cellar holds the file's exact totals.
#include "Casse.h"

using namespace importtest;

namespace {

class ImpExpCasse3 : public ImpExpCasse {
protected:
    static constexpr int kLignes = 1200;
    // Line i: one of 150 wines (1 to 3 in the cellar before), a vintage of
    // its own, a magnum every third line, 1 to 7 bottles at 5,25 to 44,50.
    static QString LigneLongue(int i, int* bouteilles = nullptr, long long* centimes = nullptr)
    {
        const int q = 1 + i % 7;
        const int prix = (5 + i % 40) * 100 + (i % 2 ? 50 : 25);
        if (bouteilles)
            *bouteilles += q;
        if (centimes)
            *centimes += (long long)q * prix;
        return QStringLiteral(
                   "France;Bordeaux;Pauillac;Cave Martin;Cru %1;Rouge;%2;%3;Grand cru;%4,%5;0;%6;%6\n")
            .arg(i % 150 + 1, 3, 10, QChar(u'0'))
            .arg(i % 3 == 0 ? QStringLiteral("Magnum") : QStringLiteral("Bouteille"))
            .arg(2000 + i / 150)
            .arg(prix / 100)
            .arg(prix % 100, 2, 10, QChar(u'0'))
            .arg(q);
    }
    // Purchases, their bottles and value in cents; bottles in stock; stock lines; wines.
    QString Totaux()
    {
        return Rangees(
            "SELECT (SELECT count(*) FROM Entree), (SELECT sum(QtéCnt) FROM Entree), "
            "(SELECT CAST(round(sum(QtéCnt * PrixUn) * 100) AS INTEGER) FROM Entree), "
            "(SELECT sum(QtéCnt) FROM Solde), (SELECT count(*) FROM Solde), (SELECT count(*) FROM Cru)",
            QStringLiteral(" "));
    }
};

// The long list stopped before its second block, OK again: every line once,
// the file's bottles and value to the cent, each purchase in the owner's
// currency; the same list again is asked about and changes nothing.
TEST_F(ImpExpCasse3, ALongListStoppedThenResumedHoldsTheFilesExactTotals)
{
    // Wines 1 to 3 in the cellar, a vintage of their own.
    QString avant = kTitres;
    for (int i = 1; i <= 3; ++i)
        avant +=
            QStringLiteral(
                "France;Bordeaux;Pauillac;Cave Martin;Cru %1;Rouge;Bouteille;1990;Grand cru;10,00;0;6;6\n")
                .arg(i, 3, 10, QChar(u'0'));
    Passe(Csv(avant));
    ASSERT_EQ(Totaux(), QStringLiteral("3 18 18000 18 3 3"));

    int bouteilles = 18;
    long long centimes = 18000;
    QString liste = kTitres;
    for (int i = 0; i < kLignes; ++i)
        liste += LigneLongue(i, &bouteilles, &centimes);
    // Two purchases of one new wine, written alike.
    const QString double_ =
        QStringLiteral("France;Bordeaux;Pauillac;Cave Martin;Cru 999;Rouge;Bouteille;2020;"
                       "Grand cru;9,90;0;2;2\n");
    liste += double_ + double_;
    bouteilles += 4;
    centimes += 4 * 990;
    const QString csv = Csv(liste);
    const QString attendu = QStringLiteral("%1 %2 %3 %2 %4 %5")
                                .arg(3 + kLignes + 2)
                                .arg(bouteilles)
                                .arg(centimes)
                                .arg(3 + kLignes + 1)
                                .arg(150 + 1);

    ImpExp f;
    Ouvre(f, csv);
    {
        ArretAuSecondBloc arret(f);
        ui::ModalScript script;
        JeanEnEuros(script);
        script.message(ui::vbOK, {}, [](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains(
                Lire_Lang(QStringLiteral("Import2328mes"), {{"|1", "@"}, {"|2", "@"}}).section(u'@', 3, 3)))
                << m.text.toStdString();
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    const int reprise = RepriseImport(csv);
    ASSERT_GT(reprise, 2);
    ASSERT_LT(reprise, kLignes + 4);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 3 + reprise - 2);
    {
        f.btnImport->click();
        ui::ModalScript script;
        script.message(ui::vbYes,
                       Lire_Lang(QStringLiteral("Import2320mes"),
                                 {{"|1", QString::number(reprise)}, {"|2", QString::number(reprise - 2)}}));
        JeanEnEuros(script);
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    f.Unload();
    EXPECT_EQ(Totaux(), attendu);
    EXPECT_EQ(RepriseImport(csv), 0);
    EXPECT_EQ(Rangees("SELECT DISTINCT trim(DevOri) FROM Entree"), QStringLiteral("EUR"));
    EXPECT_EQ(
        Rangees(
            "SELECT QtéCnt FROM Solde S JOIN Cru C ON C.Cru_Id = S.Cru_Id WHERE trim(C.CruLib) = 'Cru 999'"),
        QStringLiteral("4"));
    // The first wines kept their own line of 1990 beside the new ones.
    EXPECT_EQ(
        Rangees(
            "SELECT count(*) FROM Solde S JOIN Mill M ON M.Mil_Id = S.Mil_Id WHERE trim(M.MilLib) = '1990'"),
        QStringLiteral("3"));

    RienDeNouveau(csv);
    EXPECT_EQ(Totaux(), attendu);
}

}  // namespace
