// The program on a cellar on a PostgreSQL server beside the same program on
// the same cellar in a file, in the same run, by turns: the stock report and
// the entries list (each with its own SQL alone on each engine; the stock
// report again through a relay that delays each way), the entry window opened
// and its eight lists chosen in, straight and through the relay, an entry
// save of 2 bottles in 2 cells through the entry window, its statements and
// round trips counted; the program's text order on the server, by the
// columns its families and lists sort on; and the statements the program
// left idle sends in 20 s (and the bytes, through the relay), with each
// window that tells other users' changes open and once it has closed.
//
//   serveur_bench FILE [--server CONNINFO] [--only report,first,window,save,tcp,order,idle] [--delay MS] [--runs N]
//                 [--statements]                          (FILE made by gen_cellar)
// Without --server, a throwaway cluster is started (and stopped at the end)
// with its socket in a folder of /tmp, as the tests start theirs. --only: the
// parts named (all by default). The relay (tests/support's) listens on
// 127.0.0.1 and reaches the server's TCP port there (the server must listen
// there), holding each chunk MS each way (--delay, default 1). first: at 1, 2
// and 3 ms each way; window: at 0, 1 and 3 ms each way; tcp: the save over
// TCP, straight and through the relay. --runs: of each figure on each turn
// (default 5, at most 10; first: the sessions of each side); --statements:
// the statements of the last save (first: of the reports), and those the idle program
// sends once a window has closed, by text. idle: 20 s a figure, about 4 minutes in all.
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "Instructions.h"
#include "Mesure.h"
#include "Programme.h"
#include "Saisie.h"
#include "Serveur.h"
#include "app/FormBase.h"
#include "app/OuvreFenetres.h"
#include "base/EtatCommandes.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/ListeNoms.h"
#include "db/access/Solde.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/pg/TextKeys.h"
#include "reports/Requetes.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/movements/Mouvements.h"

#include "Relais.h"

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
void Rapports(std::unique_ptr<adodb::Connection>& autre, int cli, int runs, const QString& lien = {})
{
    struct Cas {
        const char* mode;
        const char* quoi;
    };
    std::vector<Cas> cas{{"0", "stock report"}};
    if (lien.isEmpty())
        cas.push_back({"1", "entries list, whole period"});
    for (const Cas& c : cas) {
        double nous[2] = {1e300, 1e300}, sql[2] = {1e300, 1e300};
        long allers = 0;  // of the server's last run
        mesure::CompteAllers::Compte derniers;
        int lignes[2] = {0, 0};
        long long lignesSql[2] = {0, 0};
        for (int tour = 0; tour < 2 * runs; ++tour) {
            mesure::Bascule(autre);
            const int cote = adodb::IsServerAddress(gCnx->File()) ? 1 : 0;
            Client_Open();
            Devise_Open();
            mesure::ChargeProprietaire(cli);
            gModeEtat = QString::fromLatin1(c.mode);
            gFiltreBoire = QStringLiteral("0");
            gTypeMvt = 7;
            if (gModeEtat == u"1")
                Entree_GetPeriod();
            const auto rapport = [] {
                OublieChargement();
                if (gModeEtat == u"1")
                    qqEnt_Std(9);
                else
                    qqEtat_Std(9);
            };
            nous[cote] = std::min(nous[cote], bestMs(1, rapport));
            // The round trips counted in one more run, untimed: libpq's trace
            // writes out every row the server sends, a third of the time of
            // reading them.
            if (cote == 1 && tour >= 2 * runs - 2) {
                mesure::CompteAllers compte(*gCnx);
                rapport();
                derniers = compte.compte();
                allers = derniers.allers;
            }
            lignes[cote] = gNbLignesEtat;
            const TexteRequete q = gModeEtat == u"1" ? TexteEnt_Std(9) : TexteEtat_Std(9);
            sql[cote] = std::min(sql[cote], bestMs(1, [&] { lignesSql[cote] = SqlSeul(q); }));
        }
        if (lignes[0] != lignes[1] || lignesSql[0] != lignesSql[1] || lignes[0] != lignesSql[0])
            std::printf("row counts differ: the program %d / %d, its SQL %lld / %lld\n", lignes[0], lignes[1],
                        lignesSql[0], lignesSql[1]);
        mesure::reportServeur(QStringLiteral("%1 (%2 rows)%3").arg(QLatin1String(c.quoi)).arg(lignes[0]).arg(lien),
                              nous[0], nous[1]);
        std::printf("  round trips on the server: %ld\n", allers);
        if (qEnvironmentVariableIsSet("SERVEUR_BENCH_TEXTES"))
            mesure::reportTextes(derniers, 100);
        mesure::reportServeur(QStringLiteral("  its own SQL alone, through the engine"), sql[0], sql[1]);
    }
}

