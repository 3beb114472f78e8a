// The lines of a list known by the values they hold: a stopped run resumed on
// a list edited since, a list imported again with lines added, changed or
// sorted, and the resume offered at once after a stop, its pairings kept.
#include "ImportBase.h"
#include "import/LecteurCsv.h"
#include "import/LignesConnues.h"
#include "platform/settings/Settings.h"

using namespace importtest;

namespace {

class ImpExpTestLignes : public ImportBaseTest {
protected:
    // "Vin 2" to "Vin n": line i of the list holds "Vin i".
    static QStringList Vins(int n, const char* nom = "Vin")
    {
        QStringList l;
        for (int i = 2; i <= n; ++i)
            l << Ligne(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(nom)).arg(i)));
        return l;
    }
    // Each wine's stock and entries, by name.
    QString Stock()
    {
        return Rangees("SELECT trim(C.CruLib), (SELECT sum(QtéCnt) FROM Solde S WHERE S.Cru_Id = C.Cru_Id), "
                       "(SELECT count(*) FROM Entree E WHERE E.Cru_Id = C.Cru_Id) FROM Cru C ORDER BY C.CruLib");
    }
    // Wines, their stock lines and entries, and the bottles in stock.
    QString Totaux()
    {
        return SqlValeur("SELECT (SELECT count(*) FROM Cru) || ' ' || (SELECT count(*) FROM Solde) || ' ' || "
                         "(SELECT count(*) FROM Entree) || ' ' || (SELECT sum(QtéCnt) FROM Solde)")
            .toString();
    }
    // OK in the window: its question answered (none when empty), then,
    // unless Cancel, the owner and currency and the closing message, checked
    // by fin.
    static void Valide(ImpExp& f, const QString& question, int reponse, const std::function<void(const QString&)>& fin)
    {
        ValideFenetre(f, question, reponse, reponse != ui::vbCancel, fin);
    }
    static QString Texte(const char* cle, int a, int b = 0, int c = 0)
    {
        return Lire_Lang(QString::fromLatin1(cle), {{"|1", QString::number(a)},
                                                    {"|2", QString::number(b)},
                                                    {"|3", QString::number(c)}});
    }
    // What the closing message of a run to its end says it stored, skipped
    // as stored and skipped as corrections.
    static void Compte(const QString& texte, int stockees, int passees, int gardees = 0)
    {
        EXPECT_TRUE(texte.startsWith(Lire_Lang(QStringLiteral("Import2030mes")))) << texte.toStdString();
        // Lines merged with a stock line aside.
        EXPECT_TRUE(texte.contains(Texte("Import2386mes", stockees).section(u',', 0, 0) + u',')) << texte.toStdString();
        EXPECT_EQ(texte.contains(Texte("Import2500mes", passees)), passees > 0) << texte.toStdString();
        EXPECT_EQ(texte.contains(Texte("Import2778mes", gardees)), gardees > 0) << texte.toStdString();
        EXPECT_TRUE(texte.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 0")));
    }
};

// The keys of a list's lines, three columns (name, price, quantity; the
// first line's as titles or not), read as the run reads them.
std::vector<CleLigne> ClesDesLignes(const QByteArray& csv, bool titres = false)
{
    ParametresImport p;
    p.titres = titres;
    p.nbColonnes = 3;
    p.appariement.colonne[5] = 0;
    p.appariement.colonne[11] = 1;
    p.appariement.colonne[13] = 2;
    LecteurCsv lecteur(csv, ';');
    lecteur.colonnes(p.nbColonnes);
    import_run::EmpreinteValeurs empreinte(p);
    std::vector<CleLigne> cles;
    EnregistrementCsv e;
    while (lecteur.suivant(e))
        cles.push_back(empreinte.ajoute(e, lecteur).ligne);
    return cles;
}

