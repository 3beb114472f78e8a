#include <gtest/gtest.h>
#include <limits>

#include "base/MVadu1.h"
#include "base/Nombres.h"
#include "platform/vb/Vb.h"

namespace {

constexpr auto B = NombreLu::Bon;
constexpr auto V = NombreLu::Vide;
constexpr auto N = NombreLu::PasUnNombre;
constexpr auto H = NombreLu::HorsBornes;
constexpr auto D = NombreLu::TropDeDecimales;
constexpr auto A = NombreLu::Ambigu;

struct CasNombres {
    const char* texte;
    NombreLu::Etat quantite;  // typed quantity of bottles
    NombreLu::Etat prix;      // typed unit price
    NombreLu::Etat importe;   // imported price
    double valeur;            // where one of them reads it
};

// Every form of the three main kinds of field, the user's decimal mark being a
// comma; a single mark before three digits then reads as a comma reads.
const CasNombres kCas[] = {
    {"12", B, B, B, 12},
    {"  12  ", B, B, B, 12},
    {"1,5", D, B, B, 1.5},
    {"1.5", D, B, B, 1.5},
    {"25", B, B, B, 25},
    {"25.00", B, B, B, 25},
    {"0,50", H, B, B, 0.5},
    {",5", H, B, B, 0.5},
    {"1,0", B, B, B, 1},
    {"1.234,56", D, B, B, 1234.56},
    {"1,234.56", D, B, B, 1234.56},
    {"1 234,56", D, B, B, 1234.56},
    {"1\u00A0234,56", D, B, B, 1234.56},
    {"1\u202F234,56", D, B, B, 1234.56},
    {"1'234.50", D, B, B, 1234.5},
    {"1.234.567,89", H, H, H, 1234567.89},
    {"1,234,567.89", H, H, H, 1234567.89},
    {"12.345", A, A, A, 0},      // a point is no comma: which did the user mean?
    {"12,345", D, D, B, 12.345}, // read as the user's decimal comma
    {"1.000", A, A, A, 0},
    {"0.125", H, D, B, 0.125},
    {"1234.567", D, D, B, 1234.567},
    {"12 345", B, B, B, 12345},
    {"99 999", B, B, B, 99999},
    {"100 000", H, B, B, 100000},
    {"12.34.56", N, N, N, 0},
    {"1.234.56,7", N, N, N, 0},
    {"1,,5", N, N, N, 0},
    {"12,", B, B, B, 12},        // a decimal mark with nothing after it
    {"5.", B, B, B, 5},
    {"1,234.", B, B, B, 1234},   // the last mark decimal: the first a thousands mark
    {"1.234,", B, B, B, 1234},
    {"12.34.", N, N, N, 0},
    {",", N, N, N, 0},
    {"1 234.567,8", N, N, N, 0},
    {"12abc", N, N, N, 0},
    {"abc", N, N, N, 0},
    {"twelve", N, N, N, 0},
    {"6 btl", N, N, N, 0},
    {"12,5 %", N, N, N, 0},
    {"\u0661\u0662", B, B, N, 12},  // digits of another script typed: Arabic-Indic,
    {"\uFF12\uFF10\uFF13\uFF11", B, B, N, 2031},  // fullwidth
    {"\u0968\u0966,\u0665", D, B, N, 20.5},  // Devanagari and Arabic-Indic mixed
    {"-5", H, H, H, -5},
    {"\u22125", H, H, H, -5},
    {"+5", B, B, B, 5},
    {"0", H, B, B, 0},
    {"", V, B, B, 0},
    {"   ", V, B, B, 0},
    {"1e400", H, H, H, 0},
    {"1e3", B, B, B, 1000},
    {"1.5E2", B, B, B, 150},
    {"1,5e0", D, B, B, 1.5},
    {"1e", N, N, N, 0},
    {"1 000e3", N, N, N, 0},
    {"34,00 €", N, N, B, 34},
    {"45,90 €", N, N, B, 45.9},
    {"€ 19", N, N, B, 19},
    {"€19", N, N, B, 19},
    {"45,90 EUR", N, N, B, 45.9},
    {"45,90EUR", N, N, B, 45.9},
    {"$12.50", N, N, B, 12.5},
    {"US$ 12.50", N, N, B, 12.5},
    {"1.234,50 €", N, N, B, 1234.5},
    {"CHF 1'234.50", N, N, B, 1234.5},
    {"Fr. 12.50", N, N, B, 12.5},
    {"129 kr", N, N, B, 129},
    {"129 kr.", N, N, B, 129},
    {"-€12", N, N, H, -12},
    {"€ -12", N, N, H, -12},
    {"12 eur", N, N, N, 0},
    {"€ $ 12", N, N, N, 0},
    {"€", N, N, N, 0},
    {"12.3456", D, D, B, 12.3456},
};

TEST(LitNombre, EveryFormForEachKindOfField)
{
    vb::setSeparators(u',', u' ');
    const MarqueDecimale virgule{u',', false};
    for (const CasNombres& c : kCas) {
        const QString t = QString::fromUtf8(c.texte);
        SCOPED_TRACE(c.texte);
        const NombreLu q = LitNombre(t, kFormeQuantite, virgule);
        const NombreLu p = LitNombre(t, kFormePrix, virgule);
        const NombreLu i = LitNombre(t, kFormePrixImport, virgule);
        EXPECT_EQ(q.etat, c.quantite);
        EXPECT_EQ(p.etat, c.prix);
        EXPECT_EQ(i.etat, c.importe);
        for (const NombreLu* l : {&q, &p, &i}) {
            if (l->etat == B) {
                EXPECT_DOUBLE_EQ(l->valeur, c.valeur);
            }
        }
        if (i.etat == B && t.contains(u'€')) {
            EXPECT_EQ(i.devise, QStringLiteral("€"));
        }
    }
    vb::setSeparators(u'.', u',');
}

// The single mark before three digits is read by the mark expected, and a mark
// a file showed makes the other one a thousands mark.
TEST(LitNombre, AmbiguousFormsFollowTheMarkExpected)
{
    struct {
        const char* texte;
        MarqueDecimale attendue;
        NombreLu::Etat etat;
        double valeur;
    } cas[] = {
        {"1.234", {u'.', false}, B, 1.234},    {"1.234", {u',', false}, A, 0},
        {"1.234", {u',', true}, B, 1234},      {"1,234", {u'.', true}, B, 1234},
        {"1,234", {u',', true}, B, 1.234},     {"1.234", {}, A, 0},
        {"0.234", {}, B, 0.234},               {"1234.567", {u',', true}, B, 1234.567},
        {"160,125", {u',', false}, B, 160.125},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        const NombreLu l = LitNombre(QString::fromUtf8(c.texte), kFormeTaux, c.attendue);
        EXPECT_EQ(l.etat, c.etat);
        if (l.etat == B) {
            EXPECT_DOUBLE_EQ(l.valeur, c.valeur);
        }
    }
    // What the text itself says of its marks, for the next numbers of a file.
    EXPECT_EQ(LitNombre(QStringLiteral("12,50"), kFormePrixImport).decimale, QChar(u','));
    EXPECT_EQ(LitNombre(QStringLiteral("1.234,5"), kFormePrixImport).decimale, QChar(u','));
    EXPECT_EQ(LitNombre(QStringLiteral("1.234.567"), kFormePrixImport, {u'.', false}).decimale, QChar(u','));
    EXPECT_TRUE(LitNombre(QStringLiteral("12"), kFormePrixImport).decimale.isNull());
}

// Volumes and rates: above zero, and never empty.
TEST(LitNombre, VolumesAndRatesAreAboveZero)
{
    const MarqueDecimale point{u'.', false};
    EXPECT_EQ(LitNombre(QStringLiteral("0"), kFormeVolume, point).etat, H);
    EXPECT_EQ(LitNombre(QString(), kFormeVolume, point).etat, V);
    EXPECT_DOUBLE_EQ(LitNombre(QStringLiteral("0,375"), kFormeVolume, point).valeur, 0.375);
    EXPECT_EQ(LitNombre(QStringLiteral("0,3755"), kFormeVolume, point).etat, D);
    EXPECT_EQ(LitNombre(QStringLiteral("1001"), kFormeVolume, point).etat, H);
    EXPECT_EQ(LitNombre(QStringLiteral("0"), kFormeTaux, point).etat, H);
    EXPECT_DOUBLE_EQ(LitNombre(QStringLiteral("0.95321"), kFormeTaux, point).valeur, 0.95321);
}

TEST(LitNombre, CurrenciesNameTheirCodes)
{
    EXPECT_TRUE(DeviseNomme(QStringLiteral("€"), QStringLiteral("EUR")));
    EXPECT_TRUE(DeviseNomme(QStringLiteral("EUR"), QStringLiteral("eur")));
    EXPECT_TRUE(DeviseNomme(QStringLiteral("$"), QStringLiteral("CAD")));
    EXPECT_TRUE(DeviseNomme(QStringLiteral("kr"), QStringLiteral("SEK")));
    EXPECT_FALSE(DeviseNomme(QStringLiteral("€"), QStringLiteral("CHF")));
    EXPECT_FALSE(DeviseNomme(QStringLiteral("$"), QStringLiteral("EUR")));
    EXPECT_FALSE(DeviseNomme(QStringLiteral("XYZ"), QStringLiteral("EUR")));
}

// The marks of a session: the desktop's where it sets some the reader takes,
// else those of the language of the texts; what they show, the reader takes
// back as the same number, and a field's bound is named in them.
TEST(MarquesDeSession, TheDesktopsMarksElseTheLanguagesAndReadBack)
{
    const struct {
        const char* bureau;
        const char* langue;
        char16_t decimale, milliers;
    } cas[] = {
        {"C.UTF-8", "French", u',', u'\u202F'},
        {"C.UTF-8", "Spanish", u',', u'.'},
        {"POSIX", "French", u',', u'\u202F'},
        {"C", "English", u'.', u','},
        {"fr_FR.UTF-8", "English", u',', u'\u202F'},
        {"es_ES.UTF-8", "French", u',', u'.'},
        {"en_US.UTF-8", "French", u'.', u','},
        {"de_DE.UTF-8@euro", "Spanish", u',', u'.'},
        {"de_CH.UTF-8", "French", u'.', u'\u2019'},
        // A decimal mark the reader does not take (Arabic, Persian): the language's.
        {"ar_EG.UTF-8", "French", u',', u'\u202F'},
        {"fa_IR.UTF-8", "English", u'.', u','},
    };
    const QString langue = gLangueChoix;
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.bureau) + " " + c.langue);
        gLangueChoix = QLatin1String(c.langue);
        MarquesDeSession(QLatin1String(c.bureau));
        EXPECT_EQ(vb::decimalSeparator(), QChar(c.decimale));
        EXPECT_EQ(vb::groupSeparator(), QChar(c.milliers));
        EXPECT_EQ(MarqueUtilisateur().marque, QChar(c.decimale));
        const struct {
            double valeur;
            const char* image;
            FormeNombre forme;
        } montres[] = {{12.5, "#######0.00", kFormePrix},
                       {3943.92, "###,###,##0.00", kFormePrix},
                       {1.234, "####0.00###############", kFormeTaux},
                       {1.0837, "####0.00###############", kFormeTaux},
                       {0.75, "", kFormeVolume}};
        for (const auto& m : montres) {
            const QString texte = vb::Format(m.valeur, QLatin1String(m.image));
            const NombreLu lu = LitNombre(texte, m.forme, MarqueUtilisateur());
            EXPECT_TRUE(lu.ok()) << texte.toStdString();
            EXPECT_DOUBLE_EQ(lu.valeur, m.valeur) << texte.toStdString();
        }
        // Bounds: thousands grouped, decimals where the bound has some.
        auto ecrit = [&](const char* n) {
            QString r = QLatin1String(n);
            for (QChar& x : r)
                x = x == u'.' ? QChar(c.decimale) : x == u',' ? QChar(c.milliers) : x;
            return r;
        };
        EXPECT_EQ(BorneAffichee(kFormePrix), ecrit("999,999.99"));
        EXPECT_EQ(BorneAffichee(kFormeQuantite), ecrit("99,999"));
        EXPECT_EQ(BorneAffichee(kFormeVolume), ecrit("1,000"));
    }
    gLangueChoix = langue;
    vb::setSeparators(u'.', u',');
}

