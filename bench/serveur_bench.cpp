// The program on a cellar on a PostgreSQL server beside the same program on
// the same cellar in a file, in the same run, by turns: the stock report and
// the entries list (each with its own SQL alone on each engine), and an entry
// save of 2 bottles in 2 cells through the entry window, its statements and
// round trips counted; and the program's text order on the server, by the
// columns its families and lists sort on.
//
//   serveur_bench FILE [--server CONNINFO] [--only report|save|order]   (FILE made by gen_cellar)
// Without --server, a throwaway cluster is started (and stopped at the end)
// with its socket in a folder of /tmp, as the tests start theirs.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstring>

#include "Instructions.h"
#include "Mesure.h"
#include "Programme.h"
#include "Saisie.h"
#include "Serveur.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/pg/TextKeys.h"
#include "reports/Requetes.h"

namespace {

using mesure::bestMs;
using mesure::sink;

// A report's own SQL through the open connection's engine, every column of
// every row read; its rows.
long long SqlSeul(const TexteRequete& q)
{
    std::unique_ptr<adodb::Statement> s = gCnx->Driver().Prepare(q.sql, "serveur_bench");
    for (int i = 0; i < q.params.size(); ++i)
        s->Bind(i + 1, q.params[i]);
    long long lignes = 0;
    while (s->Step()) {
        long long n = 0;
        for (int c = 0, nc = s->ColumnCount(); c < nc; ++c)
            n += s->Type(c) == adodb::ValueType::Text ? s->Text(c).size() : s->Integer(c);
        sink(n);
        ++lignes;
    }
    return lignes;
}

// The stock report and the entries list of the owner, each side by turns.
void Rapports(std::unique_ptr<adodb::Connection>& autre, int cli, int runs)
{
    struct Cas {
        const char* mode;
        const char* quoi;
    };
    for (const Cas& c : {Cas{"0", "stock report"}, Cas{"1", "entries list, whole period"}}) {
        double nous[2] = {1e300, 1e300}, sql[2] = {1e300, 1e300};
        int lignes[2] = {0, 0};
        long long lignesSql[2] = {0, 0};
        for (int tour = 0; tour < 2 * runs; ++tour) {
            mesure::Bascule(autre);
            const int cote = EstAdresseServeur(gCnx->File()) ? 1 : 0;
            Client_Open();
            Devise_Open();
            mesure::ChargeProprietaire(cli);
            gModeEtat = QString::fromLatin1(c.mode);
            gFiltreBoire = QStringLiteral("0");
            gTypeMvt = 7;
            if (gModeEtat == u"1")
                Entree_GetPeriod();
            nous[cote] = std::min(nous[cote], bestMs(1, [&] {
                                      OublieChargement();
                                      if (gModeEtat == u"1")
                                          qqEnt_Std(9);
                                      else
                                          qqEtat_Std(9);
                                  }));
            lignes[cote] = gNbLignesEtat;
            const TexteRequete q = gModeEtat == u"1" ? TexteEnt_Std(9) : TexteEtat_Std(9);
            sql[cote] = std::min(sql[cote], bestMs(1, [&] { lignesSql[cote] = SqlSeul(q); }));
        }
        if (lignes[0] != lignes[1] || lignesSql[0] != lignesSql[1] || lignes[0] != lignesSql[0])
            std::printf("row counts differ: the program %d / %d, its SQL %lld / %lld\n", lignes[0], lignes[1],
                        lignesSql[0], lignesSql[1]);
        mesure::reportServeur(QStringLiteral("%1 (%2 rows)").arg(QLatin1String(c.quoi)).arg(lignes[0]), nous[0], nous[1]);
        mesure::reportServeur(QStringLiteral("  its own SQL alone, through the engine"), sql[0], sql[1]);
    }
}

// The saves of 2 bottles in 2 cells of the rack "Bench" through the entry
// window, on the cellar at lieu opened as the program opens it; the best and
// the first, and the statements of the last.
struct Sauves {
    double premiere = 0, meilleure = 1e300;
    mesure::Instructions instructions;
    mesure::CompteAllers::Compte allers;
};
Sauves Enregistrements(const QString& dossier, const QString& lieu, int32_t ligne, int runs, int debut)
{
    Sauves r;
    mesure::OuvreProgramme(dossier, lieu, 1);
    gPlan = true;
    gCoupon = gMesCnf = false;
    const bool serveur = EstAdresseServeur(lieu);
    for (int i = 0; i < runs; ++i) {
        const std::unique_ptr<Fvadu2> w =
            mesure::EntreePlacee(ligne,
                                 {QStringLiteral("A, %1").arg(2 * (debut + i) + 1),
                                  QStringLiteral("A, %1").arg(2 * (debut + i) + 2)},
                                 "serveur_bench");
        double ms = 0;
        if (serveur) {
            mesure::CompteAllers compte(*gCnx);
            ms = bestMs(1, [&] { w->Enregistrer_Entree(); });
            r.allers = compte.compte();
        } else {
            mesure::CompteInstructions compte(gCnx->Handle());
            ms = bestMs(1, [&] { w->Enregistrer_Entree(); });
            r.instructions = compte.compte();
        }
        if (i == 0)
            r.premiere = ms;
        r.meilleure = std::min(r.meilleure, ms);
    }
    DB_Close();
    return r;
}

void Sauvegarde(const QString& dossier, const QString& fichier, const QString& adresse, int runs)
{
    int32_t ligne = 0;
    {
        adodb::Connection c;
        c.Open(fichier);
        ligne = c.Scalar(QStringLiteral("SELECT Sol_Id FROM Solde WHERE Cli_Id = 1 ORDER BY Sol_Id LIMIT 1")).toInt();
    }
    ui::setFailureHandler([](const QString& m) {
        std::fprintf(stderr, "serveur_bench: unexpected %s\n", qPrintable(m));
        std::exit(3);
    });
    // By turns, each side's first save (its statements prepared) and best.
    Sauves f, s;
    for (int tour = 0; tour < 2; ++tour) {
        const Sauves a = Enregistrements(dossier, fichier, ligne, runs, tour * runs);
        const Sauves b = Enregistrements(dossier, adresse, ligne, runs, tour * runs);
        if (tour == 0) {
            f = a;
            s = b;
        }
        f.meilleure = std::min(f.meilleure, a.meilleure);
        s.meilleure = std::min(s.meilleure, b.meilleure);
    }
    QString bilans[2];
    for (int k = 0; k < 2; ++k) {
        adodb::Connection c;
        c.Open(k == 0 ? fichier : adresse);
        bilans[k] = c.Scalar(QStringLiteral("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?"), {ligne}).toString() +
                    u' ' + c.Scalar(QStringLiteral("SELECT count(*) FROM RDt WHERE Sol_Id = ?"), {ligne}).toString();
    }
    if (bilans[0] != bilans[1])
        std::printf("the two sides differ: bottles and cells %s against %s\n", qPrintable(bilans[0]),
                    qPrintable(bilans[1]));
    mesure::reportServeur(QStringLiteral("save of 2 bottles in 2 cells, first of a session"), f.premiere, s.premiere);
    mesure::reportServeur(QStringLiteral("save of 2 bottles in 2 cells, best"), f.meilleure, s.meilleure);
    std::printf("  statements: file %ld (%ld in its transaction); server %ld (%ld in its transaction), "
                "round trips %ld (%ld)\n",
                f.instructions.total, f.instructions.enTransaction, s.allers.instructions,
                s.allers.instructionsTransaction, s.allers.allers, s.allers.allersTransaction);
}

// One round of the figures below.
void OrdreUneFois(adodb::pg::Connection& c, std::unique_ptr<adodb::Connection>& autre, int runs)
{
    struct Colonne {
        const char* table;
        const char* texte;
        const char* id;
    };
    const Colonne colonnes[] = {{"cru", "crulib", "cru_id"},       {"app", "applib", "app_id"},
                                {"fournisseur", "founom", "fou_id"}, {"terroir", "terlib", "ter_id"},
                                {"solde", "empl", "sol_id"}};
    for (const Colonne& k : colonnes) {
        const QString table = QLatin1String(k.table), texte = QLatin1String(k.texte), id = QLatin1String(k.id);
        const qint64 lignes = c.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
        const auto temps = [&](const QString& sql) {
            return bestMs(runs, [&] { sink(qint64(c.Execute(sql).rows.size())); });
        };
        const double cles = temps(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                      .arg(id, table, adodb::pg::OrderTermsOf(texte)));
        const double octets =
            temps(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 COLLATE \"C\"").arg(id, table, texte));
        const double seules = temps(QStringLiteral("SELECT count(%1(%3)) + count(%2(%3)) FROM %4")
                                        .arg(QLatin1String(adodb::pg::kOrderKey),
                                             QLatin1String(adodb::pg::kEqualKey), texte, table));
        const double lecture = temps(QStringLiteral("SELECT count(%1) FROM %2").arg(texte, table));
        std::printf("%s.%s (%lld rows): ids by the keys %.2f ms, by the bytes %.2f ms; "
                    "both keys of every row %.2f ms, the column read %.2f ms\n",
                    k.table, k.texte, lignes, cles, octets, seules, lecture);
    }
    double famille[2] = {1e300, 1e300};
    for (int tour = 0; tour < 2 * runs; ++tour) {
        mesure::Bascule(autre);
        const int cote = EstAdresseServeur(gCnx->File()) ? 1 : 0;
        famille[cote] = std::min(famille[cote], bestMs(1, [&] {
                                     Cru_Close();
                                     Cru_Open();
                                     Cru_MoveFirst(gCru);
                                 }));
    }
    mesure::reportServeur(QStringLiteral("wines' family opened, first wine read"), famille[0], famille[1]);
}


