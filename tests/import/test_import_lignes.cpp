// The lines of a list known by the values they hold: a stopped run resumed on
// a list edited since, a list imported again with lines added, changed or
// sorted, and the resume offered at once after a stop, its pairings kept.
#include "ImportBase.h"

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
    // The window on the list, OK pressed: the script's answers to its
    // question (none when empty), then the owner and currency, then the
    // closing message, checked by fin.
    void Valide(ImpExp& f, const QString& question, int reponse, std::function<void(const QString&)> fin)
    {
        ui::ModalScript script;
        if (!question.isEmpty())
            script.message(reponse, question);
        if (reponse != ui::vbCancel) {
            script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
            script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
            script.message(ui::vbOK, {}, [&fin](const ui::ModalCall& m) { fin(m.text); });
        }
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    static QString Texte(const char* cle, int a, int b = 0, int c = 0)
    {
        return Lire_Lang(QString::fromLatin1(cle), {{"|1", QString::number(a)},
                                                    {"|2", QString::number(b)},
                                                    {"|3", QString::number(c)}});
    }
    // What the closing message of a run to its end says it stored and skipped.
    static void Compte(const QString& texte, int stockees, int passees)
    {
        EXPECT_TRUE(texte.startsWith(Lire_Lang(QStringLiteral("Import2030mes")))) << texte.toStdString();
        // Lines merged with a stock line aside.
        EXPECT_TRUE(texte.contains(Texte("Import2386mes", stockees).section(u',', 0, 0) + u',')) << texte.toStdString();
        EXPECT_EQ(texte.contains(Texte("Import2500mes", passees)), passees > 0) << texte.toStdString();
        EXPECT_TRUE(texte.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 0")));
    }
};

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
        DialoguesImport d;
        int appels = 0;
        d.arret = [&appels] { return ++appels == 7; };  // the 7th line, line 8
        const ResultatImport r = ImporterFichier(Parametres(csv), d);
        ASSERT_EQ(r.reprise, 8);
        ASSERT_EQ(r.stockees, 6);

        Csv(kTitres + c.lignes.join(QString()));
        ImpExp f;
        Ouvre(f, csv);
        const int n = int(c.lignes.size());
        const QString question = c.reponse == ui::vbYes
                                     ? Texte("Import2320mes", 8, 6)
                                     : Texte("Import2502mes", 8, 6) + u'\n' + Texte("Import2504mes", n, c.connues, n - c.connues);
        Valide(f, question, c.reponse, [&c](const QString& t) { Compte(t, c.stockees, c.connues); });
        f.Unload();
        EXPECT_EQ(Totaux(), QLatin1String(c.totaux));
        // No wine twice.
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM (SELECT CruLib FROM Cru GROUP BY CruLib HAVING count(*) > 1) AS d").toInt(), 0);
        EXPECT_EQ(RepriseImport(csv), c.reponse == ui::vbCancel ? 8 : 0);
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
        OublieLignesStockees();
    }
}

// A list imported, then imported again with lines added, corrected, deleted
// or sorted: asked before anything is stored, with the counts of new and
// known lines; Yes stores the new lines only, No all of them, Cancel none.
// Two lines alike are two purchases: a list holding one of them once more
// has one new line.
TEST_F(ImpExpTestLignes, ALineStoredBeforeIsAskedAboutWithTheCounts)
{
    const QString a = Ligne("Alpha"), b = Ligne("Beta"), c = Ligne("Gamma"), d = Ligne("Delta");
    const QString aCorrige = Ligne("Alpha", "Pauillac", "Bordeaux", 6, 2, 4, "13,00");
    struct Cas {
        const char* nom;
        QString premiere, seconde;
        int n, connues;
        const char* stock[3];  // after Yes, No, Cancel: each wine's bottles and entries
    } cas[] = {
        {"a line added", a + b + c, a + b + c + d, 4, 3,
         {"Alpha|4|1,Beta|4|1,Delta|4|1,Gamma|4|1", "Alpha|8|2,Beta|8|2,Delta|4|1,Gamma|8|2",
          "Alpha|4|1,Beta|4|1,Gamma|4|1"}},
        {"sorted, one price corrected, one line deleted", a + b + c, c + aCorrige, 2, 1,
         {"Alpha|8|2,Beta|4|1,Gamma|4|1", "Alpha|8|2,Beta|4|1,Gamma|8|2", "Alpha|4|1,Beta|4|1,Gamma|4|1"}},
        {"two lines alike, then three", a + a + b, a + b + a + a, 4, 3,
         {"Alpha|12|3,Beta|4|1", "Alpha|20|5,Beta|8|2", "Alpha|8|2,Beta|4|1"}},
    };
    for (const Cas& x : cas) {
        for (const int reponse : {ui::vbYes, ui::vbNo, ui::vbCancel}) {
            SCOPED_TRACE(testing::Message() << x.nom << ", answer " << reponse);
            ASSERT_TRUE(ImporterFichier(Parametres(Csv(kTitres + x.premiere))).lance);
            const QString csv = Csv(kTitres + x.seconde);
            ImpExp f;
            Ouvre(f, csv);
            Valide(f, Texte("Import2510mes", x.n, x.connues, x.n - x.connues), reponse, [&](const QString& t) {
                Compte(t, reponse == ui::vbYes ? x.n - x.connues : x.n, reponse == ui::vbYes ? x.connues : 0);
            });
            f.Unload();
            EXPECT_EQ(Stock(), QLatin1String(x.stock[reponse == ui::vbYes ? 0 : reponse == ui::vbNo ? 1 : 2]));
            Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
            OublieLignesStockees();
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
    Valide(g, Texte("Import2510mes", 3, 2, 1), ui::vbYes, [](const QString& t) { Compte(t, 1, 2); });
    g.Unload();
    EXPECT_EQ(Stock(), QStringLiteral("Alpha|4|1,Beta|4|1,Gamma|4|1"));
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
    static ImpExp* fenetre = nullptr;
    static int blocs = 0;
    fenetre = &f;
    blocs = 0;
    gAvantBlocImport = [](int) {
        if (++blocs == 2)
            fenetre->btnArret->click();
    };
    struct Remet {
        ~Remet() { gAvantBlocImport = nullptr; }
    } remet;
    const Appariement paires = f.appariement;
    {
        ui::ModalScript script;
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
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

    ImpExp f;
    Ouvre(f, csv);
    ui::ModalScript script;
    script.message(ui::vbYes, Texte("Import2320mes", 4, 1));
    script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
    script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    f.Unload();
    EXPECT_EQ(Stock(), QStringLiteral("Alpha|4|1,Beta|4|1"));
}

}  // namespace
