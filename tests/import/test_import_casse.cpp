// Lists coming back otherwise, tried as a newcomer and as a household
// upgrading from 8.6.3 would: other pairs or columns moved, saved again by a
// spreadsheet, month after month with corrections, a stop edited then
// resumed, a second computer, the Far East's pages beside Western.
#include <QtCore/QStringEncoder>

#include "Casse.h"

using namespace importtest;

namespace {

// The same list again, as a newcomer brings it back: other pairs, its
// columns moved (and paired to follow them), sorted, saved again by a
// spreadsheet (commas, quotes, 12.5 for 12,50, trailing blanks, CRLF,
// Windows-1252). Asked about on this computer and on another one; the
// answer that stores nothing leaves every wine at its 6 bottles.
TEST_F(ImpExpCasse, TheSameListBroughtBackOtherwiseIsAskedAbout)
{
    QString premiere = kTitres;
    for (int i = 1; i <= 6; ++i)
        premiere += Vin(i, 6, "Côte Rôtie", "Rhône");
    // Columns moved: the wine first, the quantities before the country.
    const int ordre[] = {4, 12, 11, 10, 0, 1, 2, 3, 5, 6, 7, 8, 9};
    const auto deplace = [&ordre](const QString& texte) {
        QString t;
        for (const QString& l : texte.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList c = l.split(u';');
            QStringList d;
            for (int i : ordre)
                d << c[i];
            t += d.join(u';') + u'\n';
        }
        return t;
    };
    const auto tableur = [](const QString& texte) {
        QString t;
        for (const QString& l : texte.split(u'\n', Qt::SkipEmptyParts)) {
            QStringList c = l.split(u';');
            for (QString& v : c)
                v = v == QLatin1String("12,50") ? QStringLiteral("12.5")
                    : v.front().isDigit()       ? v
                                                : u'"' + v + QStringLiteral("  \"");
            t += c.join(u',') + QStringLiteral("\r\n");
        }
        return t;
    };
    QStringList lignes = premiere.split(u'\n', Qt::SkipEmptyParts);
    const QString titres = lignes.takeFirst();
    const QString triee = titres + u'\n' + QStringList(lignes.rbegin(), lignes.rend()).join(u'\n') + u'\n';
    const struct Cas {
        const char* nom;
        QByteArray octets;
        std::function<void(ImpExp&)> paires;
        bool meme;  // the same lines in the same order
    } cas[] = {
        {"one pair fewer", premiere.toUtf8(), [](ImpExp& f) { f.appariement.colonne[15] = -1; }, true},
        {"one pair more", premiere.toUtf8(), [](ImpExp& f) { f.appariement.colonne[12] = 9; }, true},
        {"columns moved, paired where they went", deplace(premiere).toUtf8(),
         [&ordre](ImpExp& f) {
             for (int i = 0; i < 13; ++i)
                 f.appariement.colonne[kChamps[ordre[i]]] = i;
         },
         true},
        {"sorted backwards", triee.toUtf8(), {}, false},
        {"a spreadsheet's: commas, quotes, 12.5, trailing blanks, CRLF", tableur(premiere).toUtf8(), {}, true},
        {"the same in Windows-1252", EncodePage(PageDeCode::Occidentale, tableur(premiere)), {}, true},
    };
    for (const Cas& c : cas) {
        for (const bool autre : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.nom << (autre ? ", on another computer" : ""));
            Passe(Csv(premiere), {}, 0, true);
            ASSERT_EQ(Stock(), QStringLiteral("6 36 6 6"));
            if (autre)
                SansNotes();
            const QString csv = CsvOctets(c.octets);
            if (c.meme && !autre)
                Passe(csv, Deja(), ui::vbNo, false, c.paires);
            else
                Passe(csv, Question(6, 0, 0), ui::vbYes, true, c.paires,
                      [](const QString& t) {
                    EXPECT_TRUE(t.contains(N("Import2500mes", 6))) << t.toStdString();
                });
            EXPECT_EQ(Stock(), QStringLiteral("6 36 6 6"));
            EXPECT_EQ(Rangees("SELECT DISTINCT trim(AppLib) FROM App"), QStringLiteral("Côte Rôtie"));
            Efface();
        }
    }
}