// The desktop's number locale as the C library takes it: LC_ALL over
// LC_NUMERIC over LANG, an empty one not counting.
TEST(MarquesDeSession, TheDesktopsNumberLocale)
{
    const char* const variables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    QByteArray avant[3];
    for (int i = 0; i < 3; ++i)
        avant[i] = qgetenv(variables[i]);
    const struct {
        const char *tous, *nombres, *langue, *attendue;
    } cas[] = {{"", "", "", "C"},
               {"", "", "fr_FR.UTF-8", "fr_FR.UTF-8"},
               {"", "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"},
               {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.attendue);
        const char* valeurs[] = {c.tous, c.nombres, c.langue};
        for (int i = 0; i < 3; ++i)
            qputenv(variables[i], valeurs[i]);
        EXPECT_EQ(LocaleNombresBureau(), QLatin1String(c.attendue));
    }
    for (int i = 0; i < 3; ++i)
        if (avant[i].isNull())
            qunsetenv(variables[i]);
        else
            qputenv(variables[i], avant[i]);
}

TEST(RoundAway, HalvesGoAwayFromZeroOnTheShownDigits)
{
    EXPECT_DOUBLE_EQ(vb::RoundAway(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(vb::RoundAway(-1.005, 2), -1.01);
    EXPECT_DOUBLE_EQ(vb::RoundAway(2765804.795, 2), 2765804.8);
    EXPECT_DOUBLE_EQ(vb::RoundAway(0.004, 2), 0);
    EXPECT_DOUBLE_EQ(vb::RoundAway(123456.78, 2), 123456.78);
    EXPECT_DOUBLE_EQ(vb::RoundAway(9.615384615, 2), 9.62);
    EXPECT_DOUBLE_EQ(vb::RoundAway(999999.995, 2), 1000000);
    // The largest numbers, whose shown digits round past them, stay as they are.
    for (const double v : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()})
        EXPECT_EQ(vb::RoundAway(v, 2), v);
    EXPECT_EQ(vb::RoundAway(1e308, 2), 1e308);
}

}  // namespace
