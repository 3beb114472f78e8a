// The lines an import stored are the cellar's own: known wherever the cellar
// goes and to whoever imports into it, only once stored, and never taken
// for those of a cellar made anew under the same name.
#include "ImportBase.h"

#include "db/Schema.h"
#include "db/cellar/Copie.h"
#include "platform/adodb/pg/Connection.h"

using namespace importtest;

namespace {

class ImpExpCave : public ImportBaseTest {
protected:
    // OK in the window, the owner and currency chosen; `question` answered
    // first when asked; the closing message kept in `fin`.
    void Valide(ImpExp& f, const QString& question, int reponse, QString& fin)
    {
        ui::ModalScript script;
        if (!question.isEmpty())
            script.message(reponse, question);
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")),
                       [&fin](const ui::ModalCall& m) { fin = m.text; });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    // Stock lines and bottles.
    QString Bouteilles() { return Rangees("SELECT count(*) || ' ' || coalesce(sum(QtéCnt), 0) FROM Solde"); }
    // The closing message's count of lines stored, up to what follows it.
    static QString Stockees(int n)
    {
        return Lire_Lang(QStringLiteral("Import2386mes"), {{"|1", QString::number(n)}, {"|2", "@"}}).section(u'@', 0, 0);
    }
    // The cellar file left for another at `chemin`: a copy of it, or a new
    // one with the fixture's owners and currency.
    void Rouvre(const QString& chemin, bool copie)
    {
        DB_Close();
        if (copie) {
            QDir().mkpath(QFileInfo(chemin).absolutePath());
            ASSERT_TRUE(QFile::copy(fichier, chemin));
        } else {
            QFile::remove(chemin);
            testsupport::NouveauFichierDonnees(chemin);
            adodb::Connection c;
            c.Open(chemin);
            c.Execute(QStringLiteral("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) "
                                     "VALUES ('Euro','EUR',1,-1,'0',1,'x')"));
            c.Execute(QStringLiteral("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES "
                                     "('Dupont','Jean',' ',1,1,'x'), ('Muller','Eva',' ',1,2,'x')"));
        }
        fichier = gFicPath = gFicOuvert = chemin;
        Setting_Open();
    }
    static QString Liste(int n)
    {
        QString lignes = kTitres;
        for (int i = 1; i <= n; ++i)
            lignes += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i)));
        return lignes;
    }
};

// The cellar file moved or copied: the list imported again with a line
// added is asked about, and Yes stores that line alone.
TEST_F(ImpExpCave, ACellarMovedStillKnowsItsLines)
{
    if (surServeur)
        GTEST_SKIP();
    ASSERT_TRUE(ImporterFichier(Parametres(Csv(Liste(3)))).lance);
    ASSERT_EQ(Bouteilles(), QStringLiteral("3 12"));
    Rouvre(folder->file(QStringLiteral("ailleurs/cave.mdb")), true);
    ImpExp f;
    Ouvre(f, Csv(Liste(4)));
    QString fin;
    Valide(f, Lire_Lang("Import2510mes", {{"|1", "3"}}) + u' ' + Lire_Lang("Import2708mes"), ui::vbYes, fin);
    f.Unload();
    EXPECT_EQ(Bouteilles(), QStringLiteral("4 16")) << fin.toStdString();
    EXPECT_TRUE(fin.contains(Stockees(1))) << fin.toStdString();
}

// A new cellar under the name of one gone: neither the stop nor the list
// noted there is offered, and every line is stored and counted.
TEST_F(ImpExpCave, ANewCellarUnderAnOldNameResumesNothing)
{
    if (surServeur)
        GTEST_SKIP();
    const QString csv = Csv(Liste(12));
    for (const bool arret : {true, false}) {
        SCOPED_TRACE(arret ? "stopped" : "imported whole");
        DialoguesImport d;
        int appels = 0;
        if (arret)
            d.arret = [&appels] { return ++appels == 7; };
        ASSERT_EQ(ImporterFichier(Parametres(csv), d).reprise, arret ? 8 : 0);
        Rouvre(fichier, false);
        ASSERT_EQ(Bouteilles(), QStringLiteral("0 0"));
        ImpExp f;
        Ouvre(f, csv);
        QString fin;
        Valide(f, {}, 0, fin);
        f.Unload();
        EXPECT_EQ(Bouteilles(), QStringLiteral("12 48")) << fin.toStdString();
        EXPECT_TRUE(fin.contains(Stockees(12))) << fin.toStdString();
        Rouvre(fichier, false);
    }
}

