#pragma once
// A cellar and settings as 8.6.3 left them: its lines stored and no key of
// them in the cellar, its notes of a stopped run and of a list imported to
// its end, written as it wrote them.
#include <QtCore/QCryptographicHash>

#include "ImportBase.h"
#include "db/Schema.h"
#include "db/cellar/Upgrade.h"
#include "import/Course.h"
#include "platform/adodb/Address.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/settings/Settings.h"

namespace importtest {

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
    // The list stopped by 8.6.3 at `ligne`, the lines before it stored or
    // refused: the cellar and this computer's notes as it left them.
    // A value asked for an empty field was abandoned; the refused lines'
    // messages are the caller's to answer.
    void Arret863(const QString& csv, int ligne)
    {
        DialoguesImport d;
        int appels = 0;
        d.arret = [&appels, ligne] { return ++appels == ligne - 1; };
        d.question = [](const QString&) { return ReponseImport{}; };
        const ResultatImport r = ImporterFichier(Parametres(csv), d);
        ASSERT_EQ(r.reprise, ligne);
        CommeLaisse863();
        SansNotes();
        NoteArret863(csv, ligne, r.stockees);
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

    // The list on csv as 8.6.3 left it stopped at line 6, lines 2 to 5
    // stored, its note of the stop alone.
    void ArreteParLe863(const QString& csv)
    {
        ASSERT_NO_FATAL_FAILURE(ArreteA(csv, 6));
        ASSERT_NO_FATAL_FAILURE(CommeLaisse863());
        SansNotes();
        NoteArret863(csv, 6, 4);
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
        JeanEnEuros(script);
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

}  // namespace importtest
