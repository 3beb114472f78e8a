// The import after an upgrade from 8.6.3, on a cellar and settings as that
// release left them: its lines stored and no key of them in the cellar, its
// notes of a stopped run and of a list imported to its end. The stop is
// offered where it was and every line stored once; the list is asked about.
#include <QtCore/QCryptographicHash>

#include "ImportBase.h"
#include "db/Schema.h"
#include "db/cellar/Upgrade.h"
#include "import/Course.h"
#include "platform/adodb/Address.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/settings/Settings.h"

using namespace importtest;

namespace {

class ImpExpAvant : public ImportBaseTest {
protected:
    // Titles, then "Vin 2" to "Vin n" on lines 2 to n; a refused line at `faux` when given.
    static QString Liste(int n, int faux = 0)
    {
        QString t = kTitres;
        for (int i = 2; i <= n; ++i)
            t += i == faux ? QStringLiteral("a;b\n") : Ligne(qPrintable(QStringLiteral("Vin %1").arg(i)));
        return t;
    }

    // 8.6.3's writers of its notes, as it wrote them.
    // The cellar in its keys: a file by its full path, a server by its address.
    static QString Cave863()
    {
        return adodb::AddressHas(gFicOuvert, adodb::Feature::LocalFile) ? QFileInfo(gFicOuvert).absoluteFilePath()
                                                                         : adodb::NormalizeCellar(gFicOuvert);
    }
    // A stopped run: "line|stored|cellar|file" (nothing of the lines it handled).
    static void NoteArret863(const QString& csv, int ligne, int stockees)
    {
        settings::Save(QStringLiteral("ImportReprise"), QStringLiteral("%1|%2|").arg(ligne).arg(stockees) + Cave863() +
                                                            u'|' + QFileInfo(csv).absoluteFilePath());
        settings::Save(QStringLiteral("ImportRepriseLignes"), QString());
    }
    // A run to the list's end, first of the notes: "cellar|valeurs:hash|when|stored",
    // the hash over every record's values as the run read them.
    static void NoteFaite863(const ParametresImport& p, const QDateTime& quand, int stockees)
    {
        QFile f(p.fichier);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        LecteurCsv lecteur(f, p.separateur, p.page);
        lecteur.colonnes(p.nbColonnes);
        MarqueDecimale marque = MarqueUtilisateur();
        QCryptographicHash h(QCryptographicHash::Sha256);
        const auto champ = [&h](const QString& t) {
            h.addData(t.toUtf8());
            h.addData("\x1F");
        };
        EnregistrementCsv e;
        while (lecteur.suivant(e)) {
            if (e.defaut != EnregistrementCsv::Aucun || e.nbChamps != p.nbColonnes || !e.illisible.isEmpty()) {
                champ(QStringLiteral("\x1D"));
                for (const QString& c : e.defaut == EnregistrementCsv::Aucun ? e.champs
                                                                               : QStringList{lecteur.texte(e.brut)})
                    champ(import_run::UneForme(c));
            } else {
                for (int n = 1; n <= kNbChampsImport; ++n) {
                    const int colonne = p.appariement.colonne[n];
                    champ(colonne >= 0 && colonne < e.champs.size() ? import_run::ValeurLue(n, e.champs[colonne], marque)
                                                                      : QString());
                }
            }
            h.addData("\x1E");
        }
        const QString cle = Cave863() + QStringLiteral("|valeurs:") + QString::fromLatin1(h.result().toHex());
        QStringList faits = settings::Get(QStringLiteral("ImportsFaits")).split(u'\n', Qt::SkipEmptyParts);
        faits.prepend(cle + u'|' + quand.toString(Qt::ISODate) + u'|' + QString::number(stockees));
        settings::Save(QStringLiteral("ImportsFaits"), faits.join(u'\n'));
    }
    // The notes of this release forgotten, as 8.6.3 never wrote them.
    static void SansNotes()
    {
        for (const char* cle : {"ImportsFaits", "ImportReprise", "ImportRepriseLignes", "ImportRepriseJeton"})
            settings::Save(QString::fromLatin1(cle), QString());
    }

