/*
 * Checks the typing aid for date boxes and the text helpers for months, currency conversion,
 * plurals, capitals, search keys and wine names. Most tests walk a table of inputs and expected
 * results, so a new rule is usually a new row. The date tests drive real line edits in a shown
 * window, since the caret and the focus count as much as the text. Conversions depend on the
 * session's number marks and plurals on gLangue, so those tests set that state before they call.
 */
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include "base/MVadu1.h"
#include "base/Saisie.h"

namespace {

// ConvDevise reads the price from PrixUn and writes its results back into the record: the
// converted price in PrixUE and the currency's code in DevOri.
struct Mvt {
    double PrixUn = 0;
    double PrixUE = 0;
    QString DevOri;
};
struct Dev {
    QString DevCod;
    // The price is divided by this rate, so it must not be zero.
    double Taux = 1;
};

TEST(SaisieDate, MonthAndYearAsTheUserTypes)
{
    QWidget fenetre;
    auto* boite = new QLineEdit(&fenetre);
    // Created after boite, it follows it in the tab order, which is how the test can tell that a
    // finished date passes the focus on.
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
    // Once the month is full the caret goes to 3, not 2: it steps over the slash, so the next
    // digit lands on the first "_" of the year.
    const Pas pas[] = {{'1', "1_/____", 1},
                       {'2', "12/____", 3},
                       {'2', "12/2___", 4},
                       {'0', "12/20__", 5},
                       {'1', "12/201_", 6}};
    for (const Pas& p : pas) {
        // The user types over the character at the caret.
        const int c = boite->cursorPosition();
        QString t = boite->text();
        t[c] = p.touche;
        // Setting the text sends the caret to the end, so the position checked below is one that
        // SaisieDate worked out itself. That is also why c is read first.
        boite->setText(t);
        SaisieDate(boite, 1);
        EXPECT_EQ(boite->text(), p.texte);
        EXPECT_EQ(boite->cursorPosition(), p.caret) << p.texte;
    }
    // With no "_" left the date is complete: the text stays and the focus moves to the next box.
    boite->setText("12/2014");
    SaisieDate(boite, 1);
    EXPECT_EQ(boite->text(), "12/2014");
    EXPECT_EQ(fenetre.focusWidget(), suivante);

    struct Cas {
        // Kind 1 is a month and year in seven characters, kind 2 a day, month and year in ten.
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

// Keys as the keyboard gives them to a date box whose changes go through
// the typing aid: typed as the hint shows, with its separators; erased with
// Backspace and typed again, every digit staying in its box.
TEST(SaisieDate, SeparatorsTypedAndBackspaceKeepEachBoxsDigits)
{
    QWidget fenetre;
    auto* boite = new QLineEdit(&fenetre);
    auto* suivante = new QLineEdit(&fenetre);
    auto* l = new QVBoxLayout(&fenetre);
    l->addWidget(boite);
    l->addWidget(suivante);
    fenetre.show();
    int16_t genre = 2;
    // SaisieDate may rewrite the box, which emits textChanged again; the flag stops the handler
    // from calling itself.
    bool garde = false;
    QObject::connect(boite, &QLineEdit::textChanged, boite, [&] {
        if (garde)
            return;
        garde = true;
        SaisieDate(boite, genre);
        garde = false;
    });
    // Each key is sent straight to the given widget, wherever the focus is, and is fully handled,
    // textChanged included, before the next one goes out.
    auto tape = [](QWidget* w, const QString& touches) {
        for (QChar c : touches) {
            const int cle = c == u'\b' ? int(Qt::Key_Backspace) : c.unicode();
            // Backspace is known by its key code and carries no text; the other keys carry the
            // character to insert.
            QKeyEvent appui(QEvent::KeyPress, cle, Qt::NoModifier, c == u'\b' ? QString() : QString(c));
            QApplication::sendEvent(w, &appui);
        }
    };
    struct Cas {
        int genre;
        const char* avant;
        const char* touches;  // "\b" is Backspace
        const char* apres;
        const char* suite;    // what the next box received
    };
    // Backspace steps over the slash at no cost: from "01/2026" five of them erase 6, 2, 0, 2 and
    // 1, leaving "0_/____". In the row with seven, six empty the mask and the last finds nothing
    // to erase. A "/" typed after a single digit leaves that digit in its box.
    const Cas cas[] = {
        {2, "", "29/02/2024", "29/02/2024", ""},
        {2, "__/__/____", "29/02/2024", "29/02/2024", ""},
        {2, "01/01/2020", "29/02/2024", "29/02/2024", ""},
        {2, "__/__/____", "2/", "2_/__/____", ""},
        {1, "01/2026", "\b\b\b\b\b\b\b012027", "01/2027", ""},
        {1, "01/2026", "\b\b\b\b\b", "0_/____", ""},
        {1, "__/____", "12/2014", "12/2014", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.avant) + " + " + c.touches);
        genre = int16_t(c.genre);
        // The flag is raised here so that the starting text goes in as written, without passing
        // through the typing aid.
        garde = true;
        boite->setText(QString::fromUtf8(c.avant));
        garde = false;
        suivante->clear();
        boite->setFocus();
        // With everything selected, the first key typed replaces the old date, as in the row
        // starting from "01/01/2020".
        boite->selectAll();
        // A Backspace on the selection would erase the whole date at once, so these rows drop it
        // and start with the caret at the end.
        if (QByteArray(c.touches).startsWith('\b'))
            boite->end(false);
        tape(boite, QString::fromUtf8(c.touches));
        EXPECT_EQ(boite->text().toStdString(), c.apres);
        EXPECT_EQ(suivante->text().toStdString(), c.suite);
    }
}

TEST(Conversions, MonthsCommasAndCurrencies)
{
    // Six characters are needed, year then month, with the month from 01 to 12. A blank may stand
    // for the month's leading zero, as in "2014 1", but "20141" is too short.
    const std::pair<const char*, bool> mois[] = {{"201412", true}, {"201400", false}, {"201413", false},
                                                 {"2014 1", true}, {"20141", false},  {"2014011", false}};
    for (auto [t, v] : mois)
        EXPECT_EQ(MoisValide(t), v) << t;

    // The first comma alone becomes a point; a second one stays.
    EXPECT_EQ(VirguleEnPoint("1,234,5"), "1.234,5");
    EXPECT_EQ(VirguleEnPoint(" 12 "), " 12 ");

    // The conversion has to give the same kind of result when the decimal mark is a comma: 12.50 /
    // 1.3 = 9.6153..., rounded to 9.62.
    vb::setSeparators(',', ' ');
    Mvt m{12.50, 0, {}};
    ConvDevise(m, Dev{"CHF", 1.3});
    EXPECT_DOUBLE_EQ(m.PrixUE, 9.62);
    EXPECT_EQ(m.DevOri, "CHF");
    vb::setSeparators('.', ',');
    // A rate of 1 still rounds to two decimals, the half going up: 10.005 gives 10.01.
    Mvt un{10.005, 0, {}};
    ConvDevise(un, Dev{"EUR", 1});
    EXPECT_DOUBLE_EQ(un.PrixUE, 10.01);
    // A zero rate raises an error instead of storing an infinite price.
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
    // In French the word "bouteille" takes the "s" wherever it stands in the label, but not in
    // capitals, and "Magnum" stays as it is. In the Dutch rows a single word ending in "s" gains
    // "sen", while a label of two words gets an "s" on its first word.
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
        // Pluriel takes no language argument; it follows gLangue, so this must come before the
        // call.
        gLangue = c.langue;
        EXPECT_EQ(Pluriel(c.libelle), c.pluriel) << c.langue << " " << c.libelle;
    }
}

TEST(Capitalise, NamesInCapitals)
{
    // A text with any small letter is left alone, as "Chateau MARGAUX" shows. A new word starts
    // after a blank but not after a hyphen, hence "Saint-emilion", and outer blanks are dropped.
    const std::pair<const char*, const char*> cas[] = {{"CHATEAU MARGAUX", "Chateau Margaux"},
                                                       {"SAINT-EMILION", "Saint-emilion"},
                                                       {"Chateau MARGAUX", "Chateau MARGAUX"},
                                                       {"  ", ""},
                                                       {" ÉCHÉZEAUX ", "Échézeaux"},
                                                       // An abbreviation keeps its capitals.
                                                       {"USA", "USA"},
                                                       {"DOCG", "DOCG"},
                                                       {"NEW ZEALAND", "New Zealand"}};
    for (auto [avant, apres] : cas) {
        QString t = avant;
        Capitalise(t);
        EXPECT_EQ(t, apres) << avant;
    }
}

TEST(EnCapitales, LettersAllCapitalsAndAtLeastOne)
{
    // Digits, blanks and apostrophes count neither way, so "1990" fails for want of a letter. One
    // small letter is enough to fail, "ß" included.
    const std::pair<const char*, bool> cas[] = {{"CHATEAU MARGAUX 1990", true}, {"Chateau", false}, {"A", true},
                                                {"a", false}, {"1990", false}, {"", false}, {"D'YQUEM", true},
                                                {"ÉCHÉZEAUX", true}, {"Échézeaux", false}, {"IŞIK", true},
                                                {"STRAßE", false}, {"ÉCHÉZEAUx", false}};
    for (auto [texte, capitales] : cas)
        EXPECT_EQ(EnCapitales(QString::fromUtf8(texte)), capitales) << texte;
}

// An ASCII name's key is the one its text gets beside any other letter.
TEST(CleDeRecherche, AsciiNamesAsEveryName)
{
    // Letters become small, a backquote becomes an apostrophe and trailing white space goes, while
    // leading blanks are kept.
    const std::pair<const char*, const char*> cas[] = {
        {"CHATEAU Margaux", "chateau margaux"}, {"D`Yquem \t\r\n", "d'yquem"}, {"  l'Ile 12", "  l'ile 12"},
        {"", ""}, {" ", ""}, {"[Z@a]~", "[z@a]~"}};
    for (auto [nom, cle] : cas) {
        EXPECT_EQ(CleDeRecherche(QString::fromLatin1(nom), false), QString::fromLatin1(cle)) << nom;
        // A leading É takes the text out of ASCII; the rest of the key must come out the same,
        // after a small é.
        EXPECT_EQ(CleDeRecherche(QChar(0xC9) + QString::fromLatin1(nom), false), QChar(0xE9) + QString::fromLatin1(cle))
            << nom;
    }
}

// One wine is written one way wherever it shows: lists, windows, the report
// (no-break blanks) and printouts (a capital first).
TEST(NomCompletVin, TitleArticleAndName)
{
    // A title or article that is empty, blank or "." is left out. An article ending in an
    // apostrophe joins the name without a blank, and one that opens the whole name gets a capital:
    // "la" and "Tâche" give "La Tâche".
    struct Cas {
        const char *titre, *article, *nom, *complet, *imprime;
    } cas[] = {
        {".", "", "Latour", "Latour", "Latour"},
        {"Château", "", "Latour", "Château Latour", "Château Latour"},
        {".", "la", "Romanée", "La Romanée", "La Romanée"},
        {"Domaine", "les", "Pallières", "Domaine les Pallières", "Domaine les Pallières"},
        {"Château", "l'", "Évangile-Neuf", "Château l'Évangile-Neuf", "Château l'Évangile-Neuf"},
        {"Château", " l' ", "évangile-Neuf", "Château l'évangile-Neuf", "Château l'évangile-Neuf"},
        {".", "l'", "ermitage", "L'ermitage", "L'ermitage"},
        {".", "", "ermitage", "ermitage", "Ermitage"},
        {"", "", "Orphelin", "Orphelin", "Orphelin"},
        {"", "la", "Tâche", "La Tâche", "La Tâche"},
        {"  Clos  ", "  ", " Vougeot ", "Clos Vougeot", "Clos Vougeot"},
        {"Domaine", ".", "Aube", "Domaine Aube", "Domaine Aube"},
    };
    for (const Cas& c : cas) {
        const QString titre = QString::fromUtf8(c.titre), article = QString::fromUtf8(c.article),
                      nom = QString::fromUtf8(c.nom);
        EXPECT_EQ(NomCompletVin(titre, article, nom), QString::fromUtf8(c.complet)) << c.complet;
        // The last argument replaces the blanks placed between the parts, so the expected text is
        // the same name with each blank swapped.
        EXPECT_EQ(NomCompletVin(titre, article, nom, QChar(0xA0)),
                  QString::fromUtf8(c.complet).replace(u' ', QChar(0xA0)))
            << c.complet;
        // The printed form differs where the name itself opens with a small letter: "ermitage"
        // becomes "Ermitage".
        EXPECT_EQ(NomVinImprime(titre, article, nom), QString::fromUtf8(c.imprime)) << c.imprime;
    }
}

}  // namespace
