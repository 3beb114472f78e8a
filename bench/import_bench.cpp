// Times the import of generated lines (half new wines, half added to existing
// stock lines) into a copy of a large cellar through the import run, beside
// raw SQLite doing the same look-ups and writes with prepared statements in one
// transaction on another copy, and on a copy without the number guards (the
// triggers that keep numbers finite), in the same run; the best of five
// rounds, the sides by turns.
//
//   import_bench FILE [--lines N] [--keys N] [--ours] [--cp1252]   (FILE made by gen_cellar; default
//                                             10,000 lines; --keys: N keys of lines other runs stored
//                                             already in the cellar; --ours: the import alone, for a
//                                             profiler; --cp1252: the list written in Windows-1252 and
//                                             read in that code page, as chosen in the import window)
//   import_bench FILE --server [CONNINFO] [--lines N] [--keys N] [--statements] [--writers N]
// --server: the import into a copy of FILE on a PostgreSQL server (CONNINFO, libpq's
// connection string, or a throwaway cluster) beside the import into a file copy, by turns,
// then the statements of one more import on the server (--statements: every text, not
// the 8 most run). --writers: the same again while N other users save stock lines of
// the cellar on the server, each every 0 to 800 ms.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <sqlite3.h>

#include "Enregistreurs.h"
#include "Mesure.h"
#include "Programme.h"
#include "Serveur.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "import/Import.h"
#include "import/LignesConnues.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"

