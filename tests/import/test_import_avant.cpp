// The import after an upgrade from 8.6.3, on a cellar and settings as that
// release left them: its lines stored and no key of them in the cellar, its
// notes of a stopped run and of a list imported to its end. The stop is
// offered where it was and every line stored once; the list is asked about.
#include "Casse.h"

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

// Lists 8.6.3 left with refused lines above its stop.
class ImpExpAvantRefus : public ImpExpCasse {
protected:
    // A line of each kind the import refuses, as line `faux` of a list of
    // wines "Vin 2" to "Vin n".
    struct Refus {
        const char* nom;
        QString ligne;
        bool demande = false;  // a value asked for, abandoned
    };
    static QString Champs(const char* vin, const char* couleur = "Rouge", const char* millesime = "2015",
                          const char* prix = "12,50", const char* stock = "4")
    {
        return QStringLiteral("France;Bordeaux;Pauillac;Cave Martin;%1;%2;Bouteille;%3;Grand cru;%4;2;%5;6\n")
            .arg(QString::fromUtf8(vin), QString::fromUtf8(couleur), QString::fromUtf8(millesime),
                 QString::fromUtf8(prix), QString::fromUtf8(stock));
    }
    static const Refus* LesRefus()
    {
        static const Refus refus[] = {
            {"a quantity \"abc\"", Champs("Vin 11", "Rouge", "2015", "12,50", "abc")},
            {"a vintage that is no year", Champs("Vin 11", "Rouge", "31/02")},
            {"a negative price", Champs("Vin 11", "Rouge", "2015", "-12,50")},
            {"a currency the cellar has not", Champs("Vin 11", "Rouge", "2015", "12,50 GBP")},
            {"an empty colour, abandoned", Champs("Vin 11", ""), true},
            {"an empty stock", Champs("Vin 11", "Rouge", "2015", "12,50", "")},
            {"a control character", Champs("Vin\x01 11")},
            {"a line of the wrong shape", QStringLiteral("a;b\n")},
            {nullptr, {}},
        };
        return refus;
    }

    // Titles, then "Vin 2" to "Vin n", line `faux` refused as r tells.
    static QString AvecRefus(int n, int faux, const Refus& r)
    {
        QString t = kTitres;
        for (int i = 2; i <= n; ++i)
            t += i == faux ? r.ligne : Ligne(qPrintable(QStringLiteral("Vin %1").arg(i)));
        return t;
    }

    // The refused line told again in the window (shown on), or its value asked again and abandoned.
    static void RefusDansLaFenetre(ui::ModalScript& s, const Refus& r, int faux)
    {
        if (r.demande)
            s.window(QStringLiteral("LibErr"), [](QWidget* w) { static_cast<LibErr*>(w)->btnAbd->click(); });
        else
            s.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" %1").arg(faux));
    }
};

// 8.6.3 imports a 40-line list, refuses line 11 (of every kind the import
// refuses, the user shows the next), and is stopped at line 22: 19 lines
// stored, no key of them. After the upgrade the list is finished on the
// computer that holds 8.6.3's stop (it resumes there) and imported on
// another, in either order: the lines 8.6.3 stored are found in the stock
// and never stored again, the refused line alone is new, each wine stored
// once. The same with a 3,000-line list stopped at 2,503, line 1,502
// refused.
TEST_F(ImpExpAvantRefus, AStopAnEarlierReleaseLeftIsHonouredWhateverLinesItRefused)
{
    struct Cas {
        const Refus* refus;
        int n, faux, arret;
        bool ceDAbord;  // its own computer finishes it first
    };
    std::vector<Cas> cas;
    for (const Refus* r = LesRefus(); r->nom; ++r)
        for (const bool ceDAbord : {true, false})
            cas.push_back({r, 40, 11, 22, ceDAbord});
    cas.push_back({LesRefus(), 3000, 1502, 2503, false});
    for (const Cas& c : cas) {
        const Refus& r = *c.refus;
        SCOPED_TRACE(testing::Message() << r.nom << ", " << c.n << " lines, "
                                        << (c.ceDAbord ? "its computer first" : "another computer first"));
        const QString csv = Csv(AvecRefus(c.n, c.faux, r));
        const int avant = c.arret - 3, lignes = c.n - 2;  // lines 8.6.3 stored; the wines
        {
            ui::ModalScript refus;
            if (!r.demande)
                refus.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" %1").arg(c.faux));
            ASSERT_NO_FATAL_FAILURE(Arret863(csv, c.arret));
            EXPECT_TRUE(refus.done());
        }
        const QString fait = QStringLiteral("%1 %2 %1 %1").arg(lignes).arg(4 * lignes);
        ASSERT_EQ(Stock(), QStringLiteral("%1 %2 %1 %1").arg(avant).arg(4 * avant));
        const auto sienne = [&] {
            if (c.ceDAbord) {
                Valide(csv, [&](ui::ModalScript& s) { s.message(ui::vbYes, Texte("Import2320mes", c.arret, avant)); });
            } else {
                Valide(csv, [&](ui::ModalScript& s) { s.message(ui::vbYes, Question(lignes, 0, 1)); },
                       [&](ui::ModalScript& s) { RefusDansLaFenetre(s, r, c.faux); });
            }
            EXPECT_EQ(Stock(), fait);
            EXPECT_EQ(RepriseImport(csv), 0);
        };
        const auto autre = [&] {
            const QString notes = settings::Get(QStringLiteral("ImportReprise"));
            SansNotes();
            Valide(csv,
                   [&](ui::ModalScript& s) {
                       s.message(ui::vbYes, c.ceDAbord ? Question(lignes, 0, 1)
                                                       : Question(0, 0, c.n - 1 - avant, avant));
                   },
                   [&](ui::ModalScript& s) { RefusDansLaFenetre(s, r, c.faux); });
            EXPECT_EQ(Stock(), fait);
            settings::Save(QStringLiteral("ImportReprise"), notes);
        };
        if (c.ceDAbord) {
            sienne();
            autre();
        } else {
            autre();
            sienne();
        }
        Efface();
    }
}