// A line is known by what its fields hold, however written: case, trailing
// blanks, a number's zeros, marks or currency; one holding other values is
// another line. Each pair read in one list, then in two.
TEST(ClesDesLignes, AFieldWrittenOtherwiseKeepsItsLinesKey)
{
    const struct {
        const char *a, *b;
        bool meme;
    } cas[] = {
        {"Vin;12,50;6", "VIN ;12.5;006", true},
        {"Chateau D`Yquem 2;1 234;0", "chateau d'yquem 2\t;1234;000000000000000", true},
        {"Fournisseur 3;EUR 12;6", "FOURNISSEUR\t3;12 EUR;6.0", true},
        {"Côte Rôtie;12;6", "CÔTE RÔTIE ;12,00;6", true},
        {"Nouveau vin 7;12;6", "Nouveau vin 7;12;6 ", true},
        {"Vin;12;6", "Vin;12;60", false},
        {"Vin;6;12", "Vin;12;6", false},
        {"Vin 7;12;6", "Vin 71;12;6", false},
        {"Abc 12;1;1", "ABC 12;1;1", false},  // ABC: a currency code
    };
    for (const auto& c : cas) {
        const QByteArray a(c.a), b(c.b);
        const std::vector<CleLigne> ensemble = ClesDesLignes(a + '\n' + b + '\n');
        ASSERT_EQ(ensemble.size(), 2u) << c.a;
        EXPECT_EQ(ensemble[0] == ensemble[1], c.meme) << c.a << " | " << c.b;
        EXPECT_EQ(ClesDesLignes(b), std::vector<CleLigne>{ensemble[1]}) << c.b;
    }
}

// A list whose titles name its columns, none alike nor a number, has the same
// lines whatever the order of its columns; two values moved under each
// other's titles make another line. Titles alike, or a first line taken as
// titles that holds numbers, leave the fields in the file's order.
TEST(ClesDesLignes, ColumnsMovedUnderTheirTitlesKeepTheLinesKeys)
{
    const struct {
        const char *a, *b;
        bool titresB;  // b's first line taken as titles (a's always)
        bool meme;     // b's last line has a's last line's key
    } cas[] = {
        {"nom;prix;qte\nVin;12;6", "QTE;Nom;prix \n6;Vin;12,00", true, true},
        {"nom;entree;sortie\nVin;6;0", "nom;sortie;entree\nVin;6;0", true, false},
        {"nom;entree;sortie\nVin;6;0", "nom;sortie;entree\nVin;0;6", true, true},
        {"nom;x;x\nVin;12;6", "x;nom;x\n12;Vin;6", true, false},
        {"Vin 1;12;6\nVin 2;12;6", "Vin 2;12;6", false, true},
    };
    for (const auto& c : cas) {
        const std::vector<CleLigne> a = ClesDesLignes(c.a, true), b = ClesDesLignes(c.b, c.titresB);
        ASSERT_EQ(a.size(), 2u) << c.a;
        EXPECT_EQ(a.back() == b.back(), c.meme) << c.a << " | " << c.b;
    }
}