// The stock report of the owner set up as the bench reads it (mode 0, every
// line with bottles), its rows read again.
void RapportStock()
{
    gModeEtat = QStringLiteral("0");
    gFiltreBoire = QStringLiteral("0");
    gTypeMvt = 7;
    OublieChargement();
    qqEtat_Std(9);
}

// The first stock report of a session (the cellar opened as the program opens
// it, nothing read before), then the same report again, on the file and on
// the server through the relay at each delay, by turns, runs sessions each:
// the best and the median of each, with the ratio to the file's; then the
// round trips of a first and of a next report on the server (one more
// session, untimed).
void PremierRapport(const QString& dossier, const QString& fichier, const QString& adresseRelais,
                    testsupport::Relais& relais, int cli, int runs, bool textes)
{
    struct Cas {
        QString lieu;
        int retardMs;
        std::vector<double> premier, suivant;
        int lignes = 0;
    };
    std::vector<Cas> cas{{fichier, 0, {}, {}}, {adresseRelais, 1, {}, {}}, {adresseRelais, 2, {}, {}}, {adresseRelais, 3, {}, {}}};
    for (int tour = 0; tour < runs; ++tour)
        for (Cas& c : cas) {
            relais.retarde(std::chrono::milliseconds(c.retardMs));
            mesure::OuvreProgramme(dossier, c.lieu, cli);
            c.premier.push_back(bestMs(1, RapportStock));
            c.lignes = gNbLignesEtat;
            c.suivant.push_back(bestMs(1, RapportStock));
            if (gNbLignesEtat != c.lignes)
                std::printf("rows differ between the first report and the next: %d / %d\n", c.lignes,
                            gNbLignesEtat);
            DB_Close();
        }
    relais.retarde(std::chrono::microseconds(0));
    const auto mediane = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const Cas& f = cas.front();
    for (size_t k = 1; k < cas.size(); ++k) {
        const Cas& c = cas[k];
        if (c.lignes != f.lignes)
            std::printf("row counts differ: the file %d, the server %d\n", f.lignes, c.lignes);
        for (const auto& [quoi, fic, serv] :
             {std::tuple{"first of a session", &f.premier, &c.premier}, std::tuple{"next", &f.suivant, &c.suivant}}) {
            const QString titre =
                QStringLiteral("stock report, %1, %2 ms each way").arg(QLatin1String(quoi)).arg(c.retardMs);
            mesure::reportServeur(titre + QStringLiteral(", best"), *std::min_element(fic->begin(), fic->end()),
                                  *std::min_element(serv->begin(), serv->end()));
            mesure::reportServeur(titre + QStringLiteral(", median"), mediane(*fic), mediane(*serv));
        }
    }
    // Round trips: what a first report sends, then a next one.
    mesure::OuvreProgramme(dossier, adresseRelais, cli);
    for (const char* quoi : {"first", "next"}) {
        const qint64 recus = relais.comptes().livresAuClient;
        mesure::CompteAllers compte(*gCnx);
        RapportStock();
        const mesure::CompteAllers::Compte n = compte.compte();
        std::printf("  the %s report of a session (%d rows): statements %ld, round trips %ld, %ld prepared, "
                    "%lld kB from the server\n",
                    quoi, gNbLignesEtat, n.instructions, n.allers, n.preparations,
                    (relais.comptes().livresAuClient - recus) / 1024);
        if (textes)
            mesure::reportTextes(n, 1000);
    }
    DB_Close();
}

