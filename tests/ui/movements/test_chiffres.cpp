// Years and months typed in the digits of another script are read for their
// value by the movement windows, or refused; never stored as 0.
#include "EntreeTest.h"
#include "db/access/Solde.h"
#include "ui/movements/Fvadu9.h"

using entree::EntreeTest;

namespace {

class ChiffresTest : public EntreeTest {
protected:
    QString Ligne(int32_t sol)
    {
        return SqlValeur("SELECT QtéCnd || '|' || MntOri || '|' || Apres FROM Solde WHERE Sol_Id = ?", {sol})
            .toString();
    }
};

TEST_F(ChiffresTest, YearsInOtherDigitsAreStoredForTheirValue)
{
    const int32_t sol = LigneHP();
    const struct {
        const char *garde, *apo1, *apo2, *apres;
        const char* ligne;  // stored: keep-until, peak, drink after (the line's own: 01/2026)
        const char* cle;    // the refusal's message
    } cas[] = {
        {"٢٠٣١", "٢٠٣٢", "٢٠٣٦", "", "2031|2032.2036|202601", nullptr},     // Arabic-Indic
        {"２０３３", "２０３４", "２０３７", "", "2033|2034.2037|202601", nullptr},  // fullwidth
        {"२०३५", "", "", "", "2035|0.0|202601", nullptr},                    // Devanagari
        {"٢٠35", "", "", "٠٣/٢٠٢٨", "2035|0.0|202803", nullptr},       // mixed, and a month
        {"٢٠٣", "", "", "", nullptr, "Fvadu22186mes"},                  // three digits
        {"2O31", "", "", "", nullptr, "Fvadu22186mes"},                 // a letter O
        {"", "٢٠٤٠", "٢٠٣٠", "", nullptr, "MVadu12004mes"},             // a peak ending before it starts
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.garde);
        w.reset();
        Fvadu2& f = Ouvre(sol);
        f.Qté->setText(QStringLiteral("1"));
        f.Garde->setText(QString::fromUtf8(c.garde));
        f.Apo1->setText(QString::fromUtf8(c.apo1));
        f.Apo2->setText(QString::fromUtf8(c.apo2));
        if (*c.apres)
            f.Apres->setText(QString::fromUtf8(c.apres));
        const QString avant = Ligne(sol);
        ui::ModalScript s;
        if (c.cle)
            s.message(ui::vbOK);
        f.Enre->click();
        EXPECT_TRUE(s.done());
        if (c.cle) {
            EXPECT_TRUE(s.shown().back().text.contains(Lire_Lang(QString::fromLatin1(c.cle)).left(12)))
                << s.shown().back().text.toStdString();
            EXPECT_EQ(Ligne(sol), avant);
        } else {
            EXPECT_EQ(Ligne(sol).toStdString(), c.ligne);
        }
    }

    // The exit window reads them alike.
    w.reset();
    gSolIdSel = sol;
    Fvadu9 s9;
    s9.Load();
    s9.Qté->setText(QStringLiteral("1"));
    s9.Garde->setText(QStringLiteral("٢٠٣٩"));
    s9.Apo1->setText(QStringLiteral("２０３０"));
    s9.Apo2->setText(QStringLiteral("２０４０"));
    s9.Enre->click();
    EXPECT_EQ(Ligne(sol).section(u'|', 0, 1).toStdString(), "2039|2030.204");
}

class Fvadu2TestChiffres : public ChiffresTest {};

// The unit price is shown in the user's marks, the refusal of a price names
// its bound in them, and a price ending in its decimal mark is that number.
TEST_F(Fvadu2TestChiffres, PricesInTheMarksOfTheDesktop)
{
    const int32_t sol = LigneHP();
    const struct {
        char16_t decimale, milliers;
        const char *prix, *borne, *fin;
    } cas[] = {{u'.', u',', "62.00", "999,999.99", "5."},
               {u',', u'.', "62,00", "999.999,99", "5,"},
               {u',', u'\u202F', "62,00", "999\u202F999,99", "5,"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.prix);
        vb::setSeparators(QChar(c.decimale), QChar(c.milliers));
        Sql("UPDATE Solde SET PrixUn = 62 WHERE Sol_Id = ?", {sol});
        Solde_Close();
        w.reset();
        Fvadu2& f = Ouvre(sol);
        EXPECT_EQ(f.PUA->text(), QString::fromUtf8(c.prix));
        f.Qté->setText(QStringLiteral("1"));
        f.PUA->setText(QStringLiteral("1000000"));
        {
            ui::ModalScript s;
            s.message(ui::vbOK, QString::fromUtf8(c.borne));
            f.Enre->click();
            EXPECT_TRUE(s.done());
        }
        f.PUA->setText(QString::fromUtf8(c.fin));
        f.Enre->click();
        EXPECT_EQ(SqlValeur("SELECT PrixUn FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toDouble(), 5);
    }
    vb::setSeparators(u'.', u',');
}

}  // namespace