// A run stopped at line 8 (lines 2 to 7 stored), then the list edited and
// imported again: unchanged before the stop, it resumes there; a line deleted
// or inserted above the stop, or another list under the same name, is told
// with its counts and its lines not stored yet are imported: every wine once,
// the closing counts true.
TEST_F(ImpExpTestLignes, AStoppedListEditedSinceImportsEachLineOnce)
{
    const QStringList base = Vins(13);
    struct Cas {
        const char* nom;
        QStringList lignes;
        int connues, stockees;  // lines known at the second run, stored by it (with the resumed one's)
        int reponse;
        const char* totaux;  // wines, stock lines, entries, bottles afterwards
    } cas[] = {
        {"unchanged", base, 0, 12, ui::vbYes, "12 12 12 48"},
        {"a line deleted above the stop", QStringList(base).mid(0, 1) + base.mid(2), 5, 6, ui::vbOK, "12 12 12 48"},
        {"a line inserted above the stop", base.mid(0, 1) + QStringList{Ligne("Ajout")} + base.mid(1), 6, 7,
         ui::vbOK, "13 13 13 52"},
        {"another list under the same name", Vins(13, "Neuf"), 0, 12, ui::vbOK, "18 18 18 72"},
        {"changed, nothing imported", Vins(13, "Neuf"), 0, 0, ui::vbCancel, "6 6 6 24"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = Csv(kTitres + base.join(QString()));
        ASSERT_NO_FATAL_FAILURE(ArreteA(csv, 8));

        Csv(kTitres + c.lignes.join(QString()));
        ImpExp f;
        Ouvre(f, csv);
        const int n = int(c.lignes.size());
        const QString question =
            c.reponse == ui::vbYes
                ? Texte("Import2320mes", 8, 6)
                : Texte("Import2502mes", 8, 6) + u'\n' + Texte(c.connues > 0 ? "Import2510mes" : "Import2730mes", c.connues) +
                      u' ' + Texte("Import2706mes", n - c.connues) + u'\n' + Texte("Import2506mes", n - c.connues);
        Valide(f, question, c.reponse, [&c](const QString& t) { Compte(t, c.stockees, c.connues); });
        f.Unload();
        EXPECT_EQ(Totaux(), QLatin1String(c.totaux));
        // No wine twice.
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM (SELECT CruLib FROM Cru GROUP BY CruLib HAVING count(*) > 1) AS d").toInt(), 0);
        EXPECT_EQ(RepriseImport(csv), c.reponse == ui::vbCancel ? 8 : 0);
        VideStock();
    }
}

// A list imported, then imported again with lines added, corrected, deleted
// or sorted: asked before anything is stored, with the counts of known,
// corrected and new lines; Yes stores the new lines only, No all of them,
// Cancel none.
// Two lines alike are two purchases: a list holding one of them once more
// has one new line.
TEST_F(ImpExpTestLignes, ALineStoredBeforeIsAskedAboutWithTheCounts)
{
    const QString a = Ligne("Alpha"), b = Ligne("Beta"), c = Ligne("Gamma"), d = Ligne("Delta");
    const QString aCorrige = Ligne("Alpha", "Pauillac", "Bordeaux", 6, 2, 4, "13,00");
    struct Cas {
        const char* nom;
        QString premiere, seconde;
        int n, connues, corrigees;
        const char* stock[3];  // after Yes, No, Cancel: each wine's bottles and entries
    } cas[] = {
        {"a line added", a + b + c, a + b + c + d, 4, 3, 0,
         {"Alpha|4|1,Beta|4|1,Delta|4|1,Gamma|4|1", "Alpha|8|2,Beta|8|2,Delta|4|1,Gamma|8|2",
          "Alpha|4|1,Beta|4|1,Gamma|4|1"}},
        {"sorted, one price corrected, one line deleted", a + b + c, c + aCorrige, 2, 1, 1,
         {"Alpha|4|1,Beta|4|1,Gamma|4|1", "Alpha|8|2,Beta|4|1,Gamma|8|2", "Alpha|4|1,Beta|4|1,Gamma|4|1"}},
        {"two lines alike, then three", a + a + b, a + b + a + a, 4, 3, 0,
         {"Alpha|12|3,Beta|4|1", "Alpha|20|5,Beta|8|2", "Alpha|8|2,Beta|4|1"}},
    };
    for (const Cas& x : cas) {
        for (const int reponse : {ui::vbYes, ui::vbNo, ui::vbCancel}) {
            SCOPED_TRACE(testing::Message() << x.nom << ", answer " << reponse);
            ASSERT_TRUE(ImporterFichier(Parametres(Csv(kTitres + x.premiere))).lance);
            const QString csv = Csv(kTitres + x.seconde);
            ImpExp f;
            Ouvre(f, csv);
            const int nouvelles = x.n - x.connues - x.corrigees;
            QString question = Texte(x.connues == 1 ? "Import2700mes" : "Import2510mes", x.connues) + u' ';
            if (x.corrigees > 0)
                question += Texte("Import2704mes", x.corrigees) + u' ';
            question += nouvelles == 0 ? Texte("Import2710mes", 0) : Texte("Import2708mes", nouvelles);
            Valide(f, question, reponse, [&](const QString& t) {
                Compte(t, reponse == ui::vbYes ? nouvelles : x.n, reponse == ui::vbYes ? x.connues : 0,
                       reponse == ui::vbYes ? x.corrigees : 0);
            });
            f.Unload();
            EXPECT_EQ(Stock(), QLatin1String(x.stock[reponse == ui::vbYes ? 0 : reponse == ui::vbNo ? 1 : 2]));
            VideStock();
        }
    }
}

// A list with no line stored before goes in without a question; the same
// list again after it is known line by line, even under another name.
TEST_F(ImpExpTestLignes, OnlyKnownLinesAreAskedAbout)
{
    ImpExp f;
    Ouvre(f, Csv(kTitres + Ligne("Alpha") + Ligne("Beta")));
    Valide(f, {}, ui::vbOK, [](const QString& t) { Compte(t, 2, 0); });
    f.Unload();
    // Another file, the same lines and one more, in another order.
    const QString autre = folder->file(QStringLiteral("autre.csv"));
    QFile liste(autre);
    ASSERT_TRUE(liste.open(QIODevice::WriteOnly));
    liste.write((kTitres + Ligne("Gamma") + Ligne("Beta") + Ligne("Alpha")).toUtf8());
    liste.close();
    ImpExp g;
    Ouvre(g, autre);
    Valide(g, Texte("Import2510mes", 2) + u' ' + Texte("Import2708mes", 1), ui::vbYes,
           [](const QString& t) { Compte(t, 1, 2); });
    g.Unload();
    EXPECT_EQ(Stock(), QStringLiteral("Alpha|4|1,Beta|4|1,Gamma|4|1"));
}

// The same list imported again with its columns paired otherwise ("Quantity
// in" left out, or "Stock price" paired besides): known by what its lines
// hold, it is asked about, whether this computer noted the list or another
// computer imports it, and nothing is stored twice.
TEST_F(ImpExpTestLignes, TheSameListPairedOtherwiseIsAskedAbout)
{
    const QString csv = Csv(kTitres + Vins(21).join(QString()));
    const struct {
        const char* nom;
        int champ, colonne;  // the pair changed: the field and its column (-1: none)
        bool notee;          // the list noted on this computer
    } cas[] = {
        {"Quantity in left out", 15, -1, true},
        {"Stock price added", 12, 9, true},
        {"Quantity in left out, on another computer", 15, -1, false},
        {"Stock price added, on another computer", 12, 9, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        {
            ImpExp f;
            Ouvre(f, csv);
            Valide(f, {}, ui::vbOK, [](const QString& t) { Compte(t, 20, 0); });
            f.Unload();
        }
        ASSERT_EQ(Totaux(), QStringLiteral("20 20 20 80"));
        if (!c.notee)
            settings::Save(QStringLiteral("ImportsFaits"), QString());
        ImpExp f;
        Ouvre(f, csv);
        f.appariement.colonne[c.champ] = c.colonne;
        if (c.notee) {
            // Asked whether to import it again: No stores nothing.
            ui::ModalScript script;
            script.message(ui::vbNo, Lire_Lang(QStringLiteral("Import2394mes"), {{"|1", "@"}, {"|2", "20"}})
                                         .section(u'@', 1));
            f.btnValider->click();
            EXPECT_TRUE(script.done());
        } else {
            // Every line known, none new: Yes stores nothing, skipping them.
            Valide(f, Texte("Import2510mes", 20) + u' ' + Texte("Import2710mes", 0), ui::vbYes,
                   [](const QString& t) { Compte(t, 0, 20); });
        }
        f.Unload();
        EXPECT_EQ(Totaux(), QStringLiteral("20 20 20 80"));
        EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Entree").toInt(), 120);
        VideStock();
    }
}

// Month 2 of a list exported each month: month 1 with three quantities
// corrected (6 to 4) and five wines added. The corrected lines are counted
// apart from the new ones: Yes stores the new ones only and leaves the
// corrected ones as stored; No stores every line, the corrected ones' bottles
// on top of the first ones, as the question says; Cancel stores none.
TEST_F(ImpExpTestLignes, ACorrectedLineIsCountedApartAndNotAddedUnderNewLinesOnly)
{
    // Wines 1 to n, 6 bottles bought and in stock each, 4 for the first `corrigees`.
    const auto mois = [](int n, int corrigees) {
        QString l = kTitres;
        for (int i = 1; i <= n; ++i) {
            const int q = i <= corrigees ? 4 : 6;
            l += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i, 2, 10, QChar(u'0'))), "Pauillac", "Bordeaux", q, 0, q);
        }
        return l;
    };
    const QString question = Texte("Import2510mes", 17) + u' ' + Texte("Import2702mes", 3) + u' ' +
                             Texte("Import2706mes", 5) + u'\n' + Texte("Import2512mes", 5) + u' ' +
                             Texte("Import2716mes", 3) + u'\n' + Texte("Import2514mes", 25) + u' ' +
                             Texte("Import2722mes", 17) + u' ' + Texte("Import2726mes", 3) + u'\n' +
                             Lire_Lang(QStringLiteral("Import2516mes"));
    const struct {
        int reponse;
        int stockees, passees, gardees;
        const char* totaux;    // wines, stock lines, entries, bottles
        const char* corriges;  // the stock of the three corrected wines
    } cas[] = {
        {ui::vbYes, 5, 17, 3, "25 25 25 150", "6,6,6"},
        {ui::vbNo, 25, 0, 0, "25 25 45 264", "10,10,10"},
        {ui::vbCancel, 0, 0, 0, "20 20 20 120", "6,6,6"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.reponse);
        ASSERT_TRUE(ImporterFichier(Parametres(Csv(mois(20, 0)))).lance);
        ImpExp f;
        Ouvre(f, Csv(mois(25, 3)));
        Valide(f, question, c.reponse,
               [&c](const QString& t) { Compte(t, c.stockees, c.passees, c.gardees); });
        f.Unload();
        EXPECT_EQ(Totaux(), QLatin1String(c.totaux));
        EXPECT_EQ(Rangees("SELECT sum(S.QtéCnt) FROM Solde S JOIN Cru C ON C.Cru_Id = S.Cru_Id "
                          "WHERE trim(C.CruLib) IN ('Vin 01', 'Vin 02', 'Vin 03') GROUP BY C.CruLib ORDER BY C.CruLib"),
                  QLatin1String(c.corriges));
        VideStock();
    }
}