// The names the entry window's eight lists are chosen by: a stock line of
// the owner's, and the supplier of its last entry.
struct ChoixEntree {
    QString pays, region, appellation, vin, fournisseur, couleur, contenant, millesime;
};
ChoixEntree ChoixDeLigne(const QString& fichier, int cli)
{
    adodb::Connection c;
    c.Open(fichier);
    const auto lignes = c.Query(
        QStringLiteral("SELECT Pays.PayLib, Terroir.TerLib, App.AppLib, Cru.CruLib, Fournisseur.FouNom, "
                       "Categ.CatLib, Cont.CntLib, Mill.MilLib FROM Solde "
                       "JOIN Pays ON Pays.Pay_Id = Solde.Pay_Id JOIN Terroir ON Terroir.Ter_Id = Solde.Ter_Id "
                       "JOIN App ON App.App_Id = Solde.App_Id JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id "
                       "JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id JOIN Cont ON Cont.Cnt_Id = Solde.Cnt_Id "
                       "JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id "
                       "JOIN Entree ON Entree.MvE_Id = (SELECT max(MvE_Id) FROM Entree e WHERE e.Cli_Id = Solde.Cli_Id "
                       "AND e.Cru_Id = Solde.Cru_Id AND e.Mil_Id = Solde.Mil_Id AND e.Cat_Id = Solde.Cat_Id "
                       "AND e.Cnt_Id = Solde.Cnt_Id) "
                       "JOIN Fournisseur ON Fournisseur.Fou_Id = Entree.Fou_Id "
                       "WHERE Solde.Cli_Id = ? ORDER BY Solde.Sol_Id LIMIT 1"),
        {cli});
    if (lignes.empty())
        return {};
    QStringList n;
    for (const QVariant& v : lignes.front())
        n << famille::NomLu(v);
    return {n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]};
}

// What one operation of the entry window costs: its time at best and at worst,
// and the round trips it made (0 on the file).
struct Operation {
    double total = 0, pire = 0;
    long allers = 0;
    int fois = 0;
    mesure::CompteAllers::Compte derniere;  // the statements of its last run
};

// The entry window opened, its eight lists chosen in (country to vintage) and
// closed, runs times, on the open cellar; each operation timed, and on a
// server its round trips counted.
std::vector<Operation> FenetreEntree(const ChoixEntree& choix, int runs)
{
    const bool serveur = adodb::IsServerAddress(gCnx->File());
    std::vector<Operation> ops(9);
    const auto mesure = [&](size_t k, const std::function<void()>& f) {
        std::unique_ptr<mesure::CompteAllers> compte;
        if (serveur)
            compte = std::make_unique<mesure::CompteAllers>(*gCnx);
        QElapsedTimer t;
        t.start();
        f();
        const double ms = t.nsecsElapsed() / 1e6;
        Operation& o = ops[k];
        o.total += ms;
        o.pire = std::max(o.pire, ms);
        ++o.fois;
        if (compte) {
            o.derniere = compte->compte();
            o.allers += o.derniere.allers;
        }
    };
    for (int i = 0; i < runs; ++i) {
        gSolIdSel = 0;
        std::unique_ptr<Fvadu2> w;
        mesure(0, [&] {
            w = std::make_unique<Fvadu2>();
            w->Load();
        });
        const std::pair<QComboBox*, const QString*> listes[] = {
            {w->LPays, &choix.pays},      {w->LTer, &choix.region},        {w->LApp, &choix.appellation},
            {w->LCru, &choix.vin},        {w->LFou, &choix.fournisseur},   {w->LCou, &choix.couleur},
            {w->LCnt, &choix.contenant}, {w->LMil, &choix.millesime}};
        for (size_t k = 0; k < std::size(listes); ++k) {
            const auto [liste, nom] = listes[k];
            mesure(k + 1, [&] { mvt::SelectionnePar(liste, *nom); });
            if (liste->currentIndex() < 0) {
                std::fprintf(stderr, "serveur_bench: '%s' is not in the list %s\n", qPrintable(*nom),
                             qPrintable(liste->objectName()));
                std::exit(3);
            }
        }
        w->close();
    }
    return ops;
}

