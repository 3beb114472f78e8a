// The import after an upgrade from 8.6.3, on a cellar and settings as that
// release left them: its lines stored and no key of them in the cellar, its
// notes of a stopped run and of a list imported to its end. The stop is
// offered where it was and every line stored once; the list is asked about.
#include "Avant863.h"

using namespace importtest;

namespace {

// 8.6.3 stopped the list at line 6, lines 2 to 5 stored. After the upgrade,
// OK offers the resume there, as 8.6.3 did: on a cellar holding no key of a
// line, or the keys of a list imported since; resumed, stopped again at a
// refused line and resumed once more. Every line stored once.
TEST_F(ImpExpAvant, AStopAnEarlierReleaseLeftResumesThere)
{
    constexpr int kFaux = 10;  // a line refused (a;b), where a refusal may stop the run
    const struct Cas {
        const char* nom;
        bool autreListe;
        bool arretDeNouveau;
    } cas[] = {
        {"no key in the cellar", false, false},
        {"another list imported since", true, false},
        {"stopped again, then resumed", false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = Csv(Liste(14, kFaux));
        ASSERT_NO_FATAL_FAILURE(ArreteParLe863(csv));
        if (c.autreListe)
            AutreListe();
        ASSERT_EQ(Stock(), QStringLiteral("4 16 4 4"));

        const QString refus = Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" %1").arg(kFaux);
        if (c.arretDeNouveau) {
            // Lines 6 to 9 stored, the refused line stops the run: 8 in all.
            Valide(
                csv, [](ui::ModalScript& s) { s.message(ui::vbYes, Texte("Import2320mes", 6, 4)); },
                [&refus](ui::ModalScript& s) { s.message(ui::vbCancel, refus); },
                Lire_Lang(QStringLiteral("Import2328mes"), {{"|1", "8"}, {"|2", QString::number(kFaux)}, {"|3", gFicOuvert}}));
            EXPECT_EQ(Stock(), QStringLiteral("8 32 8 8"));
            EXPECT_EQ(RepriseImport(csv), kFaux);
        }
        const int ligne = c.arretDeNouveau ? kFaux : 6, stockees = c.arretDeNouveau ? 8 : 4;
        Valide(
            csv, [&](ui::ModalScript& s) { s.message(ui::vbYes, Texte("Import2320mes", ligne, stockees)); },
            [&refus](ui::ModalScript& s) { s.message(ui::vbNo, refus); });
        // Lines 2 to 14 but the refused one, each once.
        EXPECT_EQ(Stock(), QStringLiteral("12 48 12 12"));
        EXPECT_EQ(RepriseImport(csv), 0);
        VideStock();
        SansNotes();
    }
}

// A list 8.6.3 imported to its end, found again after the upgrade by the
// note it left: its question asked, on a cellar holding no key of a line or
// the keys of a list imported since; No stores nothing, Yes the list again.
TEST_F(ImpExpAvant, AListAnEarlierReleaseImportedIsAskedAbout)
{
    const QDateTime quand(QDate(2026, 3, 3), QTime(10, 30));  // read alike day first or month first
    for (const bool autreListe : {false, true}) {
        for (const int reponse : {ui::vbNo, ui::vbYes}) {
            SCOPED_TRACE(testing::Message() << (autreListe ? "another list imported since" : "no key in the cellar")
                                            << ", answer " << reponse);
            const QString csv = Csv(Liste(13));
            ASSERT_TRUE(ImporterFichier(Parametres(csv)).lance);
            CommeLaisse863();
            SansNotes();
            NoteFaite863(Parametres(csv), quand, 12);
            if (autreListe)
                AutreListe();
            const QString question = Lire_Lang(QStringLiteral("Import2394mes"), {{"|1", "03/03/2026 10:30"}, {"|2", "12"}}) +
                                     u'\n' + Lire_Lang(QStringLiteral("Import2396mes"));
            Passe(csv, question, reponse, reponse == ui::vbYes);
            EXPECT_EQ(Stock(), reponse == ui::vbNo ? QStringLiteral("12 48 12 12") : QStringLiteral("12 96 24 12"));
            VideStock();
            SansNotes();
        }
    }
}

}  // namespace