// A cellar file copied to a server and back: its lines stored go with it,
// each with the list it was stored from.
TEST_F(ImpExpCave, ACellarCopiedToAServerAndBackKeepsItsLines)
{
    if (surServeur)
        GTEST_SKIP();
    VADU_EXIGE_POSTGRESQL();
    ASSERT_TRUE(ImporterFichier(Parametres(Csv(Liste(3) + Ligne("Vin 1")))).lance);
    const QString cles =
        QStringLiteral("SELECT cle || ':' || nombre || ':' || liste FROM vadu_ligne_importee ORDER BY cle");
    const QString avant = Rangees(cles);
    // The lines' keys (even; a wine's odd).
    ASSERT_EQ(Rangees("SELECT sum(nombre) FROM vadu_ligne_importee WHERE cle % 2 = 0"), QStringLiteral("4"));
    DB_Close();
    const QString base = testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("lignes"));
    const QString serveur = testsupport::AdresseCave(base);
    ASSERT_EQ(CopieCave(fichier, serveur).issue, ResultatCopie::Issue::Faite);
    const QString retour = folder->file(QStringLiteral("retour.mdb"));
    ASSERT_EQ(CopieCave(serveur, retour).issue, ResultatCopie::Issue::Faite);
    for (const QString& cave : {serveur, retour}) {
        adodb::Connection c;
        c.Open(cave);
        QStringList l;
        for (const QVariantList& r : c.Query(cles))
            l << r.value(0).toString();
        EXPECT_EQ(l.join(u','), avant) << cave.toStdString();
    }
}

// Stopped after 6 of 12 wines, wines 7 to 12 then stored from another list
// (or by another user): the stopped list is not resumed blindly; its lines
// not stored yet are offered with the counts, and Yes stores none twice.
TEST_F(ImpExpCave, AResumeAfterItsRestWasStoredElsewhereIsAskedAbout)
{
    const QString liste = Csv(Liste(12));
    DialoguesImport d;
    int appels = 0;
    d.arret = [&appels] { return ++appels == 7; };
    ASSERT_EQ(ImporterFichier(Parametres(liste), d).reprise, 8);
    QString reste = kTitres;
    for (int i = 7; i <= 12; ++i)
        reste += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i)));
    const QString autre = folder->file(QStringLiteral("reste.csv"));
    QFile::copy(Csv(reste), autre);
    Csv(Liste(12));
    ASSERT_TRUE(ImporterFichier(Parametres(autre)).lance);
    ASSERT_EQ(Bouteilles(), QStringLiteral("12 48"));
    ImpExp f;
    Ouvre(f, liste);
    QString fin;
    Valide(f, Lire_Lang("Import2510mes", {{"|1", "12"}}) + u' ' + Lire_Lang("Import2710mes"), ui::vbYes, fin);
    f.Unload();
    EXPECT_EQ(Bouteilles(), QStringLiteral("12 48")) << fin.toStdString();
}

// The keys go with the lines' commit: a run stopped by a full transaction
// refused at its commit leaves neither lines nor keys, and the list
// imported again is new.
TEST_F(ImpExpCave, LinesNotCommittedAreNotKnown)
{
    gAutourCommit = [](bool apres) {
        if (!apres)
            throw vb::Error(vb::ErrDiskFull, QStringLiteral("test"), QStringLiteral("The disk is full."));
    };
    const QString csv = Csv(Liste(3));
    const ResultatImport r = ImporterFichier(Parametres(csv));
    gAutourCommit = nullptr;
    EXPECT_FALSE(r.disquePlein.isEmpty());
    EXPECT_EQ(Bouteilles(), QStringLiteral("0 0"));
    const EtatListe etat = EtatDeLaListe(Parametres(csv));
    EXPECT_EQ(etat.connues(0), 0);
}