// The entry window on the file, then on the server straight and through the
// relay at 0, 1 and 3 ms each way: each operation's mean, its worst, and its
// round trips.
void Fenetre(const QString& dossier, const QString& fichier, const QString& adresse,
             const QString& adresseRelais, testsupport::Relais& relais, int runs, bool textes)
{
    const int cli = 1;
    const ChoixEntree choix = ChoixDeLigne(fichier, cli);
    if (choix.pays.isEmpty()) {
        std::fprintf(stderr, "serveur_bench: owner %d has no stock line\n", cli);
        std::exit(3);
    }
    ui::setFailureHandler([](const QString& m) {
        std::fprintf(stderr, "serveur_bench: unexpected %s\n", qPrintable(m));
        std::exit(3);
    });
    const char* const noms[] = {"opening", "country", "region", "appellation", "wine",
                                "supplier", "colour", "container", "vintage"};
    struct Cas {
        QString quoi, lieu;
        int retardMs;
    };
    const Cas cas[] = {{QStringLiteral("file"), fichier, 0},
                       {QStringLiteral("server, local socket"), adresse, 0},
                       {QStringLiteral("server, relay 0 ms each way"), adresseRelais, 0},
                       {QStringLiteral("server, relay 1 ms each way"), adresseRelais, 1},
                       {QStringLiteral("server, relay 3 ms each way"), adresseRelais, 3}};
    double fichierMs[2] = {0, 0};  // the first window's, the next ones'
    for (const Cas& c : cas) {
        relais.retarde(std::chrono::milliseconds(c.retardMs));
        mesure::OuvreProgramme(dossier, c.lieu, cli);
        // The first window of the session (its statements prepared, its
        // families opened), then the next ones.
        const std::vector<Operation> premiere = FenetreEntree(choix, 1);
        const std::vector<Operation> suivantes = FenetreEntree(choix, runs);
        DB_Close();
        for (const auto* ops : {&premiere, &suivantes}) {
            const int n = ops == &premiere ? 1 : runs;
            double somme = 0, pire = 0;
            long allers = 0;
            for (const Operation& o : *ops) {
                somme += o.total / o.fois;
                pire = std::max(pire, o.pire);
                allers += o.allers;
            }
            const bool fich = c.lieu == fichier;
            if (fich)
                fichierMs[ops == &premiere ? 0 : 1] = somme;
            std::printf("entry window, %-28s %-6s %8.2f ms for the 9 operations (worst %7.2f ms), %5.1f round trips",
                        qPrintable(c.quoi), ops == &premiere ? "first" : "next", somme, pire, double(allers) / n);
            const double f = fichierMs[ops == &premiere ? 0 : 1];
            if (!fich)
                std::printf(", ratio %.2f", f > 0 ? somme / f : 0.0);
            std::printf("\n   ");
            for (size_t k = 0; k < ops->size(); ++k) {
                const Operation& o = (*ops)[k];
                std::printf(" %s %.1f", noms[k], o.total / o.fois);
                if (!fich)
                    std::printf(" (%g)", double(o.allers) / n);
            }
            std::printf("\n");
            if (textes && c.lieu == adresse)
                for (size_t k = 0; k < ops->size(); ++k) {
                    std::printf("  %s:\n", noms[k]);
                    mesure::reportTextes((*ops)[k].derniere, 1000);
                }
        }
    }
    relais.retarde(std::chrono::microseconds(0));
}