    // The cellar as 8.6.3 left it, the lines stored kept: a file without the
    // table of the lines' keys; a server cellar back at design 13 (one
    // trigger per table for every statement, no table of the lines), then
    // brought up to this design as its first opening does.
    void CommeLaisse863()
    {
        DB_Close();
        const QString lignes = QLatin1String(db::kTableLignesImportees);
        if (!surServeur) {
            adodb::Connection c;
            c.Open(fichier);
            c.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(lignes));
        } else {
            adodb::pg::Connection cnx;
            cnx.Open(baseServeur);
            cnx.ExecuteScript(QStringLiteral("DROP TABLE %1; DROP FUNCTION %1_lit(); DELETE FROM %2 WHERE version > 13")
                                  .arg(lignes, QLatin1String(adodb::pg::kUpgradeTable)));
            for (const QString& t : adodb::pg::Tables(cnx))
                cnx.ExecuteScript(
                    QStringLiteral("DROP TRIGGER %2_i ON %1; DROP TRIGGER %2_d ON %1; DROP TRIGGER %2_t ON %1; "
                                   "DROP TRIGGER %2 ON %1; CREATE TRIGGER %2 AFTER INSERT OR UPDATE OR DELETE OR "
                                   "TRUNCATE ON %1 FOR EACH STATEMENT EXECUTE FUNCTION vadu_log_change()")
                        .arg(t, QLatin1String(adodb::pg::kChangeTrigger)));
            adodb::pg::SetSchemaVersion(cnx, 13);
            cnx.Close();
            adodb::Connection c;
            c.Open(adresse);
            ASSERT_EQ(VersionDesign(c), 13);
            ASSERT_TRUE(MetAJourDesign(c, 13, {}).fait);
            ASSERT_EQ(VersionDesign(c), db::kVersionDesign);
            ASSERT_EQ(c.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(lignes)).toInt(), 0);
        }
        Setting_Open();
    }

    // A list of three wines imported by this release since the upgrade: the
    // cellar holds the keys of their lines, none of the list's.
    void AutreListe()
    {
        const QString autre = folder->file(QStringLiteral("autre.csv"));
        QFile f(autre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((kTitres + Ligne("Autre 1") + Ligne("Autre 2") + Ligne("Autre 3")).toUtf8());
        f.close();
        ASSERT_TRUE(ImporterFichier(Parametres(autre)).lance);
        ASSERT_EQ(SqlValeur(QStringLiteral("SELECT sum(nombre) FROM %1 WHERE cle % 2 = 0")
                            .arg(QLatin1String(db::kTableLignesImportees)))
                      .toInt(),
                  3);
    }

    // OK in the window on the file: `avant` scripts the questions, then the
    // owner and currency, `pendant` the refusals, and the closing message.
    static void Valide(const QString& csv, const std::function<void(ui::ModalScript&)>& avant,
                       const std::function<void(ui::ModalScript&)>& pendant = {}, const QString& fin = {})
    {
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        avant(script);
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        if (pendant)
            pendant(script);
        script.message(ui::vbOK, fin.isEmpty() ? Lire_Lang(QStringLiteral("Import2030mes")) : fin);
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
    }
    static QString Texte(const char* cle, int a, int b)
    {
        return Lire_Lang(QString::fromLatin1(cle), {{"|1", QString::number(a)}, {"|2", QString::number(b)}});
    }
    // Each wine of the list (not the other list's): its stock and its purchases.
    QString Stock()
    {
        return Rangees("SELECT count(*) || ' ' || coalesce(sum(QtéCnt), 0) || ' ' || "
                       "(SELECT count(*) FROM Entree E JOIN Cru D USING (Cru_Id) WHERE substr(D.CruLib, 1, 4) = 'Vin ') || ' ' || "
                       "count(DISTINCT C.CruLib) FROM Solde S JOIN Cru C USING (Cru_Id) WHERE substr(C.CruLib, 1, 4) = 'Vin '");
    }
};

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
        // The lines 8.6.3 stored: lines 2 to 5, its run stopped at line 6.
        DialoguesImport d;
        int appels = 0;
        d.arret = [&appels] { return ++appels == 5; };
        ASSERT_EQ(ImporterFichier(Parametres(csv), d).reprise, 6);
        CommeLaisse863();
        SansNotes();
        NoteArret863(csv, 6, 4);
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
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
        OublieLignesStockees();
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
            if (reponse == ui::vbNo) {
                ImpExp f;
                Ouvre(f, csv);
                ui::ModalScript script;
                script.message(ui::vbNo, question);
                f.btnValider->click();
                EXPECT_TRUE(script.done());
                f.Unload();
            } else {
                Valide(csv, [&](ui::ModalScript& s) { s.message(ui::vbYes, question); });
            }
            EXPECT_EQ(Stock(), reponse == ui::vbNo ? QStringLiteral("12 48 12 12") : QStringLiteral("12 96 24 12"));
            Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
            OublieLignesStockees();
            SansNotes();
        }
    }
}

}  // namespace