// Month after month: month 2 is month 1 with wine 1 corrected (6 to 4) and
// two wines added; month 3 brings wine 1 back to 6, corrects wine 2 (6 to 5)
// and adds a wine. Month 2 answered Yes or Cancel, month 3 Yes: the corrected
// wines keep their first 6 bottles, every new wine comes in once.
// The same month-2 list with one pair fewer is the same list.
TEST_F(ImpExpCasse, MonthAfterMonthTheCorrectionsAreNeverAddedAsNewLines)
{
    const struct Cas {
        const char* nom;
        int reponse2;  // to month 2's question
        std::function<void(ImpExp&)> paires;
        int connues3, nouvelles3;  // at month 3
        const char* stock2;        // after month 2: stock lines, bottles, entries, wines
        const char* stock3;
    } cas[] = {
        {"month 2 Yes", ui::vbYes, {}, 11, 1, "12 72 12 12", "13 78 13 13"},
        {"month 2 Yes, paired without Quantity in", ui::vbYes, [](ImpExp& f) { f.appariement.colonne[15] = -1; },
         11, 1, "12 72 10 12", "13 78 11 13"},
        {"month 2 Cancel", ui::vbCancel, {}, 9, 3, "10 60 10 10", "13 78 13 13"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Passe(Csv(Mois(10)), {}, 0, true);
        Passe(Csv(Mois(12, {{1, 4}})), Question(9, 1, 2), c.reponse2, c.reponse2 == ui::vbYes, c.paires);
        EXPECT_EQ(Stock(), QLatin1String(c.stock2));
        Passe(Csv(Mois(13, {{2, 5}})), Question(c.connues3, 1, c.nouvelles3), ui::vbYes, true);
        EXPECT_EQ(Stock(), QLatin1String(c.stock3));
        EXPECT_EQ(Rangees("SELECT DISTINCT QtéCnt FROM Solde"), QStringLiteral("6"));
        Efface();
    }
}

// The same wine twice in a list (two purchases), one of the two corrected
// in the next one: one line known, one corrected, none new. Yes adds
// nothing; No adds the known line's bottles and the corrected one's.
TEST_F(ImpExpCasse, OneOfTwoLinesAlikeCorrectedIsTheOnlyCorrection)
{
    for (const bool corrigeeDAbord : {false, true}) {
        for (const int reponse : {ui::vbYes, ui::vbNo}) {
            SCOPED_TRACE(testing::Message() << (corrigeeDAbord ? "corrected line first" : "corrected line second")
                                            << ", answer " << reponse);
            Passe(Csv(kTitres + Vin(1) + Vin(1) + Vin(2)), {}, 0, true);
            ASSERT_EQ(Bouteilles(), QStringLiteral("Vin 01:12,Vin 02:6"));
            Passe(Csv(kTitres + (corrigeeDAbord ? Vin(1, 4) + Vin(1) : Vin(1) + Vin(1, 4)) + Vin(2)),
                  Question(2, 1, 0), reponse, true);
            EXPECT_EQ(Bouteilles(), reponse == ui::vbYes ? QStringLiteral("Vin 01:12,Vin 02:6")
                                                          : QStringLiteral("Vin 01:22,Vin 02:12"));
            Efface();
        }
    }
}

// The same file again with every quantity corrected (6 to 4): no line of it
// is stored as written, but each names a wine, container and vintage it
// stored. Asked about as corrections; Yes leaves the stock as it was. A list
// of one line is one purchase more of its wine, as buying it again would be.
TEST_F(ImpExpCasse, AListWhoseEveryLineIsCorrectedIsAskedAbout)
{
    for (const int n : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "wines: " << n);
        const QString csv = Csv(Mois(n));
        Passe(csv, {}, 0, true);
        std::map<int, int> corriges;
        for (int i = 1; i <= n; ++i)
            corriges[i] = 4;
        Csv(Mois(n, corriges));
        Passe(csv, n > 1 ? N("Import2702mes", n) : QString(), ui::vbYes);
        EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), n > 1 ? 6 * n : 10);
        Efface();
    }
}