// The saves of 2 bottles in 2 cells of the rack "Bench" through the entry
// window, on the cellar at lieu opened as the program opens it, in the cells
// of row rangee from the (2 debut + 1)th; the best and the first, and the
// statements of the last.
struct Sauves {
    double premiere = 0, meilleure = 1e300;
    mesure::Instructions instructions;
    mesure::CompteAllers::Compte allers, allersPremiere;
};
Sauves Enregistrements(const QString& dossier, const QString& lieu, int32_t ligne, int runs, QChar rangee,
                       int debut)
{
    Sauves r;
    mesure::OuvreProgramme(dossier, lieu, 1);
    gPlan = true;
    gCoupon = gMesCnf = false;
    const bool serveur = adodb::IsServerAddress(lieu);
    for (int i = 0; i < runs; ++i) {
        const std::unique_ptr<Fvadu2> w =
            mesure::EntreePlacee(ligne,
                                 {QStringLiteral("%1, %2").arg(rangee).arg(2 * (debut + i) + 1),
                                  QStringLiteral("%1, %2").arg(rangee).arg(2 * (debut + i) + 2)},
                                 "serveur_bench");
        double ms = 0;
        if (serveur) {
            mesure::CompteAllers compte(*gCnx);
            ms = bestMs(1, [&] { w->Enregistrer_Entree(); });
            r.allers = compte.compte();
            if (i == 0)
                r.allersPremiere = r.allers;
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

// One place the saves are measured on: the file, or the server's copy
// reached some way; each in row rangee of the rack.
struct Cote {
    QString quoi;  // "" for the file
    QString lieu;
    QChar rangee;
    Sauves s;
};

// The bottles and cells of the stock line at a place.
QString Bilan(const QString& lieu, int32_t ligne)
{
    adodb::Connection c;
    c.Open(lieu);
    return c.Scalar(QStringLiteral("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?"), {ligne}).toString() + u' ' +
           c.Scalar(QStringLiteral("SELECT count(*) FROM RDt WHERE Sol_Id = ?"), {ligne}).toString();
}

// The saves on each place by turns (the file first), each place's first
// save of a session and best; the server's statements and round trips.
void Sauvegarde(const QString& dossier, std::vector<Cote>& cotes, int runs, bool textes)
{
    const QString& fichier = cotes.front().lieu;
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
    // What each place holds before: the server's places share one database.
    QMap<QString, int> saves;
    QMap<QString, QString> avant;
    const auto base = [](const Cote& c) { return c.quoi.isEmpty() ? c.lieu : QStringLiteral("server"); };
    for (const Cote& c : cotes)
        if (!avant.contains(base(c)))
            avant.insert(base(c), Bilan(c.lieu, ligne));
    for (int tour = 0; tour < 2; ++tour)
        for (Cote& c : cotes) {
            const Sauves a = Enregistrements(dossier, c.lieu, ligne, runs, c.rangee, tour * runs);
            saves[base(c)] += runs;
            if (tour == 0) {
                c.s = a;
            }
            c.s.meilleure = std::min(c.s.meilleure, a.meilleure);
        }
    for (const Cote& c : cotes) {
        const QStringList a = avant.value(base(c)).split(u' '), b = Bilan(c.lieu, ligne).split(u' ');
        const int n = 2 * saves.value(base(c));
        if (b.value(0).toInt() != a.value(0).toInt() + n || b.value(1).toInt() != a.value(1).toInt() + n)
            std::printf("%s: bottles and cells %s, %s before, after %d bottles saved\n",
                        qPrintable(c.quoi.isEmpty() ? QStringLiteral("the file") : c.quoi),
                        qPrintable(b.join(u' ')), qPrintable(a.join(u' ')), n);
    }
    const Cote& f = cotes.front();
    std::printf("  statements of the file's save: %ld (%ld in its transaction)\n", f.s.instructions.total,
                f.s.instructions.enTransaction);
    for (size_t k = 1; k < cotes.size(); ++k) {
        const Cote& c = cotes[k];
        mesure::reportServeur(QStringLiteral("save, %1, first of a session").arg(c.quoi), f.s.premiere,
                              c.s.premiere);
        mesure::reportServeur(QStringLiteral("save, %1, best").arg(c.quoi), f.s.meilleure, c.s.meilleure);
        for (const auto* a : {&c.s.allersPremiere, &c.s.allers})
            std::printf("  %s: statements %ld (%ld in its transaction), round trips %ld (%ld), %ld prepared\n",
                        a == &c.s.allers ? "the last" : "the first", a->instructions, a->instructionsTransaction,
                        a->allers, a->allersTransaction, a->preparations);
    }
    if (textes && cotes.size() > 1)
        mesure::reportTextes(cotes.back().s.allers, 1000);
}

// The time of a round trip (SELECT 1, the mean of 200) on a connection to a server address.
double AllerRetour(const QString& lieu)
{
    adodb::Connection c;
    c.Open(lieu);
    c.Scalar(QStringLiteral("SELECT 1"));
    return bestMs(1, [&] {
               for (int i = 0; i < 200; ++i)
                   sink(c.Scalar(QStringLiteral("SELECT 1")).toInt());
           }) /
           200;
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
        const int cote = adodb::IsServerAddress(gCnx->File()) ? 1 : 0;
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

// The statements the program sends the server while the event loop runs
// 20 s and the user does nothing (libpq's trace of the cellar's connection),
// and the bytes all its connections send through the relay meanwhile.
struct Repos {
    mesure::CompteAllers::Compte compte;
    qint64 octets = 0;
};
Repos EnvoisAuRepos(const testsupport::Relais& relais)
{
    // What the last window asked answered first, a reading of the marks too.
    gCnx->Scalar(QStringLiteral("SELECT 1"));
    QEventLoop attente;
    QTimer::singleShot(300, &attente, &QEventLoop::quit);
    attente.exec();
    mesure::CompteAllers compte(*gCnx);
    const qint64 avant = relais.comptes().recusDuClient;
    QEventLoop boucle;
    QTimer::singleShot(20000, &boucle, &QEventLoop::quit);
    boucle.exec();
    return {compte.compte(), relais.comptes().recusDuClient - avant};
}

void Evenements()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The program on the server's copy through the relay (at once), its main
// window shown, idle: alone, then with each window that says when another
// user changed the cellar open, and once that window has been closed by its
// close button; each window with the main window loaded anew on the cellar
// opened anew.
void AuRepos(const QString& dossier, const QString& adresse, const testsupport::Relais& relais, bool textes)
{
    const int cli = 1;
    ui::setFailureHandler([](const QString& m) {
        std::fprintf(stderr, "serveur_bench: unexpected %s\n", qPrintable(m));
        std::exit(3);
    });
    Fvadu1_BrancheTout();
    Fvadu1* principale = nullptr;
    const auto demarre = [&] {
        mesure::OuvreProgramme(dossier, adresse, cli);
        principale = new Fvadu1;
        principale->Load();
        principale->show();
        Evenements();
    };
    const auto arrete = [&] {
        gFinProg = true;
        gModifBase = QStringLiteral("0");  // no backup offered
        principale->Unload();
        delete principale;
        Evenements();
        gFinProg = false;
        DB_Close();
    };
    const auto surLaLigne = [cli](const char* nom) {
        return [cli, nom](Fvadu1* p) {
            gSolIdSel = gSolId =
                gCnx->Scalar(QStringLiteral("SELECT min(Sol_Id) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0"),
                             {cli})
                    .toInt();
            gSolde = Rec_Solde{};
            gSolde.Sol_Id = gSolId;
            Solde_FindById(gSolde);
            OuvreFenetre(QLatin1String(nom), p);
        };
    };
    const auto commande = [](const char* nom) {
        return [nom](Fvadu1* p) { p->Commande_Click(QLatin1String(nom)); };
    };
    const struct {
        const char* quoi;
        const char* nom;
        std::function<void(Fvadu1*)> ouvre;
    } fenetres[] = {{"wine sheet (Browse > Wines)", "Fvadu4", commande("MECo")},
                    {"stock sheet of a line", "Fvadu41", surLaLigne("Fvadu41")},
                    {"cellar book of a line", "FvaduM", surLaLigne("FvaduM")},
                    {"wine history", "Fvadu40", commande("MECHi")},
                    {"undo a movement", "Fvadu31", commande("MSSup")},
                    {"stock report", "Fvadu5", commande("MEStd")}};
    const auto textesDe = [textes](const mesure::CompteAllers::Compte& c) {
        if (textes)
            mesure::reportTextes(c, 3);
    };
    std::printf("statements sent in 20 s by the program left idle (bytes through the relay):\n");
    std::printf("  %-30s %20s %20s\n", "window", "while open", "once closed");
    const auto figure = [](const Repos& r) {
        return QStringLiteral("%1 (%2 B)").arg(r.compte.instructions).arg(r.octets).toStdString();
    };
    demarre();
    const Repos seule = EnvoisAuRepos(relais);
    std::printf("  %-30s %20s %20s\n", "none (the main window alone)", "", figure(seule).c_str());
    textesDe(seule.compte);
    std::fflush(stdout);
    arrete();
    for (const auto& w : fenetres) {
        demarre();
        w.ouvre(principale);
        Evenements();
        auto* f = FormBase::Forme(QLatin1String(w.nom));
        if (!f || !f->isVisible()) {
            std::fprintf(stderr, "serveur_bench: %s did not open\n", w.nom);
            std::exit(3);
        }
        const Repos ouverte = EnvoisAuRepos(relais);
        // As the user closes it: the report by its menu's Close.
        if (auto* fin = f->findChild<QAction*>(QStringLiteral("MFin")))
            fin->trigger();
        else if (QAbstractButton* b = f->boutonAnnuler())
            b->click();
        Evenements();
        if (FormBase::Forme(QLatin1String(w.nom))) {
            std::fprintf(stderr, "serveur_bench: %s did not close\n", w.nom);
            std::exit(3);
        }
        const Repos fermee = EnvoisAuRepos(relais);
        std::printf("  %-30s %20s %20s\n", w.quoi, figure(ouverte).c_str(), figure(fermee).c_str());
        textesDe(fermee.compte);
        std::fflush(stdout);
        arrete();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* usage = "serveur_bench FILE [--server CONNINFO] [--only report,first,window,save,tcp,order,idle] [--delay MS] "
                        "[--runs N] [--statements]   (FILE made by gen_cellar)";
    const QString cave = mesure::Cave(argc, argv, usage);
    if (cave.isEmpty())
        return 2;
    QString conninfo;
    QStringList seules;
    double retardMs = 1;  // each way, through the relay
    bool textes = false;  // the statements of the last save, by text
    int runs = 5;         // of each figure, each turn
    for (int i = 2; i < argc; ++i) {
        bool ok = true;
        if (!std::strcmp(argv[i], "--server") && i + 1 < argc) {
            conninfo = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
            seules = QString::fromLocal8Bit(argv[++i]).split(u',');
            for (const QString& p : std::as_const(seules))
                ok = ok && QStringList{QStringLiteral("report"), QStringLiteral("first"), QStringLiteral("window"),
                                         QStringLiteral("save"),
                                         QStringLiteral("tcp"), QStringLiteral("order"), QStringLiteral("idle")}
                                   .contains(p);
        } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = QByteArray(argv[++i]).toInt(&ok);
            ok = ok && runs > 0 && runs <= 10;  // 2 cells a save, 40 in a row
        } else if (!std::strcmp(argv[i], "--statements")) {
            textes = true;
        } else if (!std::strcmp(argv[i], "--delay") && i + 1 < argc) {
            retardMs = QByteArray(argv[++i]).toDouble(&ok);
            ok = ok && retardMs >= 0 && retardMs <= 1000;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "usage: %s\n", usage);
            return 2;
        }
    }
    const auto partie = [&seules](const char* nom) {
        return seules.isEmpty() || seules.contains(QLatin1String(nom));
    };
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
        const QString nom = QStringLiteral("vadu_bench_%1").arg(getpid());
        const QString adresse = serveur.copie(fichier, nom);
        std::printf("PostgreSQL %s; %s copied to the server in %.0f ms\n", qPrintable(serveur.version()),
                    qPrintable(QFileInfo(cave).fileName()), t.nsecsElapsed() / 1e6);

        // The relay on 127.0.0.1 to the server's TCP port, delaying as each part says.
        testsupport::Relais relais(QStringLiteral("port=%1").arg(serveur.port()));
        if (!relais.pret()) {
            std::fprintf(stderr, "the relay cannot listen on 127.0.0.1\n");
            return 1;
        }
        const QString adresseRelais = serveur.adresseTcp(nom, relais.port());
        const auto retard = std::chrono::microseconds(qRound64(retardMs * 1000));
        if (partie("report")) {
            mesure::OuvreFichier(fichier);
            const int cli = mesure::ProprietairePrincipal(*gCnx);
            auto autre = std::make_unique<adodb::Connection>();
            autre->Open(adresse);
            Rapports(autre, cli, runs);
            autre = std::make_unique<adodb::Connection>();
            relais.retarde(retard);
            autre->Open(adresseRelais);
            Rapports(autre, cli, runs, QStringLiteral(", %1 ms each way").arg(retardMs));
            relais.retarde(std::chrono::microseconds(0));
            DB_Close();
        }
        if (partie("first")) {
            ui::setFailureHandler([](const QString& m) {
                std::fprintf(stderr, "serveur_bench: unexpected %s\n", qPrintable(m));
                std::exit(3);
            });
            PremierRapport(dossier.path(), fichier, adresseRelais, relais,
                           mesure::ProprietairePrincipal(fichier), runs, textes);
        }
        if (partie("window"))
            Fenetre(dossier.path(), fichier, adresse, adresseRelais, relais, runs, textes);
        if (partie("idle"))
            AuRepos(dossier.path(), adresseRelais, relais, textes);
        if (partie("order")) {
            mesure::OuvreFichier(fichier);
            auto autre = std::make_unique<adodb::Connection>();
            autre->Open(adresse);
            Ordre(autre, adresse, runs);
            DB_Close();
        }
        if (partie("save") || partie("tcp")) {
            // The file, then the server on its socket, on 127.0.0.1's TCP port,
            // and through a relay on 127.0.0.1 that holds each chunk each way.
            std::vector<Cote> cotes{{QString(), fichier, u'A', {}}};
            if (partie("save"))
                cotes.push_back({QStringLiteral("local socket"), adresse, u'A', {}});
            if (partie("tcp")) {
                relais.retarde(retard);
                cotes.push_back({QStringLiteral("TCP"), serveur.adresseTcp(nom, serveur.port()), u'B', {}});
                cotes.push_back({QStringLiteral("TCP, %1 ms each way").arg(retardMs), adresseRelais, u'C', {}});
            }
            Sauvegarde(dossier.path(), cotes, runs, textes);
            if (partie("tcp"))
                std::printf("a round trip (SELECT 1, mean of 200): local socket %.3f ms, TCP %.3f ms, "
                            "through the relay %.3f ms\n",
                            AllerRetour(adresse), AllerRetour(cotes[cotes.size() - 2].lieu),
                            AllerRetour(cotes.back().lieu));
        }
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "%s (%s)\n", qPrintable(e.description), qPrintable(e.source));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