// The question says its counts as a person would, at none, one and many, in
// each language: the lines stored already, the corrected ones, the new ones.
TEST_F(ImpExpTestLignes, TheQuestionSaysItsCountsAsAPersonWould)
{
    const QString a = Ligne("Alpha"), b = Ligne("Beta"), c = Ligne("Gamma"), d = Ligne("Delta");
    const QString bCorrige = Ligne("Beta", "Pauillac", "Bordeaux", 6, 2, 5);
    const struct {
        const char* nom;
        QString premiere, seconde;
        const char* textes[3];  // English, French, Spanish
    } cas[] = {
        {"none new", a + b, b + a,
         {"2 lines of this list were stored in this cellar by earlier imports (of this list or another). "
          "No line is new.\n"
          "Yes: import no line, none being new.\n"
          "No: import all 2 lines. The bottles of the 2 lines stored already would be added to the stock a "
          "second time.\n"
          "Cancel: import nothing.",
          "2 lignes de cette liste ont été enregistrées dans cette cave par des imports précédents (de cette liste "
          "ou d'une autre). Aucune ligne n'est nouvelle.\n"
          "Oui : n'importer aucune ligne, aucune n'étant nouvelle.\n"
          "Non : importer les 2 lignes. Les bouteilles des 2 lignes déjà enregistrées seraient ajoutées au stock "
          "une seconde fois.\n"
          "Annuler : ne rien importer.",
          "2 líneas de esta lista se guardaron en esta bodega en importaciones anteriores (de esta lista o de "
          "otra). Ninguna línea es nueva.\n"
          "Sí: no importar ninguna línea, al no ser nueva ninguna.\n"
          "No: importar las 2 líneas. Las botellas de las 2 líneas ya guardadas se añadirían a las existencias "
          "una segunda vez.\n"
          "Cancelar: no importar nada."}},
        {"one stored, one new", a, a + c,
         {"1 line of this list was stored in this cellar by an earlier import (of this list or another). "
          "1 line is new.\n"
          "Yes: import only the new line.\n"
          "No: import all 2 lines. The bottles of the line stored already would be added to the stock a second "
          "time.\n"
          "Cancel: import nothing.",
          "1 ligne de cette liste a été enregistrée dans cette cave par un import précédent (de cette liste ou "
          "d'une autre). 1 ligne est nouvelle.\n"
          "Oui : importer seulement la ligne nouvelle.\n"
          "Non : importer les 2 lignes. Les bouteilles de la ligne déjà enregistrée seraient ajoutées au stock "
          "une seconde fois.\n"
          "Annuler : ne rien importer.",
          "1 línea de esta lista se guardó en esta bodega en una importación anterior (de esta lista o de otra). "
          "1 línea es nueva.\n"
          "Sí: importar solo la línea nueva.\n"
          "No: importar las 2 líneas. Las botellas de la línea ya guardada se añadirían a las existencias una "
          "segunda vez.\n"
          "Cancelar: no importar nada."}},
        {"many new", a + b, b + a + c + d,
         {"2 lines of this list were stored in this cellar by earlier imports (of this list or another). "
          "2 lines are new.\n"
          "Yes: import only the 2 new lines.\n"
          "No: import all 4 lines. The bottles of the 2 lines stored already would be added to the stock a "
          "second time.\n"
          "Cancel: import nothing.",
          "2 lignes de cette liste ont été enregistrées dans cette cave par des imports précédents (de cette liste "
          "ou d'une autre). 2 lignes sont nouvelles.\n"
          "Oui : importer seulement les 2 lignes nouvelles.\n"
          "Non : importer les 4 lignes. Les bouteilles des 2 lignes déjà enregistrées seraient ajoutées au stock "
          "une seconde fois.\n"
          "Annuler : ne rien importer.",
          "2 líneas de esta lista se guardaron en esta bodega en importaciones anteriores (de esta lista o de "
          "otra). 2 líneas son nuevas.\n"
          "Sí: importar solo las 2 líneas nuevas.\n"
          "No: importar las 4 líneas. Las botellas de las 2 líneas ya guardadas se añadirían a las existencias "
          "una segunda vez.\n"
          "Cancelar: no importar nada."}},
        {"one corrected, one new", a + b, a + bCorrige + c,
         {"1 line of this list was stored in this cellar by an earlier import (of this list or another). "
          "1 line names a wine, container and vintage imported from this list already, with other values: it "
          "corrects that line. 1 line is new.\n"
          "Yes: import only the new line. The corrected line is not imported: the stock keeps what was imported "
          "first.\n"
          "No: import all 3 lines. The bottles of the line stored already would be added to the stock a second "
          "time. Those of the corrected line would be added to the bottles imported first.\n"
          "Cancel: import nothing.",
          "1 ligne de cette liste a été enregistrée dans cette cave par un import précédent (de cette liste ou "
          "d'une autre). 1 ligne nomme un vin, un contenant et un millésime déjà importés de cette liste, avec "
          "d'autres valeurs : elle corrige cette ligne. 1 ligne est nouvelle.\n"
          "Oui : importer seulement la ligne nouvelle. La ligne corrigée n'est pas importée : le stock garde ce "
          "qui a été importé la première fois.\n"
          "Non : importer les 3 lignes. Les bouteilles de la ligne déjà enregistrée seraient ajoutées au stock "
          "une seconde fois. Celles de la ligne corrigée s'ajouteraient aux bouteilles importées la première "
          "fois.\n"
          "Annuler : ne rien importer.",
          "1 línea de esta lista se guardó en esta bodega en una importación anterior (de esta lista o de otra). "
          "1 línea nombra un vino, un envase y una añada ya importados de esta lista, con otros valores: corrige "
          "esa línea. 1 línea es nueva.\n"
          "Sí: importar solo la línea nueva. La línea corregida no se importa: las existencias conservan lo "
          "importado la primera vez.\n"
          "No: importar las 3 líneas. Las botellas de la línea ya guardada se añadirían a las existencias una "
          "segunda vez. Las de la línea corregida se sumarían a las botellas importadas la primera vez.\n"
          "Cancelar: no importar nada."}},
    };
    for (const auto& x : cas) {
        ASSERT_TRUE(ImporterFichier(Parametres(Csv(kTitres + x.premiere))).lance);
        QuestionEnLangues(Csv(kTitres + x.seconde), x.nom,
                          [&x](int l, const QString& t) { EXPECT_EQ(t, QString::fromUtf8(x.textes[l])); });
        VideStock();
    }
}