namespace {

struct Vin {
    QString pays, region, app, cru;
};

// Columns: country, region, appellation, supplier, wine, colour, container,
// vintage, classification, price, out, stock, in.
QString Ligne(const Vin& v, int i)
{
    return QStringLiteral(
               "%1;%2;%3;Fournisseur %4;%5;Couleur %6;Bouteille;%7;Classement %8;%9,50;0;%10;%10\n")
        .arg(v.pays, v.region, v.app)
        .arg(i % 20)
        .arg(v.cru)
        .arg(i % 4)
        .arg(2000 + i % 20)
        .arg(i % 5)
        .arg(10 + i % 30)
        .arg(1 + i % 12);
}

// The raw side: the same eleven look-ups, classification, movements and stock line.
class Brut {
public:
    explicit Brut(sqlite3* db) : m_db(db) {}
    ~Brut()
    {
        for (auto& [k, st] : m_cache)
            sqlite3_finalize(st);
    }
    sqlite3_stmt* st(const char* sql)
    {
        auto& s = m_cache[sql];
        if (!s)
            sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }
    // As the import does, each name (under its parent) is looked up or added
    // once, then remembered.
    long long id(const char* select, const char* insert, const QByteArray& nom, long long parent = -1,
                 bool* ajoute = nullptr)
    {
        auto& connu = m_ids[{select, nom, parent}];
        if (connu == 0)
            connu = trouveOuAjoute(select, insert, nom, parent, ajoute);
        return connu;
    }
    long long trouveOuAjoute(const char* select, const char* insert, const QByteArray& nom, long long parent,
                             bool* ajoute)
    {
        sqlite3_stmt* s = st(select);
        sqlite3_bind_text(s, 1, nom.constData(), nom.size(), SQLITE_STATIC);
        if (parent >= 0)
            sqlite3_bind_int64(s, 2, parent);
        if (sqlite3_step(s) == SQLITE_ROW)
            return sqlite3_column_int64(s, 0);
        if (ajoute)
            *ajoute = true;
        sqlite3_stmt* i = st(insert);
        sqlite3_bind_text(i, 1, nom.constData(), nom.size(), SQLITE_STATIC);
        if (parent >= 0)
            sqlite3_bind_int64(i, 2, parent);
        sqlite3_step(i);
        return sqlite3_last_insert_rowid(m_db);
    }
    void ligne(const QStringList& f)
    {
        const QByteArray b[] = {f[0].toUtf8(), f[1].toUtf8(), f[2].toUtf8(), f[3].toUtf8(), f[4].toUtf8(),
                                f[5].toUtf8(), f[6].toUtf8(), f[7].toUtf8(), f[8].toUtf8()};
        id("SELECT Art_Id FROM Art WHERE ArtLib = ?", "INSERT INTO Art (ArtLib, ArtMaj) VALUES (?, 'x')",
           " ");
        id("SELECT Tit_Id FROM Titre WHERE TitLib = ?", "INSERT INTO Titre (TitLib, TitMaj) VALUES (?, 'x')",
           ".");
        id("SELECT Fou_Id FROM Fournisseur WHERE FouNom = ?",
           "INSERT INTO Fournisseur (FouNom, FouAdr, FouCPo, FouVil, FouTel, FouFax, FouObs, TFo_Id, FouMaj) "
           "VALUES (?, ' ', ' ', ' ', ' ', ' ', ' ', 1, 'x')",
           b[3]);
        const long long cat = id("SELECT Cat_Id FROM Categ WHERE CatLib = ?",
                                 "INSERT INTO Categ (CatLib, CatLAb, CatMaj) VALUES (?, ' ', 'x')", b[5]);
        const long long cnt =
            id("SELECT Cnt_Id FROM Cont WHERE CntLib = ?",
               "INSERT INTO Cont (CntLib, CntLAb, CntVol, CntMaj) VALUES (?, ' ', 0, 'x')", b[6]);
        const long long mil = id("SELECT Mil_Id FROM Mill WHERE MilLib = ?",
                                 "INSERT INTO Mill (MilLib, MilMaj) VALUES (?, 'x')", b[7]);
        const long long cla =
            id("SELECT Cla_Id FROM Classement WHERE ClaLib = ?",
               "INSERT INTO Classement (ClaLib, ClaLab, ClaMaj) VALUES (?, ' ', 'x')", b[8]);
        const long long pay = id("SELECT Pay_Id FROM Pays WHERE PayLib = ?",
                                 "INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES (?, ' ', 'x')", b[0]);
        const long long ter =
            id("SELECT Ter_Id FROM Terroir WHERE TerLib = ? AND Pay_Id = ?",
               "INSERT INTO Terroir (TerLib, Pay_Id, TerLab, TerMaj) VALUES (?, ?, ' ', 'x')", b[1], pay);
        const long long app = id(
            "SELECT App_Id FROM App WHERE AppLib = ? AND Ter_Id = ?",
            "INSERT INTO App (AppLib, Ter_Id, Pay_Id, AppLab, AppMaj) VALUES (?, ?, 1, ' ', 'x')", b[2], ter);
        // As the import does, a wine just added has no classification or stock line to look up.
        bool neuf = false;
        const long long cru =
            id("SELECT Cru_Id FROM Cru WHERE CruLib = ? AND App_Id = ?",
               "INSERT INTO Cru (CruLib, App_Id, Pay_Id, Ter_Id, Tit_Id, Art_Id, CruLab, CruCom, "
               "Eff_Chk, CruMaj) VALUES (?, ?, 1, 1, 1, 1, ' ', ' ', 0, 'x')",
               b[4], app, &neuf);
        const long long cle[] = {pay, ter, cat, app, cru, mil};
        sqlite3_stmt* s =
            st("SELECT CVn_Id FROM ClaVin WHERE Pay_Id=? AND Ter_Id=? AND Cat_Id=? AND App_Id=? AND "
               "Cru_Id=? AND Mil_Id=?");
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_int64(s, i + 1, cle[i]);
        // A wine and vintage classified once is not looked up again.
        if (m_classes.insert({pay, ter, cat, app, cru, mil}).second &&
            (neuf || sqlite3_step(s) != SQLITE_ROW)) {
            s = st("INSERT INTO ClaVin (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cla_Id, CVnMaj) "
                   "VALUES (?,?,?,?,?,?,?,'x')");
            for (int i = 0; i < 6; ++i)
                sqlite3_bind_int64(s, i + 1, cle[i]);
            sqlite3_bind_int64(s, 7, cla);
            sqlite3_step(s);
        }
        s = st("INSERT INTO Entree (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, "
               "Fou_Id, "
               "QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, Dat1, Dat2, MvEMaj) "
               "VALUES (1,?,?,?,?,?,?,?,0,1,0,?,10,10,'EUR',0,46000,'20261212','202612','x')");
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_int64(s, i + 1, cle[i]);
        sqlite3_bind_int64(s, 7, cnt);
        sqlite3_bind_int(s, 8, f[11].toInt());
        sqlite3_step(s);
        s = st(
            "SELECT Sol_Id FROM Solde WHERE Cli_Id=1 AND Pay_Id=? AND Ter_Id=? AND Cat_Id=? AND App_Id=? AND "
            "Cru_Id=? AND Mil_Id=? AND Cnt_Id=? ORDER BY Sol_Id LIMIT 1");
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_int64(s, i + 1, cle[i]);
        sqlite3_bind_int64(s, 7, cnt);
        if (!neuf && sqlite3_step(s) == SQLITE_ROW) {
            const long long sol = sqlite3_column_int64(s, 0);
            sqlite3_stmt* u =
                st("UPDATE Solde SET QtéCnt = QtéCnt + ?, PrixUn = 10, PrixUE = 10 WHERE Sol_Id = ?");
            sqlite3_bind_int(u, 1, f[11].toInt());
            sqlite3_bind_int64(u, 2, sol);
            sqlite3_step(u);
        } else {
            sqlite3_stmt* i =
                st("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, "
                   "Cnd_Id, QtéCnd, QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) "
                   "VALUES (1,?,?,?,?,?,?,?,0,0,?,10,10,0,0,' ','EUR',0,'x')");
            for (int k = 0; k < 6; ++k)
                sqlite3_bind_int64(i, k + 1, cle[k]);
            sqlite3_bind_int64(i, 7, cnt);
            sqlite3_bind_int(i, 8, f[11].toInt());
            sqlite3_step(i);
        }
    }

private:
    sqlite3* m_db;
    std::map<const char*, sqlite3_stmt*> m_cache;
    std::map<std::tuple<const char*, QByteArray, long long>, long long> m_ids;
    std::set<std::array<long long, 6>> m_classes;
};

// A copy of the cellar holding n keys of lines other runs stored (each
// once, as a file's table holds them); its table made even for none.
bool CopieAvecCles(const QString& source, const QString& copie, int n)
{
    if (!QFile::copy(source, copie))
        return false;
    adodb::Connection c;
    c.Open(copie);
    const QByteArray table = db::CreeTableLignesImportees(c).toUtf8();
    const QByteArray sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                           QByteArray::number(n) + ") INSERT INTO " + table +
                           " (cle, nombre) SELECT random(), 1 FROM n";
    const bool ok = n == 0 || sqlite3_exec(c.Handle(), sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(c.Handle()));
    c.Close();
    return ok;
}

// The raw side of the check before a run: the keys of the list's lines looked
// up one by one in the open cellar's table of the lines stored, by a prepared
// statement in one read transaction (-1: the cellar has no such table). `trouvees`: the keys found.
double RechercheBrute(const std::vector<CleLigne>& cles, int& trouvees)
{
    trouvees = 0;
    const QString table = db::TableLignesImportees(*gCnx);
    if (table.isEmpty())
        return -1;
    QElapsedTimer t;
    t.start();
    // One read transaction: the file's lock taken once.
    sqlite3_exec(gCnx->Handle(), "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT nombre FROM " + table.toUtf8() + " WHERE cle = ?";
    sqlite3_prepare_v2(gCnx->Handle(), sql.constData(), -1, &s, nullptr);
    for (const CleLigne& k : cles) {
        sqlite3_bind_int64(s, 1, import_run::CleEnCave(k));
        if (sqlite3_step(s) == SQLITE_ROW)
            ++trouvees;
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(gCnx->Handle(), "COMMIT", nullptr, nullptr, nullptr);
    return t.nsecsElapsed() / 1e6;
}

// The counts of what an import writes, in a cellar (a file or a server's).
QString Bilan(const QString& cave)
{
    adodb::Connection v;
    v.Open(cave);
    return v
        .Scalar(QStringLiteral("SELECT (SELECT count(*) FROM Cru) || ' ' || (SELECT count(*) FROM ClaVin) || ' ' || "
                               "(SELECT count(*) FROM Entree) || ' ' || (SELECT count(*) FROM Solde) || ' ' || "
                               "(SELECT sum(QtéCnt) FROM Solde)"))
        .toString();
}

// Says when two cellars differ in what the imports wrote.
void MemesLignes(const QString& a, const QString& b)
{
    const QString ba = Bilan(a), bb = Bilan(b);
    if (ba != bb)
        std::printf("the two sides differ: wines, classifications, entries, stock lines, bottles %s against %s\n",
                    ba.toUtf8().constData(), bb.toUtf8().constData());
}

// The import into a copy of the cellar file and into a copy of it on a
// PostgreSQL server, by turns, each round on fresh copies: best of three.
// With writers, then the same again while that many other users save the
// stock lines of the cellar on the server (every 0 to 800 ms each).
int ImportServeur(const QString& source, const QString& conninfo, const ParametresImport& p, int n,
                  bool statements, int ecrivains)
{
    mesure::ServeurBench serveur(conninfo);
    if (!serveur.pret()) {
        std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(serveur.raison()));
        return 2;
    }
    QTemporaryDir dossier;
    const QString modele = QStringLiteral("vadu_import_%1").arg(getpid());
    serveur.copie(source, modele);
    for (const int autres : {0, ecrivains}) {
        double fichier = 1e300, base = 1e300;
        double etatFichier = 1e300, etatBase = 1e300;  // the check before the run
        mesure::TempsCpu::Temps temps;
        int courses = 0, sauvegardes = 0;
        for (int manche = 0; manche < 3; ++manche) {
            const QString nous = dossier.filePath(QStringLiteral("nous%1.mdb").arg(manche));
            if (!QFile::copy(source, nous)) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
                return 1;
            }
            const QString nom = QStringLiteral("%1_%2").arg(modele).arg(manche);
            const QString adresse = serveur.nouvelleBase(nom, modele);
            for (const QString& lieu : {nous, adresse}) {
                mesure::OuvreProgramme(dossier.path(), lieu, 1);
                std::optional<testsupport::Enregistreurs> enregistreurs;
                if (lieu == adresse && autres > 0)
                    enregistreurs.emplace(serveur.conninfo(nom), autres, 800, 50);
                // The lines stored, as the window reads them before the run.
                ParametresImport q = p;
                QElapsedTimer t;
                t.start();
                q.connues = EtatDeLaListe(q).clesStockees;
                double& verifie = lieu == nous ? etatFichier : etatBase;
                verifie = std::min(verifie, t.nsecsElapsed() / 1e6);
                const mesure::TempsCpu cpu(*gCnx);
                t.restart();
                const ResultatImport r = ImporterFichier(q);
                const double ms = t.nsecsElapsed() / 1e6;
                if (lieu == adresse && ms < base)
                    temps = cpu.ecoule();
                if (enregistreurs) {
                    sauvegardes += enregistreurs->faites();
                    enregistreurs.reset();
                    courses += r.courses;
                }
                DB_Close();
                if (!r.lance || r.rejets || r.reprise)
                    std::printf("%s: %d stored, %d refused, stopped at line %d %s\n", qPrintable(LieuAffiche(lieu)),
                                r.stockees, r.rejets, r.reprise, qPrintable(r.erreur));
                double& meilleur = lieu == nous ? fichier : base;
                meilleur = std::min(meilleur, ms);
            }
            if (manche == 0)
                MemesLignes(nous, adresse);
            QFile::remove(nous);
            serveur.supprime(nom);
        }
        mesure::reportServeur(autres == 0 ? QStringLiteral("%1 lines imported").arg(n)
                                          : QStringLiteral("%1 lines, %2 users saving").arg(n).arg(autres),
                              fichier, base);
        mesure::reportTemps(temps);
        mesure::reportServeur(QStringLiteral("  the check of the list before the run"), etatFichier, etatBase);
        std::printf("  lines a second on the server %.0f, on the file %.0f\n", n / (base / 1000), n / (fichier / 1000));
        if (autres > 0)
            std::printf("  their saves %d, races the import lost and ran again %d (three rounds)\n", sauvegardes,
                        courses);
        if (ecrivains == 0)
            break;
    }
    // One more round on the server, untimed, its statements counted.
    const QString nom = modele + QStringLiteral("_compte");
    mesure::OuvreProgramme(dossier.path(), serveur.nouvelleBase(nom, modele), 1);
    mesure::CompteAllers::Compte c;
    {
        mesure::CompteAllers compte(*gCnx);
        ImporterFichier(p);
        c = compte.compte();
    }
    DB_Close();
    serveur.supprime(nom);
    // Each statement that writes a table of the cellar runs its change-notice trigger once.
    long ecritures = 0;
    for (const auto& [fois, texte] : c.parTexte) {
        const QByteArray t = texte.trimmed().toUpper();
        if ((t.startsWith("INSERT") || t.startsWith("UPDATE") || t.startsWith("DELETE") || t.startsWith("COPY")) &&
            !t.contains("VADU_JETON"))
            ecritures += fois;
    }
    std::printf("  statements %ld (%.1f a line), round trips %ld, statements prepared %ld, "
                "statements writing the cellar's tables (change-notice trigger runs) %ld\n",
                c.instructions, double(c.instructions) / n, c.allers, c.preparations, ecritures);
    mesure::reportTextes(c, statements ? 1000 : 8);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* usage =
        "import_bench FILE [--lines N] [--keys N] [--cp1252] [--ours | --raw | --server [CONNINFO] "
        "[--statements] [--writers N]]";
    QString source = mesure::Cave(argc, argv, usage, false);
    if (source.isEmpty())
        return 2;
    int n = 10000;
    int nbCles = -1;        // keys of lines stored before the run (-1: the cellar has no table of them)
    bool nousSeul = false;  // the import alone, for a profiler
    bool brutSeul = false;  // the raw side alone
    bool serveur = false;   // the file beside a server, not beside raw SQLite
    bool textes = false;    // every statement the server ran, not the most run
    int ecrivains = 0;      // other users saving beside the import on the server
    bool page = false;      // the list in Windows-1252, read in that code page
    QString conninfo;
    for (int i = 2; i < argc; ++i) {
        const QByteArray a(argv[i]);
        bool ok = true;
        if (a == "--lines" && i + 1 < argc) {
            n = QByteArray(argv[++i]).toInt(&ok);
            ok = ok && n > 0;
        } else if (a == "--keys" && i + 1 < argc) {
            nbCles = QByteArray(argv[++i]).toInt(&ok);
            ok = ok && nbCles >= 0;
        } else if (a == "--cp1252") {
            page = true;
        } else if (a == "--ours") {
            nousSeul = true;
        } else if (a == "--raw") {
            brutSeul = true;
        } else if (a == "--statements") {
            textes = true;
        } else if (a == "--writers" && i + 1 < argc) {
            ecrivains = QByteArray(argv[++i]).toInt(&ok);
            ok = ok && ecrivains > 0;
        } else if (a == "--server") {
            serveur = true;
            if (i + 1 < argc && argv[i + 1][0] != '-')
                conninfo = QString::fromLocal8Bit(argv[++i]);
        } else {
            ok = false;
        }
        if (!ok || (serveur && (nousSeul || brutSeul)) || ((textes || ecrivains) && !serveur)) {
            std::fprintf(stderr, "usage: %s\n", usage);
            return 2;
        }
    }
    QTemporaryDir dossier;
    // The settings, and the lines the runs note beside them, in the work folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dossier.filePath(QStringLiteral("reglages")));
    try {
        // The lines: existing wines of owner 1's stock, and as many new ones.
        std::vector<Vin> vins;
        {
            adodb::Connection c;
            c.Open(source);
            for (const auto& r : c.Query(
                     QStringLiteral(
                         "SELECT trim(Pays.PayLib), trim(Terroir.TerLib), trim(App.AppLib), trim(Cru.CruLib) "
                         "FROM Cru "
                         "JOIN App ON App.App_Id = Cru.App_Id JOIN Terroir ON Terroir.Ter_Id = Cru.Ter_Id "
                         "JOIN Pays ON Pays.Pay_Id = Cru.Pay_Id ORDER BY Cru.Cru_Id LIMIT ?"),
                     {n / 2}))
                vins.push_back({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()});
        }
        QString csv;
        QList<QStringList> champs;
        for (int i = 0; i < n; ++i) {
            Vin v = vins[static_cast<size_t>(i) % vins.size()];
            if (i % 2)
                v.cru = QStringLiteral("Nouveau vin %1").arg(i);
            const QString l = Ligne(v, i);
            csv += l;
            champs << l.trimmed().split(u';');
        }
        const QString fichierCsv = dossier.filePath(QStringLiteral("lignes.csv"));
        QFile f(fichierCsv);
        f.open(QIODevice::WriteOnly);
        if (page) {
            const TablePage& table = TablePage::De(PageDeCode::Occidentale);
            QByteArray octets(csv.size(), Qt::Uninitialized);
            for (qsizetype i = 0; i < csv.size(); ++i) {
                const int o = table.octet(csv[i]);
                octets[i] = o < 0 ? '?' : char(o);
            }
            f.write(octets);
        } else {
            f.write(csv.toUtf8());
        }
        f.close();

        // The keys of lines stored before, in a copy of the cellar that stands for it.
        if (nbCles >= 0) {
            const QString avecCles = dossier.filePath(QStringLiteral("cles.mdb"));
            QElapsedTimer t;
            t.start();
            if (!CopieAvecCles(source, avecCles, nbCles)) {
                std::fprintf(stderr, "cannot write %d keys into a copy of %s\n", nbCles, argv[1]);
                return 1;
            }
            source = avecCles;
            std::printf("%d keys of lines stored before, written in %.0f ms\n", nbCles, t.nsecsElapsed() / 1e6);
        }

        ParametresImport p;
        p.fichier = fichierCsv;
        p.titres = false;
        p.nbColonnes = 13;
        const int numeros[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15};
        for (int i = 0; i < 13; ++i)
            p.appariement.colonne[numeros[i]] = i;
        p.cliId = 1;
        p.devId = 1;
        if (page)
            p.page = PageDeCode::Occidentale;
        if (serveur)
            return ImportServeur(source, conninfo, p, n, textes, ecrivains);
        // The cellar without its number guards, for the raw side's second figure.
        const QString sansGardes = dossier.filePath(QStringLiteral("sans-gardes.mdb"));
        if (!nousSeul) {
            if (!QFile::copy(source, sansGardes)) {
                std::fprintf(stderr, "cannot copy %s\n", argv[1]);
                return 1;
            }
            adodb::Connection c;
            c.Open(sansGardes);
            adodb::Catalog cat;
            cat.SetActiveConnection(&c);
            for (const QString& t : cat.Tables())
                cat.GuardNumbers(t, false);
            c.Close();
        }
        // The raw side on a fresh copy of a cellar: its time.
        auto brutSur = [&champs](const QString& cave) {
            adodb::Connection c;
            c.Open(cave);
            QElapsedTimer t;
            t.start();
            c.BeginTrans();
            {
                Brut b(c.Handle());
                for (const QStringList& l : champs)
                    b.ligne(l);
            }
            c.CommitTrans();
            const double ms = t.nsecsElapsed() / 1e6;
            c.Close();
            return ms;
        };
        // The best of a few rounds, each on fresh copies: the machine may be busy.
        ResultatImport r;
        double ours = 1e300, raw = 1e300, rawSans = 1e300;
        // What the list holds against the lines stored, before anything is stored
        // (the keys of its lines and the lines known): a new list, then one stored.
        double etatNeuve = 1e300, etatConnue = 1e300;
        double brutNeuve = 1e300, brutConnue = 1e300;  // the same keys looked up raw
        std::vector<CleLigne> clesListe;                // the keys of the list's lines
        for (int manche = 0; manche < 5; ++manche) {
            const QString nous = dossier.filePath(QStringLiteral("nous%1.mdb").arg(manche));
            const QString brut = dossier.filePath(QStringLiteral("brut%1.mdb").arg(manche));
            const QString nu = dossier.filePath(QStringLiteral("nu%1.mdb").arg(manche));
            if (!QFile::copy(source, nous) || (!nousSeul && (!QFile::copy(source, brut) || !QFile::copy(sansGardes, nu)))) {
                std::fprintf(stderr, "cannot copy %s\n", argv[1]);
                return 1;
            }
            if (!brutSeul) {
                mesure::OuvreProgramme(dossier.path(), nous, 1);
                // The check and its raw side by turns, the first of them on a cold connection.
                int trouvees = 0;
                const auto verifie = [&](double& etat, double& cherche) {
                    double b = 0;
                    if (manche % 2)
                        b = RechercheBrute(clesListe, trouvees);
                    QElapsedTimer t;
                    t.start();
                    EtatListe e = EtatDeLaListe(p);
                    etat = std::min(etat, t.nsecsElapsed() / 1e6);
                    clesListe.clear();
                    for (const EtatListe::Ligne& l : e.lignes)
                        clesListe.push_back(l.cle);
                    if (manche % 2 == 0)
                        b = RechercheBrute(clesListe, trouvees);
                    cherche = std::min(cherche, b);
                    return e;
                };
                const EtatListe neuve = verifie(etatNeuve, brutNeuve);
                // The run as the window starts it, told of the lines stored.
                ParametresImport q = p;
                q.connues = neuve.clesStockees;
                QElapsedTimer t;
                t.start();
                r = ImporterFichier(q);
                ours = std::min(ours, t.nsecsElapsed() / 1e6);
                const EtatListe connue = verifie(etatConnue, brutConnue);
                if (trouvees != connue.connues(0))
                    std::printf("keys found raw %d, lines known %d\n", trouvees, connue.connues(0));
                if (neuve.connues(0) != 0 || connue.connues(0) != r.traites - r.rejets)
                    std::printf("lines known: %d before the run, %d after it\n", neuve.connues(0), connue.connues(0));
                OublieLignesStockees();
                DB_Close();
            }
            if (!nousSeul) {
                raw = std::min(raw, brutSur(brut));
                rawSans = std::min(rawSans, brutSur(nu));
                // Every side wrote the same rows.
                if (manche == 0 && !brutSeul) {
                    MemesLignes(nous, brut);
                    MemesLignes(nous, nu);
                }
            }
            for (const QString& copie : {nous, brut, nu})
                QFile::remove(copie);
        }
        if (!r.lance)
            std::printf("not started: %s\n", r.erreur.toUtf8().constData());
        std::printf("%d lines: %d stored, %d refused; %.0f lines per second through the import\n", n,
                    r.traites, r.rejets, n / (ours / 1000));
        if (!brutSeul && brutNeuve < 0) {
            std::printf("the list against the lines stored, before the run: %.0f ms new, %.0f ms once stored\n",
                        etatNeuve, etatConnue);
        } else if (!brutSeul) {
            mesure::report("import", QStringLiteral("check of a new list (%1 lines)").arg(n), etatNeuve, brutNeuve);
            mesure::report("import", QStringLiteral("check of that list once stored"), etatConnue, brutConnue);
        }
        if (brutSeul) {
            std::printf("raw side alone: %.2f ms, without the number guards %.2f ms\n", raw, rawSans);
        } else if (!nousSeul) {
            mesure::report("import", QStringLiteral("%1 lines imported").arg(n), ours, raw);
            mesure::report("import", QStringLiteral("%1 lines, raw without the number guards").arg(n), ours, rawSans);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
