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

}  // namespace