// A run stopped at line 8 (lines 2 to 7 stored), the list edited, OK again:
// a quantity corrected above the stop is told as a correction and left as
// stored; one corrected after the stop resumes there; a line copied above
// the stop is one purchase more. Every line once, the rest once.
TEST_F(ImpExpCasse, AStopThenAnEditThenOkStoresEveryLineOnce)
{
    const struct Cas {
        const char* nom;
        std::map<int, int> quantites;  // wine and its bottles in the edited list
        bool copie;                    // wine 3 written twice
        int connues, corrigees, nouvelles;
        const char* bouteilles;  // wines 1 to 4, 10 and 12
        int total;
    } cas[] = {
        {"wine 3 corrected above the stop", {{3, 4}}, false, 5, 1, 6, "6,6,6,6,6,6", 72},
        {"wine 10 corrected after the stop", {{10, 4}}, false, 0, 0, 0, "6,6,6,6,4,6", 70},
        {"wine 3 bought twice", {}, true, 6, 0, 7, "6,6,12,6,6,6", 78},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = Csv(Mois(12));
        ASSERT_NO_FATAL_FAILURE(ArreteA(csv, 8));
        QString editee = Mois(12, c.quantites);
        if (c.copie)
            editee.insert(editee.indexOf(Vin(3)), Vin(3));
        Csv(editee);
        if (c.connues == 0) {
            Passe(csv, N("Import2320mes", 8, 6), ui::vbYes, true);
        } else {
            const QString question = N("Import2502mes", 8, 6) + u'\n' +
                                     Question(c.connues, c.corrigees, c.nouvelles).section(u'\n', 0, 0);
            // The corrected line skipped apart from the known ones.
            Passe(csv, question, ui::vbOK, true, {}, [&c](const QString& t) {
                EXPECT_TRUE(t.contains(N("Import2500mes", c.connues))) << t.toStdString();
                EXPECT_EQ(t.contains(N("Import2778mes", c.corrigees)), c.corrigees > 0) << t.toStdString();
            });
        }
        EXPECT_EQ(Rangees("SELECT sum(S.QtéCnt) FROM Solde S JOIN Cru C ON C.Cru_Id = S.Cru_Id WHERE trim(C.CruLib) "
                          "IN ('Vin 01', 'Vin 02', 'Vin 03', 'Vin 04', 'Vin 10', 'Vin 12') GROUP BY C.CruLib ORDER BY C.CruLib"),
                  QLatin1String(c.bouteilles));
        EXPECT_EQ(SqlValeur("SELECT count(DISTINCT Cru_Id) FROM Solde").toInt(), 12);
        EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), c.total);
        EXPECT_EQ(RepriseImport(csv), 0);
        Efface();
    }
}

// After the upgrade: a list 8.6.3 stopped, resumed with one pair fewer or
// more: the stop resumed there, every line once.
TEST_F(ImpExpCasse, AListAnEarlierReleaseStoppedResumesWithOtherPairs)
{
    const struct {
        const char* nom;
        std::function<void(ImpExp&)> paires;
    } paires[] = {
        {"Quantity in left out", [](ImpExp& f) { f.appariement.colonne[15] = -1; }},
        {"Stock price added", [](ImpExp& f) { f.appariement.colonne[12] = 9; }},
    };
    for (const auto& p : paires) {
        SCOPED_TRACE(p.nom);
        {
            SCOPED_TRACE("stopped, then resumed");
            const QString csv = Csv(Liste(14));
            ASSERT_NO_FATAL_FAILURE(ArreteParLe863(csv));
            Passe(csv, N("Import2320mes", 6, 4), ui::vbYes, true, p.paires);
            EXPECT_EQ(Stock().section(u' ', 0, 0) + u' ' + Stock().section(u' ', 3, 3), QStringLiteral("13 13"));
            EXPECT_EQ(RepriseImport(csv), 0);
            Efface();
        }
    }
}

// Two computers, one cellar. The first stops a list at line 8; the second
// imports it: asked about the 6 lines stored, Yes stores the rest. The first
// then opens the list where it stopped: nothing is stored twice.
TEST_F(ImpExpCasse, ASecondComputerFinishesAListTheFirstStopped)
{
    const QString csv = Csv(Mois(12));
    ASSERT_NO_FATAL_FAILURE(ArreteA(csv, 8));
    const QStringList cles = {"ImportsFaits", "ImportReprise", "ImportRepriseLignes", "ImportRepriseJeton"};
    QStringList premier;
    for (const QString& cle : cles)
        premier << settings::Get(cle);
    SansNotes();
    Passe(csv, Question(6, 0, 6), ui::vbYes, true);
    EXPECT_EQ(Stock(), QStringLiteral("12 72 12 12"));
    // The first computer again, its notes as it left them.
    for (int i = 0; i < cles.size(); ++i)
        settings::Save(cles[i], premier[i]);
    // Resuming there would store lines 8 to 13 again: the question must say none is new.
    RienDeNouveau(csv);
}