// Stopped by the window's Stop, the window keeps the file and its pairings:
// OK is offered at once and resumes where the run stopped, every line once.
TEST_F(ImpExpTestLignes, AfterAStopOkResumesWithThePairingsKept)
{
    constexpr int kVins = 1200;
    const QString csv = Csv(kTitres + Vins(kVins + 1).join(QString()));
    ImpExp f;
    Ouvre(f, csv);
    f.show();
    ArretAuSecondBloc arret(f);
    const Appariement paires = f.appariement;
    {
        ui::ModalScript script;
        JeanEnEuros(script);
        script.message(ui::vbOK, Texte("Import2328mes", 1000, 1002).section(u'.', 0, 0));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(f.btnValider->isEnabled());
    EXPECT_EQ(f.txtCSV->text(), csv);
    EXPECT_TRUE(std::equal(std::begin(paires.colonne), std::end(paires.colonne), std::begin(f.appariement.colonne)));
    Valide(f, Texte("Import2320mes", 1002, 1000), ui::vbYes, [](const QString& t) { Compte(t, kVins, 0); });
    f.Unload();
    EXPECT_EQ(Totaux(), QStringLiteral("%1 %1 %1 %2").arg(kVins).arg(4 * kVins));
    EXPECT_EQ(RepriseImport(csv), 0);
}

// On a server, the answer to the commit of a run's first line lost with the
// connection, and the server unreachable a while: the run resumes from the
// start until the commit is known. Once the server answers, the commit went
// through: the resume is offered after it, its line known as stored.
class ImpExpTestLignesServeur : public ImpExpTestLignes {
protected:
    void SetUp() override
    {
        ImpExpTestLignes::SetUp();
        if (!surServeur)
            GTEST_SKIP() << "about a cellar on a server";
        autre.Open(adresse);
    }
    void TearDown() override
    {
        gAutourCommit = nullptr;
        ImpExpTestLignes::TearDown();
    }

public:
    adodb::Connection autre;  // another user's
    static inline ImpExpTestLignesServeur* courant = nullptr;
};

TEST_F(ImpExpTestLignesServeur, TheLinesOfACommitWhoseAnswerWasLostCountOnceItIsKnown)
{
    // Line 2 Alpha, 3 wrong (refused, its message commits Alpha first), 4 Beta.
    const QString csv = Csv(kTitres + Ligne("Alpha") + QStringLiteral("a;b\n") + Ligne("Beta"));
    courant = this;
    gAutourCommit = [](bool apres) {
        if (!apres)
            return;
        gAutourCommit = nullptr;
        testsupport::CoupeConnexionProgramme(courant->autre);
        courant->Connexions(false);
        throw testsupport::ErreurConnexionPerdue();
    };
    const ResultatImport r = ImporterFichier(Parametres(csv));
    Connexions(true);
    EXPECT_EQ(r.reprise, 1);
    const EtatListe etat = EtatDeLaListe(Parametres(csv));
    EXPECT_EQ(etat.reprise, 4);  // the wrong line was handled before that commit
    EXPECT_EQ(etat.stockees, 1);
    EXPECT_FALSE(etat.modifiee);
    ASSERT_EQ(etat.lignes.size(), 3u);
    EXPECT_TRUE(etat.lignes[0].connue);
    EXPECT_EQ(etat.connues(0), 1);

    Passe(csv, Texte("Import2320mes", 4, 1), ui::vbYes);
    EXPECT_EQ(Stock(), QStringLiteral("Alpha|4|1,Beta|4|1"));
}

}  // namespace
