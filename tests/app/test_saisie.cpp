/*
 * Checks the input and text helpers: the date mask, month check, currency conversion, plurals and
 * capitals. Most are plain calls with tables of input and result, but SaisieDate works on a live
 * QLineEdit, and ConvDevise and Pluriel also read program-wide settings that a test must set
 * first.
 */
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include "app/MVadu1.h"
#include "app/Saisie.h"

namespace {

// Has just the fields ConvDevise needs; the function takes these local types because it is a
// template.
struct Mvt {
    double PrixUn = 0;
    double PrixUE = 0;
    QString DevOri;
};
struct Dev {
    QString DevCod;
    double Taux = 1;
};

TEST(SaisieDate, MonthAndYearAsTheUserTypes)
{
    QWidget fenetre;
    auto* boite = new QLineEdit(&fenetre);
    auto* suivante = new QLineEdit(&fenetre);
    auto* l = new QVBoxLayout(&fenetre);
    l->addWidget(boite);
    l->addWidget(suivante);
    fenetre.show();
    boite->setText("__/____");
    boite->setCursorPosition(0);
    struct Pas {
        QChar touche;
        const char* texte;
        int caret;
    };
    const Pas pas[] = {{'1', "1_/____", 1},
                       {'2', "12/____", 3},
                       {'2', "12/2___", 4},
                       {'0', "12/20__", 5},
                       {'1', "12/201_", 6}};
    for (const Pas& p : pas) {
        // The user types over the character at the caret.
        const int c = boite->cursorPosition();
        // The typed character replaces the one at the caret, so the text keeps its length. setText
        // leaves the caret at the end, and SaisieDate has to bring it back to the first "_", past
        // the slash: after "12/____" it stands at 3.
        QString t = boite->text();
        t[c] = p.touche;
        boite->setText(t);
        SaisieDate(boite, 1);
        EXPECT_EQ(boite->text(), p.texte);
        EXPECT_EQ(boite->cursorPosition(), p.caret) << p.texte;
    }
    boite->setText("12/2014");
    SaisieDate(boite, 1);
    EXPECT_EQ(boite->text(), "12/2014");
    // Once no "_" is left the focus goes to the next box. focusWidget() tells this even when the
    // window is not the active one.
    EXPECT_EQ(fenetre.focusWidget(), suivante);

    struct Cas {
        int genre;
        const char* avant;
        const char* apres;
    };
    const Cas cas[] = {
        {1, "12//____", "12/____"},     // a slash typed by the user
        {1, "12/20145678", "12/2014"},  // longer than the mask, no "_"
        {2, "3_/__/____", "3_/__/____"}, {2, "31/1_/____", "31/1_/____"},
        {2, "31/12/2___", "31/12/2___"}, {2, "_/__/____", "_/__/____"},  // nothing typed: unchanged
        {3, "12/____", "12/____"},                                       // unknown kind
    };
    for (const Cas& c : cas) {
        boite->setText(c.avant);
        SaisieDate(boite, int16_t(c.genre));
        EXPECT_EQ(boite->text(), c.apres) << c.avant;
    }
}

TEST(Conversions, MonthsCommasAndCurrencies)
{
    // Six characters are needed, the year and then a month from 1 to 12. A blank may stand for the
    // leading zero, as in "2014 1".
    const std::pair<const char*, bool> mois[] = {{"201412", true}, {"201400", false}, {"201413", false},
                                                 {"2014 1", true}, {"20141", false},  {"2014011", false}};
    for (auto [t, v] : mois)
        EXPECT_EQ(MoisValide(t), v) << t;

    // Only the first comma becomes a point, and blanks around the text are kept.
    EXPECT_EQ(VirguleEnPoint("1,234,5"), "1.234,5");
    EXPECT_EQ(VirguleEnPoint(" 12 "), " 12 ");

    vb::setSeparators(',', ' ');
    Mvt m{12.50, 0, {}};
    ConvDevise(m, Dev{"CHF", 1.3});
    // The price is divided by the rate and rounded to cents: 12.50 / 1.3 = 9.615..., so 9.62, here
    // with a comma as decimal separator.
    EXPECT_DOUBLE_EQ(m.PrixUE, 9.62);
    EXPECT_EQ(m.DevOri, "CHF");
    vb::setSeparators('.', ',');
    Mvt un{10.005, 0, {}};
    ConvDevise(un, Dev{"EUR", 1});
    // The double nearest to 10.005 lies slightly below it, so rounding the binary value would give
    // 10.00; the half has to be judged on the decimal figure.
    EXPECT_DOUBLE_EQ(un.PrixUE, 10.01);
    Mvt zero{10, 0, {}};
    EXPECT_THROW(ConvDevise(zero, Dev{"XXX", 0}), vb::Error);
}

TEST(Pluriel, LabelsAndLanguages)
{
    struct Cas {
        const char* langue;
        const char* libelle;
        const char* pluriel;
    };
    const Cas cas[] = {
        {"French", "Bouteille", "Bouteilles"},
        {"French", "Magnum", "Magnum"},
        {"French", "Bouteille 75cl", "Bouteilles 75cl"},
        {"French", "6 bouteille", "6 bouteilles"},
        {"French", "Demi bouteille 37cl", "Demi bouteilles 37cl"},
        {"French", "Caisse 6 bouteille", "Caisse 6 bouteilles"},
        {"French", "BOUTEILLE", "BOUTEILLE"},
        {"Italian", "Bottiglia", "Bottiglie"},
        {"Italian", "Fiasco", "Fiasci"},
        {"Catalan", "Ampolla", "Ampolles"},
        {"Dutch", "Fles", "Flessen"},
        {"Dutch", "Doos", "Doossen"},
        {"Dutch", "Halve fles", "Halves fles"},
        {"Dutch", "Grote kist", "Grotes kist"},
        {"English", "Case", "Cases"},
    };
    for (const Cas& c : cas) {
        // Pluriel takes no language argument, so the global must be set before each call.
        gLangue = c.langue;
        EXPECT_EQ(Pluriel(c.libelle), c.pluriel) << c.langue << " " << c.libelle;
    }
}

TEST(Capitalise, NamesInCapitals)
{
    // Only a text without lower case letters is changed, so "Chateau MARGAUX" stays. A hyphen does
    // not start a new word, and outer blanks are removed.
    const std::pair<const char*, const char*> cas[] = {{"CHATEAU MARGAUX", "Chateau Margaux"},
                                                       {"SAINT-EMILION", "Saint-emilion"},
                                                       {"Chateau MARGAUX", "Chateau MARGAUX"},
                                                       {"  ", ""},
                                                       {" ÉCHÉZEAUX ", "Échézeaux"}};
    for (auto [avant, apres] : cas) {
        // Capitalise changes its argument in place, hence the copy.
        QString t = avant;
        Capitalise(t);
        EXPECT_EQ(t, apres) << avant;
    }
}

}  // namespace
