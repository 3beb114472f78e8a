// The names of an import: found as their readers find them, cut and counted.
#include "ImportBase.h"
#include "base/Saisie.h"

using namespace importtest;

namespace {

class ImpExpTestNoms : public ImportBaseTest {};

// The closing message counts the names cut to their column's width on the
// lines stored, each once: not those of a line refused.
TEST_F(ImpExpTestNoms, TheClosingMessageCountsTheNamesCut)
{
    const char* a = "Vignes Anciennes Coteaux Du Sud Est Alpha";
    const char* b = "Vignes Anciennes Coteaux Du Sud Est Beta";
    const QString fournisseur = QStringLiteral("Cave et Domaine des Vignerons du Sud Est");
    const QString lignes = kTitres + Ligne(a) + Ligne(a, "Margaux") + Ligne(b) +
                           Ligne("Latour").replace(QStringLiteral("Cave Martin"), fournisseur);
    ImpExp f;
    Ouvre(f, Csv(lignes));
    ui::ModalScript script;
    script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
    script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
    script.message(ui::vbNo, Lire_Lang(QStringLiteral("Import2388mes"),
                                       {{"|1", Lire_Lang(QString::fromLatin1(kLibellesImport[5]))},
                                        {"|2", QString::fromUtf8(b)},
                                        {"|3", QString::fromUtf8(a)},
                                        {"|4", "2"},
                                        {"|5", "32"}}));
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [](const ui::ModalCall& m) {
        EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2600mes"), {{"|1", "2"}})))
            << m.text.toStdString();
    });
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    f.Unload();
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 3);

    // Nothing cut, nothing said.
    ImpExp g;
    Ouvre(g, Csv(kTitres + Ligne("Latour")));
    ui::ModalScript sansCoupe;
    sansCoupe.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
    sansCoupe.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
    sansCoupe.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [](const ui::ModalCall& m) {
        const QString texte = Lire_Lang(QStringLiteral("Import2600mes"), {{"|1", "@"}});
        EXPECT_FALSE(m.text.contains(texte.left(texte.indexOf(u'@')))) << m.text.toStdString();
    });
    g.btnValider->click();
    EXPECT_TRUE(sansCoupe.done());
    g.Unload();
}

// A name written again as a typist or a capitals key writes it finds the one
// stored, on the file and on the server: ´ ` ′ among the apostrophes, the
// Turkish i's read as Turkish reads them. The name stays as first written.
TEST_F(ImportBaseTest, LookAlikeNamesFindTheNameStored)
{
    struct Cas {
        const char* table;
        const char* colonne;
        const char *premier, *second;
        bool fournisseur;  // the name is the supplier's, else the wine's
    } cas[] = {
        {"Fournisseur", "FouNom", "Taylor’s", "Taylor´s", true},
        {"Fournisseur", "FouNom", "Taylor's", "Taylor`s", true},
        {"Fournisseur", "FouNom", "Kavaklıdere Şarapçılık", "KAVAKLIDERE ŞARAPÇILIK", true},
        {"Cru", "CruLib", "Château d’Yquem", "Château d′Yquem", false},
        {"Cru", "CruLib", "Kavaklıdere Yakut", "KAVAKLIDERE YAKUT", false},
        {"Cru", "CruLib", "İzmir Kırmızı", "İZMİR KIRMIZI", false},
        {"Cru", "CruLib", "Kırmızı İzmir", "kırmızı izmir", false},
    };
    const auto ligne = [](const Cas& c, const char* nom, const char* prix) {
        return c.fournisseur ? Ligne("Latour", "Pauillac", "Bordeaux", 6, 2, 4, prix)
                                   .replace(QStringLiteral("Cave Martin"), QString::fromUtf8(nom))
                             : Ligne(nom, "Pauillac", "Bordeaux", 6, 2, 4, prix);
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.second);
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "Fournisseur"});
        const QString lignes = QStringLiteral("SELECT %1 FROM %2 ORDER BY 1")
                                   .arg(QLatin1String(c.colonne), QLatin1String(c.table));
        ASSERT_EQ(Importe(kTitres + ligne(c, c.premier, "12,50")).stockees, 1);
        const QString stocke = Rangees(lignes);
        ASSERT_EQ(Rangees(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.table))), "1");
        // Another run, another price: the same row, its bottles on the same stock line.
        ASSERT_EQ(Importe(kTitres + ligne(c, c.second, "14,00")).stockees, 1);
        EXPECT_EQ(Rangees(lignes), stocke);
        EXPECT_EQ(Rangees("SELECT count(*), sum(QtéCnt) FROM Solde"), "1|8");
        // Both in one list: one row.
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "Fournisseur"});
        ASSERT_EQ(Importe(kTitres + ligne(c, c.premier, "12,50") + ligne(c, c.second, "14,00")).stockees, 2);
        EXPECT_EQ(Rangees(lignes), stocke);
        EXPECT_EQ(Rangees("SELECT count(*), sum(QtéCnt) FROM Solde"), "1|8");
    }
}

// A dotless i is another letter than a dotted one whichever name came first:
// a name written with ı finds no name written with i, in one list or in two runs.
TEST_F(ImportBaseTest, ADotlessIFindsNoNameWithADottedI)
{
    struct Cas {
        const char *premier, *second;
    } cas[] = {
        {"Kavaklidere Yakut", "Kavaklıdere Yakut"},
        {"Kirmizi", "Kırmızı"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.second);
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "Fournisseur"});
        Importe(kTitres + Ligne(c.premier) + Ligne(c.second, "Pauillac", "Bordeaux", 6, 2, 4, "14,00"));
        EXPECT_EQ(Rangees("SELECT count(*) FROM Cru"), "2");
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "Fournisseur"});
        Importe(kTitres + Ligne(c.premier));
        Importe(kTitres + Ligne(c.second, "Pauillac", "Bordeaux", 6, 2, 4, "14,00"));
        EXPECT_EQ(Rangees("SELECT count(*) FROM Cru"), "2");
    }
}

}  // namespace