// On a server the lines are known to every user, whatever computer he
// imports from. Its logins only add to them: a writer adds keys and changes
// or takes away none, a reader adds none and locks nothing, a login of none
// of the cellar's tables reads none.
TEST_F(ImpExpCave, EveryUserOfAServerCellarKnowsItsLines)
{
    if (!surServeur)
        GTEST_SKIP();
    ASSERT_TRUE(ImporterFichier(Parametres(Csv(Liste(3)))).lance);
    ImpExp f;
    Ouvre(f, Csv(Liste(5)));
    QString fin;
    Valide(f, Lire_Lang("Import2510mes", {{"|1", "3"}}) + u' ' + Lire_Lang("Import2706mes", {{"|1", "2"}}), ui::vbYes, fin);
    f.Unload();
    EXPECT_EQ(Bouteilles(), QStringLiteral("5 20")) << fin.toStdString();
    const QString cles = QStringLiteral("SELECT cle || ':' || sum(nombre) FROM vadu_ligne_importee GROUP BY cle ORDER BY cle <> 0, cle");
    const QString avant = Rangees(cles);
    // Five lines, naming five wines, with their values.
    ASSERT_EQ(avant.count(u','), 14);

    adodb::Connection su;
    su.Open(adresse);
    const QString base = testsupport::NomBase(baseServeur);
    for (const char* nom : {"lit", "ecrit", "aucun"}) {
        const QString role = base + u'_' + QLatin1String(nom);
        su.Execute(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(role));
        su.Execute(QStringLiteral("GRANT CONNECT ON DATABASE \"%1\" TO \"%2\"").arg(base, role));
        if (std::string(nom) != "aucun")
            su.Execute(QStringLiteral("GRANT %1 ON ALL TABLES IN SCHEMA public TO \"%2\"")
                           .arg(QLatin1String(nom == std::string("lit") ? "SELECT" : "SELECT, INSERT, UPDATE, DELETE"),
                                role));
        // As the accounts' rights are given: on the cellar's tables, none of the program's own.
        su.Execute(QStringLiteral("REVOKE ALL ON vadu_ligne_importee FROM \"%1\"").arg(role));
    }
    // What each statement gave: nothing when refused, else its rows.
    const auto essaie = [&](const char* nom, const QString& sql) -> std::optional<qsizetype> {
        adodb::pg::Connection psql;
        psql.Open(baseServeur + QStringLiteral(" user=") + base + u'_' + QLatin1String(nom));
        try {
            if (sql.startsWith(u"BEGIN")) {
                psql.ExecuteScript(sql);
                return 0;
            }
            return psql.Execute(sql).rows.size();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const struct {
        const char* login;
        const char* sql;
        std::optional<qsizetype> donne;
    } cas[] = {
        {"ecrit", "INSERT INTO vadu_ligne_importee VALUES (0, 1)", 0},
        {"ecrit", "UPDATE vadu_ligne_importee SET cle = cle + 2", std::nullopt},
        {"ecrit", "UPDATE vadu_ligne_importee SET nombre = 1000", std::nullopt},
        {"ecrit", "DELETE FROM vadu_ligne_importee", std::nullopt},
        {"ecrit", "TRUNCATE vadu_ligne_importee", std::nullopt},
        {"ecrit", "INSERT INTO vadu_ligne_importee VALUES (1, 0)", std::nullopt},
        {"lit", "SELECT * FROM vadu_ligne_importee", 16},  // each run's lines, wines and values, and 0
        {"lit", "INSERT INTO vadu_ligne_importee VALUES (2, 1)", std::nullopt},
        {"lit", "BEGIN; LOCK TABLE vadu_ligne_importee IN ACCESS EXCLUSIVE MODE; COMMIT", std::nullopt},
        {"lit", "BEGIN; LOCK TABLE vadu_ligne_importee IN SHARE MODE; COMMIT", std::nullopt},
        {"lit", "SELECT * FROM vadu_ligne_importee FOR UPDATE", std::nullopt},
        {"lit", "SELECT * FROM vadu_ligne_importee FOR SHARE", std::nullopt},
        {"aucun", "SELECT * FROM vadu_ligne_importee", 0},
        {"aucun", "INSERT INTO vadu_ligne_importee VALUES (3, 1)", std::nullopt},
        {"aucun", "BEGIN; LOCK TABLE vadu_ligne_importee IN ACCESS EXCLUSIVE MODE; COMMIT", std::nullopt},
        {"ecrit", "BEGIN; LOCK TABLE vadu_ligne_importee IN ROW EXCLUSIVE MODE; COMMIT", 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.login) + ": " + c.sql);
        EXPECT_EQ(essaie(c.login, QString::fromLatin1(c.sql)), c.donne);
    }
    EXPECT_EQ(Rangees(cles), QStringLiteral("0:1,") + avant);
}

}  // namespace
