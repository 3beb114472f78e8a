// A currency of two dated rows in the currencies and owners' windows: each row
// shows its date of effect, and the entry chosen is the row shown and saved.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "ListeLue.h"
#include "SaisieDevise.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/access/Devise.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "ui/refdata/FvaduG.h"
#include "ui/refdata/FvaduJ.h"

namespace {

class DevisesDatees : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        OuvreExemple();
        gFmtDate = QStringLiteral("E");
        vb::setSeparators(u'.', u',');
        gCnx->Execute(QStringLiteral("UPDATE Devise SET DatEff = '20240101' WHERE DevCod = 'USD'"));
        Devise_Close();
        // The new rate typed in the currencies window, beside the first.
        FvaduJ f;
        f.Load();
        testsupport::SaisitDevise(f, QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("1.0837"), QStringLiteral("01/01/2026"));
        f.Enreg->click();
        f.Unload();
    }
    // The dollar's rows, by date: "rate date, ...".
    static QString Taux()
    {
        QStringList r;
        for (const QVariantList& l : gCnx->Query(
                 QStringLiteral("SELECT Taux, DatEff FROM Devise WHERE DevCod = 'USD' ORDER BY DatEff")))
            r << QString::number(l.value(0).toDouble(), 'g', 10) + u' ' + l.value(1).toString().trimmed();
        return r.join(QStringLiteral(", "));
    }
    static QStringList Textes(const QComboBox* l)
    {
        QStringList r;
        for (int i = 0; i < l->count(); ++i)
            r << l->itemText(i);
        return r;
    }
};

class FvaduJTestDatees : public DevisesDatees {};