// The program's text order on the server, on the cellar's copy (c) and by
// turns with its file: the ids of a table's rows by a text column, as the
// engine writes ORDER BY on a text (both keys), beside the same ids by the
// text's bytes, and the keys alone worked out for every row; then the wines'
// family opened (its rows' ids by name) on each side. Right after the copy,
// then once the server's maintenance has marked the tables' pages seen by
// everyone (VACUUM): the ordered ids are then read from the order indexes alone.
void Ordre(std::unique_ptr<adodb::Connection>& autre, const QString& adresse, int runs)
{
    adodb::pg::Connection c;
    c.Open(adresse);
    const char* const moments[] = {"right after the copy", "after VACUUM"};
    for (int i = 0; i < 2; ++i) {
        if (i == 1)
            c.ExecuteScript(QStringLiteral("VACUUM cru, app, fournisseur, terroir, solde"));
        std::printf("%s:\n", moments[i]);
        OrdreUneFois(c, autre, runs);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* usage =
        "serveur_bench FILE [--server CONNINFO] [--only report|save|order]   (FILE made by gen_cellar)";
    const QString cave = mesure::Cave(argc, argv, usage);
    if (cave.isEmpty())
        return 2;
    QString conninfo, seule;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--server") && i + 1 < argc) {
            conninfo = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
            seule = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s\n", usage);
            return 2;
        }
    }
    const auto partie = [&seule](const char* nom) { return seule.isEmpty() || seule == QLatin1String(nom); };
    const int runs = 5;
    QTemporaryDir dossier;
    gFicLang = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../English.lang"));
    vb::setSeparators(u'.', u',');
    gFmtDate = QStringLiteral("E");
    mesure::ServeurBench serveur(conninfo);
    if (!serveur.pret()) {
        std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(serveur.raison()));
        return 2;
    }
    try {
        const QString fichier = dossier.filePath(QStringLiteral("cave.mdb"));
        QFile::copy(cave, fichier);
        QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            // An empty rack of owner 1, laid out as the largest one, for the saves.
            adodb::Connection c;
            c.Open(fichier);
            c.Execute(QStringLiteral("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) "
                                     "SELECT 'Bench', Tab, 1, 'x' FROM Rng ORDER BY length(Tab) DESC LIMIT 1"));
        }
        QElapsedTimer t;
        t.start();
        const QString adresse = serveur.copie(fichier, QStringLiteral("vadu_bench_%1").arg(getpid()));
        std::printf("PostgreSQL %s; %s copied to the server in %.0f ms\n", qPrintable(serveur.version()),
                    qPrintable(QFileInfo(cave).fileName()), t.nsecsElapsed() / 1e6);

        if (partie("report")) {
            mesure::OuvreFichier(fichier);
            const int cli = mesure::ProprietairePrincipal(*gCnx);
            auto autre = std::make_unique<adodb::Connection>();
            autre->Open(adresse);
            Rapports(autre, cli, runs);
            DB_Close();
        }
        if (partie("order")) {
            mesure::OuvreFichier(fichier);
            auto autre = std::make_unique<adodb::Connection>();
            autre->Open(adresse);
            Ordre(autre, adresse, runs);
            DB_Close();
        }
        if (partie("save"))
            Sauvegarde(dossier.path(), fichier, adresse, runs);
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "%s (%s)\n", qPrintable(e.description), qPrintable(e.source));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