// A list 8.6.3 imported to its end (every line, or all but a refused one),
// opened after the upgrade on a computer without its note: each line it
// stored is found in the stock and told, the refused line alone is new. Yes
// stores that one only (refused again) and makes the list known by its lines;
// No stores it again, as the question says.
TEST_F(ImpExpAvantRefus, AListAnEarlierReleaseFinishedIsAskedAboutOnAnotherComputer)
{
    for (const bool refusee : {false, true}) {
        for (const int reponse : {ui::vbYes, ui::vbNo}) {
            SCOPED_TRACE(testing::Message() << (refusee ? "line 11 refused" : "every line stored") << ", answer "
                                            << reponse);
            const Refus& r = *LesRefus();
            const QString csv = Csv(refusee ? AvecRefus(40, 11, r) : Liste(40));
            {
                ui::ModalScript refus;
                if (refusee)
                    refus.message(ui::vbYes);
                ASSERT_TRUE(ImporterFichier(Parametres(csv)).lance);
                EXPECT_TRUE(refus.done());
            }
            CommeLaisse863();
            SansNotes();
            const int stockees = refusee ? 38 : 39;
            const QString une = QStringLiteral("%1 %2 %1 %1").arg(stockees).arg(4 * stockees);
            const auto refus = [&](ui::ModalScript& s) {
                if (refusee)
                    s.message(ui::vbYes);
            };
            Valide(csv, [&](ui::ModalScript& s) { s.message(reponse, Question(0, 0, refusee ? 1 : 0, stockees)); },
                   refus,
                   reponse == ui::vbYes ? QString() : Texte("Import2386mes", stockees, stockees));
            EXPECT_EQ(Stock(), reponse == ui::vbYes
                                   ? une
                                   : QStringLiteral("%1 %2 %3 %1").arg(stockees).arg(8 * stockees).arg(2 * stockees));
            if (reponse == ui::vbYes) {
                // Known from now on by its lines, on this computer as on any.
                SansNotes();
                Passe(csv, Question(stockees, 0, refusee ? 1 : 0), ui::vbCancel, false);
            }
            Efface();
        }
    }
}

// 8.6.3 imported a list without a colour column, the colour asked once for
// every line, and was stopped at line 8. Resumed on its computer (the colour
// asked again), the lines it stored are found by that colour: another
// computer then knows every line of the list.
TEST_F(ImpExpAvantRefus, AStopWhoseColourWasAskedOnceIsKnownOnceResumed)
{
    const QString csv = Csv(Liste(13));
    const auto sansCouleur = [](const QString& liste) {
        ParametresImport p = Parametres(liste);
        p.appariement.colonne[6] = -1;
        return p;
    };
    {
        DialoguesImport d;
        int appels = 0;
        d.arret = [&appels] { return ++appels == 7; };
        d.question = [](const QString&) { return ReponseImport{ReponseImport::Valeur, QStringLiteral("Rouge")}; };
        ASSERT_EQ(ImporterFichier(sansCouleur(csv), d).reprise, 8);
    }
    CommeLaisse863();
    SansNotes();
    NoteArret863(csv, 8, 6);
    const auto ouvre = [&](ImpExp& f) {
        Ouvre(f, csv);
        f.appariement = sansCouleur(csv).appariement;
    };
    {
        ImpExp f;
        ouvre(f);
        ui::ModalScript script;
        script.message(ui::vbYes, Texte("Import2320mes", 8, 6));
        JeanEnEuros(script);
        script.window(QStringLiteral("LibErr"), [](QWidget* w) {
            auto* l = static_cast<LibErr*>(w);
            l->txtLib->setText(QStringLiteral("Rouge"));
            l->btnEnr->click();
        });
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
    }
    EXPECT_EQ(Stock(), QStringLiteral("12 48 12 12"));
    SansNotes();
    ImpExp f;
    ouvre(f);
    ui::ModalScript script;
    script.message(ui::vbCancel, Question(12, 0, 0));
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    f.Unload();
}

}  // namespace
