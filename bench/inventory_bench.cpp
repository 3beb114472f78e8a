// Times the inventory sheet on an owner with many stock lines: the query
// walked as the print reads it, beside raw SQLite stepping the same statement
// on the same connection, then the whole sheet printed to PDF, page by page.
//
//   inventory_bench FILE [--lines N] [--owner ID] [--pdf OUT]
// When FILE does not exist it is made with the program's schema and one owner
// holding N stock lines (default 20,000) with a positive balance.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <sqlite3.h>

#include "Mesure.h"
#include "Programme.h"
#include "base/MVadu1.h"
#include "app/MiseEnPage.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "inventory/Inventaire.h"
#include "platform/adodb/Connection.h"
#include "platform/print/PaintPrinter.h"

namespace {

// One owner, 50 countries of 4 regions of 5 appellations, wines and vintages
// enough for n distinct stock lines.
void fabrique(const QString& fichier, int n)
{
    CreeFichierDonnees(fichier);
    adodb::Connection c;
    c.Open(fichier);
    // One transaction spans all the inserts up to CommitTrans; without it each INSERT would commit
    // by itself and filling a large file would take far longer.
    c.BeginTrans();
    c.Execute(QStringLiteral("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) "
                             "VALUES ('Euro','EUR',1,-1,'0',1,'x')"));
    c.Execute(QStringLiteral("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) "
                             "VALUES ('Durand','Claire',' ',1,1,'x')"));
    // The single title, article and container get id 1 because every wine and stock line inserted
    // below carries 1 for Tit_Id, Art_Id and Cnt_Id.
    c.Execute(QStringLiteral("INSERT INTO Titre (TitLib, Tit_Id, TitMaj) VALUES ('.',1,'x')"));
    c.Execute(QStringLiteral("INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES (' ',1,'x')"));
    c.Execute(QStringLiteral("INSERT INTO Cont (CntLib, CntLab, CntVol, Cnt_Id, CntMaj) VALUES ('Bouteille',' ',0.75,1,'x')"));
    for (int k = 1; k <= 4; ++k)
        c.Execute(QStringLiteral("INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES (?,' ',?,'x')"),
                  {QStringLiteral("Couleur %1").arg(k), k});
    for (int m = 1; m <= 20; ++m)
        c.Execute(QStringLiteral("INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES (?,?,'x')"),
                  {QString::number(2000 + m), m});
    // These counters run across the whole fill and are not reset per country, so their ids stay
    // unique. Each loop also tests lignes < n, so the fill stops at n. The loops allow at most 50
    // * 4 * 5 * 5 * 4 = 20,000 lines, and a larger n gives no more; zero or less gives no stock
    // lines.
    int app = 0, cru = 0, lignes = 0;
    for (int p = 1; p <= 50 && lignes < n; ++p) {
        c.Execute(QStringLiteral("INSERT INTO Pays (PayLib, PayLAb, Pay_Id, PayMaj) VALUES (?,' ',?,'x')"),
                  {QStringLiteral("Pays %1").arg(p), p});
        for (int t = 1; t <= 4 && lignes < n; ++t) {
            // Numbers the regions 1 to 200 without a break between countries: p = 3, t = 2 gives
            // 10.
            const int ter = (p - 1) * 4 + t;
            c.Execute(QStringLiteral("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES (?,' ',?,?,'x')"),
                      {QStringLiteral("Région %1").arg(ter), p, ter});
            for (int a = 1; a <= 5 && lignes < n; ++a) {
                ++app;
                c.Execute(QStringLiteral("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) "
                                         "VALUES (?,' ',?,?,?,'x')"),
                          {QStringLiteral("Appellation %1").arg(app), p, ter, app});
                for (int v = 1; v <= 5 && lignes < n; ++v) {
                    ++cru;
                    c.Execute(QStringLiteral("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, "
                                             "Tit_Id, Art_Id, Eff_Chk, CruMaj) VALUES (?,' ',' ',?,?,?,?,1,1,0,'x')"),
                              {QStringLiteral("Château numéro %1").arg(cru), cru, p, ter, app});
                    // The four lines of a wine differ by vintage: m * 5 gives Mil_Id 5, 10, 15 and
                    // 20, all among the 20 vintages inserted above. The colour 1 + cru % 4 stays
                    // within the four Categ rows, and the quantity 1 + lignes % 12 runs from 1 to
                    // 12, so no balance is zero. lignes moves on only after the insert, so the
                    // first line gets quantity 1.
                    for (int m = 1; m <= 4 && lignes < n; ++m, ++lignes)
                        c.Execute(QStringLiteral(
                                      "INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, "
                                      "Cnt_Id, Cnd_Id, QtéCnd, QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, "
                                      "MntOri, SolMaj) VALUES (1,?,?,?,?,?,?,1,0,0,?,?,?,0,0,' ','EUR',0,'x')"),
                                  {p, ter, 1 + cru % 4, app, cru, m * 5, 1 + lignes % 12, 9.5 + m, 9.5 + m});
                }
            }
        }
    }
    c.CommitTrans();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString fichier = mesure::Cave(argc, argv, "inventory_bench FILE [--lines N]", false);
    if (fichier.isEmpty())
        return 2;
    int n = 20000;
    int proprietaire = 1;
    QString sortie;
    // Starts after FILE and stops one short of the end, so argv[i + 1] exists; an option given
    // last without its value is ignored. A --lines value that is not a number becomes 0.
    for (int i = 2; i + 1 < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--lines")
            n = QByteArray(argv[i + 1]).toInt();
        else if (a == "--owner")
            proprietaire = QByteArray(argv[i + 1]).toInt();
        else if (a == "--pdf")
            sortie = QString::fromLocal8Bit(argv[i + 1]);
    }
    // Declared outside the try so that it lasts until main returns; the default PDF is written in
    // it and is deleted with it.
    QTemporaryDir dossier;
    try {
        mesure::PrepareProgramme(dossier.path());
        // An existing file is measured as it stands, and --lines then has no effect. A file made
        // here holds owner 1 only, the default of --owner.
        if (!QFile::exists(fichier))
            fabrique(fichier, n);
        gFicPath = gFicOuvert = fichier;
        Setting_Open();
        gCliId = proprietaire;
        // The id goes into the record before the lookup, which uses it as its key; the names read
        // from gClient below depend on that lookup.
        gClient.Cli_Id = proprietaire;
        Client_FindById(gClient);

        OptionsInv o;
        o.cliId = proprietaire;
        o.prenom = gClient.Prénom.trimmed();
        o.nom = gClient.Nom.trimmed();
        o.qteCnt = true;
        o.prixUn = true;
        o.observation = true;
        // Built from the same options as RequeteInv(o), so both sides of the comparison ask for
        // the same rows.
        const RequeteSql q = RequeteInvSql(o);
        ResultatInv r;
        // Each run replaces r, and the last result is kept for the printing below, whose time
        // therefore includes no query. The sum makes every row be read and gives the loop a result
        // that is used.
        const double ours = mesure::bestMs(3, [&] {
            r = RequeteInv(o);
            long long s = 0;
            for (const auto& l : r.lignes)
                s += l.value(0).toLongLong() + l.value(3).toString().size();
            mesure::sink(s);
        });
        // Preparing, binding and finalizing are inside the timed part, so each run pays for the
        // whole statement. Rows are read and dropped here, not stored.
        const double raw = mesure::bestMs(3, [&] {
            sqlite3_stmt* st = nullptr;
            const QByteArray sql = q.sql.toUtf8();
            sqlite3_prepare_v2(gCnx->Handle(), sql.constData(), -1, &st, nullptr);
            // SQLite numbers parameters from 1, so valeurs[0] goes to parameter 1. The values are
            // bound as integers.
            for (int i = 0; i < q.valeurs.size(); ++i)
                sqlite3_bind_int(st, i + 1, q.valeurs[i].toInt());
            long long s = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                s += sqlite3_column_int64(st, 0);
                // Column 0 was read as an integer above and column 1 is passed over. The rest are
                // converted to QString so that raw SQLite also bears the cost of making Qt
                // strings; a NULL column counts as an empty one.
                for (int c = 2; c < sqlite3_column_count(st); ++c)
                    s += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))).size();
            }
            sqlite3_finalize(st);
            mesure::sink(s);
        });
        std::printf("%zu rows\n", r.lignes.size());
        mesure::report("rsInv", QStringLiteral("inventory query, every row read"), ours, raw);

        const QString pdf = sortie.isEmpty() ? dossier.path() + QStringLiteral("/inventaire.pdf") : sortie;
        // The PDF printer must be installed before CurrentPrinter() is called, since the reference
        // p is used for the whole printing. The page setup also follows it, and ends before the
        // clocks start.
        print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
        print::Printer& p = print::CurrentPrinter();
        const PageInv page = Init_ImprimanteInv(o);
        QElapsedTimer horloge;
        horloge.start();
        QElapsedTimer parPage;
        parPage.start();
        int pageCourante = 1;
        double pire = 0;
        // The callback notices a page's end by the change of p.Page(): going from 1 to 2 records
        // the time spent since the clock started, then restarts it for page 2. The time of
        // processEvents() is part of the figures.
        ImprimeInventaire(p, o, page, r, [&] {
            if (p.Page() != pageCourante) {
                pire = std::max(pire, parPage.nsecsElapsed() / 1e6);
                parPage.restart();
                pageCourante = p.Page();
            }
            QCoreApplication::processEvents();
            return false;
        });
        // Taken before anything is printed to the console. pageCourante starts at 1, so the mean
        // never divides by zero.
        const double total = horloge.nsecsElapsed() / 1e6;
        std::printf("sheet to PDF: %d pages in %.0f ms, mean %.2f ms a page, slowest %.2f ms; PDF %lld kB\n",
                    pageCourante, total, total / pageCourante, pire, QFile(pdf).size() / 1024);
        // This is the peak of the whole process so far, so it also covers the queries and, when
        // the file was made in this run, its making.
        std::printf("peak resident memory %ld kB\n", mesure::memoireKb("VmHWM:"));
    } catch (const std::exception& e) {
        // A failure while preparing, querying or printing ends here with code 1; a missing FILE
        // argument has already returned 2.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
