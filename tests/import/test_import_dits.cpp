// What the window says it did with a list's lines is what it did: the
// question's words and the closing message's counts, in English, French and
// Spanish.
#include "Casse.h"

using namespace importtest;

namespace {

// The same eleven lines brought back with their title line renamed, added
// or taken away: every line's values are those stored, so each is told as
// stored already (not as correcting a line "with other values"), in each
// language, and Cancel stores nothing.
TEST_F(ImpExpCasse, AListWhoseTitleLineChangedIsToldAsStored)
{
    const QString lignes = Mois(11).mid(kTitres.size());
    QString renommes = kTitres;
    renommes.replace(QStringLiteral("prix"), QStringLiteral("price"));
    const struct {
        const char* nom;
        bool titres1, titres2;  // each time: the first line holds the titles
        QString titre2;         // the second time's title line
    } cas[] = {
        {"its title line renamed", true, true, renommes},
        {"a title line added", false, true, kTitres},
        {"its title line taken away", true, false, QString()},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        ASSERT_EQ(ImporterFichier(Parametres(Csv((c.titres1 ? kTitres : QString()) + lignes), c.titres1)).stockees,
                  11);
        const QString csv = Csv(c.titre2 + lignes);
        for (int l = 0; l < 3; ++l) {
            SCOPED_TRACE(kLangues[l]);
            EnLangue(kLangues[l]);
            ImpExp f;
            Ouvre(f, csv);
            f.chkTitres->setChecked(c.titres2);
            ui::ModalScript script;
            script.message(ui::vbCancel, Question(11, 0, 0));
            f.btnValider->click();
            EXPECT_TRUE(script.done());
            f.Unload();
        }
        EnLangue("English");
        EXPECT_EQ(Stock(), QStringLiteral("11 66 11 11"));
        Efface();
    }
}

// A list 8.6.3 imported to its end, of one line and of three, on a computer
// without its note: the question tells the lines found in the stock as a
// person says it, in each language.
TEST_F(ImpExpCasse, TheLinesFoundInTheStockAreToldAsAPersonWould)
{
    const struct {
        int n;
        const char* textes[3];
    } cas[] = {
        {1,
         {"No line of this list is stored in this cellar yet. 1 line is found in the stock as an earlier version "
          "of the program imported it, without keeping a record of its lines: the same wine, vintage and "
          "container, bought or taken out by as many bottles. It is taken as imported. No line is new.\n"
          "Yes: import no line, none being new.\n"
          "No: import its line. The bottles of the line found in the stock would be added to it a second time.\n"
          "Cancel: import nothing.",
          "Aucune ligne de cette liste n'est encore enregistrée dans cette cave. 1 ligne se retrouve dans le "
          "stock telle qu'une version antérieure du programme l'a importée, sans garder trace de ses lignes : le "
          "même vin, millésime et contenant, acheté ou sorti d'autant de bouteilles. Elle est tenue pour "
          "importée. Aucune ligne n'est nouvelle.\n"
          "Oui : n'importer aucune ligne, aucune n'étant nouvelle.\n"
          "Non : importer sa ligne. Les bouteilles de la ligne retrouvée dans le stock y seraient ajoutées une "
          "seconde fois.\n"
          "Annuler : ne rien importer.",
          "Ninguna línea de esta lista está guardada aún en esta bodega. 1 línea se encuentra en las existencias "
          "tal como la importó una versión anterior del programa, que no guardaba constancia de sus líneas: el "
          "mismo vino, añada y envase, comprado o retirado en tantas botellas. Se da por importada. Ninguna "
          "línea es nueva.\n"
          "Sí: no importar ninguna línea, al no ser nueva ninguna.\n"
          "No: importar su línea. Las botellas de la línea encontrada en las existencias se añadirían a ellas "
          "una segunda vez.\n"
          "Cancelar: no importar nada."}},
        {3,
         {"No line of this list is stored in this cellar yet. 3 lines are found in the stock as an earlier "
          "version of the program imported them, without keeping a record of its lines: the same wine, vintage "
          "and container, bought or taken out by as many bottles. They are taken as imported. No line is new.\n"
          "Yes: import no line, none being new.\n"
          "No: import all 3 lines. The bottles of the 3 lines found in the stock would be added to it a second "
          "time.\n"
          "Cancel: import nothing.",
          "Aucune ligne de cette liste n'est encore enregistrée dans cette cave. 3 lignes se retrouvent dans le "
          "stock telles qu'une version antérieure du programme les a importées, sans garder trace de ses "
          "lignes : le même vin, millésime et contenant, acheté ou sorti d'autant de bouteilles. Elles sont "
          "tenues pour importées. Aucune ligne n'est nouvelle.\n"
          "Oui : n'importer aucune ligne, aucune n'étant nouvelle.\n"
          "Non : importer les 3 lignes. Les bouteilles des 3 lignes retrouvées dans le stock y seraient "
          "ajoutées une seconde fois.\n"
          "Annuler : ne rien importer.",
          "Ninguna línea de esta lista está guardada aún en esta bodega. 3 líneas se encuentran en las "
          "existencias tal como las importó una versión anterior del programa, que no guardaba constancia de sus "
          "líneas: el mismo vino, añada y envase, comprado o retirado en tantas botellas. Se dan por importadas. "
          "Ninguna línea es nueva.\n"
          "Sí: no importar ninguna línea, al no ser nueva ninguna.\n"
          "No: importar las 3 líneas. Las botellas de las 3 líneas encontradas en las existencias se añadirían "
          "a ellas una segunda vez.\n"
          "Cancelar: no importar nada."}},
    };
    for (const auto& c : cas) {
        const QString csv = Csv(Liste(c.n + 1));
        ASSERT_EQ(ImporterFichier(Parametres(csv)).stockees, c.n);
        CommeLaisse863();
        SansNotes();
        QuestionEnLangues(csv, c.n == 1 ? "one line" : "three lines", [&c](int l, const QString& t) {
            EXPECT_EQ(t.toStdString(), std::string(c.textes[l]));
        });
        Efface();
    }
}

// A month's list correcting one wine, then three, of last month's, answered
// Yes: the closing message counts the corrected lines apart, as not imported,
// and never among the lines stored already, in each language.
TEST_F(ImpExpCasse, TheClosingMessageCountsTheCorrectedLinesApart)
{
    const char* corrigees[3] = {"Corrected lines not imported, the stock keeping the lines they correct: %1.",
                                "Lignes corrigées non importées, le stock gardant les lignes qu'elles corrigent : %1.",
                                "Líneas corregidas no importadas, al conservar las existencias las líneas que "
                                "corrigen: %1."};
    const char* passees[3] = {"Lines skipped, stored already by an earlier import: %1.",
                              "Lignes passées, déjà enregistrées par un import précédent : %1.",
                              "Líneas omitidas, ya guardadas por una importación anterior: %1."};
    for (const int n : {1, 3}) {
        for (int l = 0; l < 3; ++l) {
            SCOPED_TRACE(testing::Message() << n << " corrected, " << kLangues[l]);
            Passe(Csv(Mois(10)), {}, 0, true);
            std::map<int, int> q;
            for (int i = 1; i <= n; ++i)
                q[i] = 4;
            EnLangue(kLangues[l]);
            Passe(Csv(Mois(12, q)), Question(10 - n, n, 2), ui::vbYes, true, {}, [&](const QString& t) {
                EXPECT_TRUE(t.contains(QString::fromUtf8(corrigees[l]).arg(n))) << t.toStdString();
                EXPECT_TRUE(t.contains(QString::fromUtf8(passees[l]).arg(10 - n))) << t.toStdString();
            });
            EnLangue("English");
            EXPECT_EQ(Stock(), QStringLiteral("12 72 12 12"));
            Efface();
        }
    }
}

}  // namespace