TEST_F(FvaduJTestDatees, EachRowOfACodeIsListedWithItsDateAndTheOneChosenIsSaved)
{
    ASSERT_EQ(Taux(), QStringLiteral("1.08 20240101, 1.0837 20260101"));
    FvaduJ f;
    f.Load();
    const QStringList textes = Textes(f.CDev);
    EXPECT_FALSE(textes.contains(QStringLiteral("USD")));
    const qsizetype i = textes.indexOf(QStringLiteral("USD 01/01/2024"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(textes.value(i + 1), QStringLiteral("USD 01/01/2026"));
    EXPECT_TRUE(textes.contains(QStringLiteral("EUR")));

    // The later row: its own rate and date, and a new rate saved into it alone.
    f.CDev->setCurrentIndex(int(i + 1));
    emit f.CDev->activated(int(i + 1));
    EXPECT_EQ(f.Taux->text(), QStringLiteral("1.0837"));
    EXPECT_EQ(f.DVal->text(), QStringLiteral("01/01/2026"));
    EXPECT_TRUE(f.Label4->text().endsWith(QStringLiteral(" = 1.0837 USD"))) << f.Label4->text().toStdString();
    f.Taux->setText(QStringLiteral("1.09"));
    f.Enreg->click();
    EXPECT_EQ(Taux(), QStringLiteral("1.08 20240101, 1.09 20260101"));

    // The first, in the American order.
    f.Unload();
    gFmtDate = QStringLiteral("U");
    FvaduJ g;
    g.Load();
    const int j = g.CDev->findText(QStringLiteral("USD 01/01/2024"));
    ASSERT_GE(j, 0);
    g.CDev->setCurrentIndex(j);
    emit g.CDev->activated(j);
    EXPECT_EQ(g.Taux->text(), QStringLiteral("1.08"));
    EXPECT_EQ(g.DVal->text(), QStringLiteral("01/01/2024"));
    EXPECT_TRUE(Textes(g.CDev).contains(QStringLiteral("USD 01/01/2026")));
    g.Unload();
}

// Three rows of one code, two of them in one year: each entry reads whole in
// the open list, and once chosen, whole in the closed box, in either date
// order and in each language.
TEST_F(FvaduJTestDatees, EachRowReadsWholeOpenAndClosed)
{
    {
        FvaduJ f;
        f.Load();
        testsupport::SaisitDevise(f, QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("1.1"),
                                  QStringLiteral("01/07/2026"));
        f.Enreg->click();
        f.Unload();
    }
    for (const char* langue : {"English", "French", "Spanish"})
        for (const char* ordre : {"E", "U"}) {
            SCOPED_TRACE(std::string(langue) + ' ' + ordre);
            gFicLang = folder->file(QStringLiteral("%1.lang").arg(QLatin1String(langue)));
            gFmtDate = QString::fromLatin1(ordre);
            FvaduJ f;
            f.Load();
            f.show();
            QStringList dates;
            for (const QString& t : Textes(f.CDev))
                if (t.startsWith(QStringLiteral("USD ")))
                    dates << t;
            EXPECT_EQ(dates.size(), 3) << dates.join(u'|').toStdString();
            EXPECT_EQ(testsupport::EntreesCoupees(f.CDev).join(u'|').toStdString(), "");
            for (const QString& t : dates) {
                const int i = f.CDev->findText(t);
                f.CDev->setCurrentIndex(i);
                emit f.CDev->activated(i);
                EXPECT_EQ(f.CDev->currentText(), t);
                EXPECT_TRUE(testsupport::FermeeEntiere(f.CDev)) << t.toStdString();
            }
            f.Unload();
        }
}

class FvaduGTestDatees : public DevisesDatees {};

TEST_F(FvaduGTestDatees, TheOwnersCurrencyListShowsTheDatesOfACodesRows)
{
    FvaduG* f = FvaduG::Ouvre(nullptr);
    const QStringList textes = Textes(f->LMon);
    EXPECT_TRUE(textes.contains(QStringLiteral("US dollar (01/01/2024)"))) << textes.join(u'|').toStdString();
    EXPECT_TRUE(textes.contains(QStringLiteral("US Dollar (01/01/2026)"))) << textes.join(u'|').toStdString();
    // A code of one row shows its name alone.
    EXPECT_TRUE(textes.contains(QStringLiteral("Euro")));
    EXPECT_EQ(testsupport::EntreesCoupees(f->LMon).join(u'|').toStdString(), "");
    EXPECT_TRUE(textes.contains(QStringLiteral("Swiss franc")));
    f->close();
}

}  // namespace

namespace {

// The reference currency keeps a rate of 1 whatever the date: a later row of its
// code at another rate would be taken for its purchases from that date. The
// box says what is refused, in each language; the rate typed stays to be mended.
TEST_F(FvaduJTestDatees, ALaterRowOfTheReferenceCurrencyKeepsItsRateAtOne)
{
    const struct {
        const char* langue;
        const char* message;
    } cas[] = {
        {"English", "EUR is the reference currency, in which every price is kept: its rate stays 1."},
        {"French", "EUR est la monnaie de référence, dans laquelle chaque prix est tenu : son taux reste 1."},
        {"Spanish", "EUR es la moneda de referencia, en la que se guarda cada precio: su tipo sigue siendo 1."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.langue);
        gFicLang = folder->file(QStringLiteral("%1.lang").arg(QLatin1String(c.langue)));
        FvaduJ f;
        f.Load();
        testsupport::SaisitDevise(f, QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("1.1"),
                                  QStringLiteral("01/01/2026"));
        {
            ui::ModalScript s;
            s.message(ui::vbOK, QString(), [&c](const ui::ModalCall& m) {
                EXPECT_EQ(m.text, QString::fromUtf8(c.message));
            });
            f.Enreg->click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(f.Taux->text(), QStringLiteral("1.1"));
        f.Unload();
    }
    EXPECT_EQ(gCnx->Query(QStringLiteral("SELECT Taux FROM Devise WHERE DevCod = 'EUR' AND Taux <> 1")).size(), 0u);
}

// A row added in the window is offered in its list at once, and the row of
// the same code beside it shows its date.
TEST_F(FvaduJTestDatees, ARowSavedIsOfferedAtOnce)
{
    FvaduJ f;
    f.Load();
    testsupport::SaisitDevise(f, QStringLiteral("CHF"), QStringLiteral("Swiss franc"), QStringLiteral("0.95"), QStringLiteral("01/01/2026"));
    f.Enreg->click();
    const QStringList textes = Textes(f.CDev);
    EXPECT_TRUE(textes.contains(QStringLiteral("CHF 01/01/2026"))) << textes.join(u'|').toStdString();
    EXPECT_FALSE(textes.contains(QStringLiteral("CHF"))) << textes.join(u'|').toStdString();
    f.Unload();
}

}  // namespace