// A list stopped, then changed: the question says its counts as a person
// would at none, one and many, in each language.
TEST_F(ImpExpCasse, TheQuestionAfterAChangedStopSaysItsCountsAsAPersonWould)
{
    const struct {
        const char* nom;
        QString editee;  // the list stopped at line 4 (wines 1 and 2 stored), then edited
        const char* textes[3];
    } cas[] = {
        {"another list, two new", kTitres + Vin(7) + Vin(8),
         {"No line of this list is stored in this cellar yet. 2 lines are new.\n"
          "OK: import only the 2 new lines (none twice).",
          "Aucune ligne de cette liste n'est encore enregistrée dans cette cave. 2 lignes sont nouvelles.\n"
          "OK : importer seulement les 2 lignes nouvelles (aucune deux fois).",
          "Ninguna línea de esta lista está guardada aún en esta bodega. 2 líneas son nuevas.\n"
          "Aceptar: importar solo las 2 líneas nuevas (ninguna dos veces)."}},
        {"the first line deleted, one new", kTitres + Vin(2) + Vin(7),
         {"1 line of this list was stored in this cellar by an earlier import (of this list or another). "
          "1 line is new.\n"
          "OK: import only the new line (none twice).",
          "1 ligne de cette liste a été enregistrée dans cette cave par un import précédent (de cette liste ou "
          "d'une autre). 1 ligne est nouvelle.\n"
          "OK : importer seulement la ligne nouvelle (aucune deux fois).",
          "1 línea de esta lista se guardó en esta bodega en una importación anterior (de esta lista o de otra). "
          "1 línea es nueva.\n"
          "Aceptar: importar solo la línea nueva (ninguna dos veces)."}},
        {"the first line deleted, none new", kTitres + Vin(2),
         {"1 line of this list was stored in this cellar by an earlier import (of this list or another). "
          "No line is new.\n"
          "OK: import no line, none being new.",
          "1 ligne de cette liste a été enregistrée dans cette cave par un import précédent (de cette liste ou "
          "d'une autre). Aucune ligne n'est nouvelle.\n"
          "OK : n'importer aucune ligne, aucune n'étant nouvelle.",
          "1 línea de esta lista se guardó en esta bodega en una importación anterior (de esta lista o de otra). "
          "Ninguna línea es nueva.\n"
          "Aceptar: no importar ninguna línea, al no ser nueva ninguna."}},
    };
    for (const auto& x : cas) {
        SCOPED_TRACE(x.nom);
        const QString csv = Csv(kTitres + Vin(1) + Vin(2) + Vin(3) + Vin(4));
        ASSERT_NO_FATAL_FAILURE(ArreteA(csv, 4));
        Csv(x.editee);
        QuestionEnLangues(csv, x.nom, [&x](int l, const QString& t) {
            EXPECT_TRUE(t.contains(QString::fromUtf8(x.textes[l]))) << t.toStdString();
        });
        Efface();
    }
}

// A Western list written in capitals (Windows-1252) is never taken for the
// Far East's, whose names may now mix Latin letters with their own; a
// Japanese list imported in Shift-JIS and saved again in UTF-8 is the same.
TEST_F(ImpExpCasse, AWesternListInCapitalsIsNotReadAsTheFarEast)
{
    const char* noms[] = {"CHÂTEAU LA TOUR BLANCHE", "CÔTE RÔTIE", "MÂCON-VILLAGES", "CRÉMANT D'ALSACE",
                          "GEWÜRZTRAMINER SÉLECTION", "CHÂTEAUNEUF-DU-PAPE", "PESSAC-LÉOGNAN", "BEAUJOLAIS NOUVEAU"};
    QString t = kTitres;
    for (const char* n : noms)
        t += Ligne(n, n, "FRANCE SUD");
    ImpExp f;
    {
        ui::ModalScript aucun;
        Ouvre(f, CsvOctets(EncodePage(PageDeCode::Occidentale, t)));
    }
    ASSERT_TRUE(f.Page.has_value()) << "no page chosen";
    EXPECT_STREQ(ClePage(*f.Page), ClePage(PageDeCode::Occidentale));
    f.Unload();

    const QString japon = QString(kTitres) +
                          QStringLiteral("日本;山梨;勝沼;Cave;マスカット・ベーリーA;Rouge;Bouteille;2018;Cru;12,50;0;6;6\n"
                                         "日本;山梨;勝沼;Cave;甲州ワイン;Blanc;Bouteille;2019;Cru;9,00;0;6;6\n");
    ImpExp g;
    {
        ui::ModalScript aucun;
        Ouvre(g, CsvOctets(EncodePage(PageDeCode::Japonais, japon)));
    }
    if (!g.Page)
        g.cbbCodage->setCurrentIndex(int(PageDeCode::Japonais));
    ASSERT_EQ(g.Page, PageDeCode::Japonais);
    ValideFenetre(g);
    g.Unload();
    EXPECT_EQ(Rangees("SELECT trim(CruLib) FROM Cru ORDER BY Cru_Id", QStringLiteral("|")),
              QStringLiteral("マスカット・ベーリーA,甲州ワイン"));
    // Saved again in UTF-8 with a byte-order mark and CRLF: the same list.
    CsvOctets(QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::WriteBom)
                  .encode(QString(japon).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
    Passe(folder->file(QStringLiteral("vins.csv")), Deja(), ui::vbNo, false);
    EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 12);
}

}  // namespace
