// Times the conversion of the busiest owner's prices (every stock line, entry
// and exit, in one transaction rolled back) and the purchase list of the
// busiest supplier, and the usage check of a deletion (a vintage in use and one
// that nothing uses), beside raw SQLite doing the same rows with prepared
// statements on the same connection, in the same run.
//
//   refdata_bench FILE     (FILE made by gen_cellar)
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

#include "Mesure.h"
#include "Programme.h"
#include "app/MVadu1.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Fournisseur.h"
#include "db/access/ListesMvt.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/ListSink.h"
#include "db/Schema.h"
#include "ui/refdata/Comptes.h"
#include "ui/refdata/Changement.h"
#include "ui/refdata/ListesRef.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: refdata_bench FILE\n");
        return 2;
    }
    QTemporaryDir dossier;
    try {
        const QString fichier = QString::fromLocal8Bit(argv[1]);
        int proprietaire = 1, fournisseur = 1, devise = 0;
        {
            adodb::Connection c;
            c.Open(fichier);
            proprietaire =
                c.Scalar("SELECT Cli_Id FROM Entree GROUP BY Cli_Id ORDER BY count(*) DESC LIMIT 1").toInt();
            fournisseur = c.Scalar(QStringLiteral("SELECT Fou_Id FROM Entree WHERE Cli_Id = ? GROUP BY Fou_Id "
                                                  "ORDER BY count(*) DESC LIMIT 1"),
                                   {proprietaire})
                              .toInt();
            devise = c.Scalar(QStringLiteral("SELECT Dev_Id FROM Devise WHERE Dev_Id <> (SELECT Monnaie FROM Client "
                                             "WHERE Cli_Id = ?) ORDER BY Dev_Id DESC LIMIT 1"),
                              {proprietaire})
                         .toInt();
        }
        mesure::OuvreProgramme(dossier.path(), fichier, proprietaire);

        Rec_Devise yen;
        yen.Dev_Id = devise;
        yen.DevCod = QStringLiteral("JPY");
        yen.Taux = 160.5;
        yen.Decim = false;
        long long lignes = 0;
        const double ours = mesure::bestMs(3, [&] {
            Trans_Begin();
            QString etape;
            Convertir_Compte(proprietaire, yen, etape);
            Trans_Rollback();
        });
        const double raw = mesure::bestMs(3, [&] {
            sqlite3* db = gCnx->Handle();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            lignes = 0;
            for (const char* table : {"Solde", "Entree", "Sortie"}) {
                const char* id = QByteArray(table) == "Solde" ? "Sol_Id" : QByteArray(table) == "Entree" ? "MvE_Id"
                                                                                                          : "MvS_Id";
                sqlite3_stmt *sel = nullptr, *upd = nullptr;
                const QByteArray s = QStringLiteral("SELECT %1, PrixUE FROM %2 WHERE Cli_Id = ? ORDER BY %1")
                                         .arg(QLatin1String(id), QLatin1String(table))
                                         .toUtf8();
                const QByteArray u =
                    QStringLiteral("UPDATE %2 SET PrixUn = ? WHERE %1 = ?").arg(QLatin1String(id), QLatin1String(table)).toUtf8();
                sqlite3_prepare_v2(db, s.constData(), -1, &sel, nullptr);
                sqlite3_prepare_v2(db, u.constData(), -1, &upd, nullptr);
                sqlite3_bind_int(sel, 1, proprietaire);
                while (sqlite3_step(sel) == SQLITE_ROW) {
                    sqlite3_reset(upd);
                    sqlite3_bind_double(upd, 1, PrixConverti(sqlite3_column_double(sel, 1), yen));
                    sqlite3_bind_int64(upd, 2, sqlite3_column_int64(sel, 0));
                    sqlite3_step(upd);
                    ++lignes;
                }
                sqlite3_finalize(sel);
                sqlite3_finalize(upd);
            }
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        });
        std::printf("owner %d: %lld rows converted\n", proprietaire, lignes);
        mesure::report("Convertir_Compte", QStringLiteral("conversion of the owner's prices"), ours, raw);

        gFournisseur.Fou_Id = fournisseur;
        Fournisseur_FindById(gFournisseur);
        int achats = 0;
        const double liste = mesure::bestMs(5, [&] {
            ui::StringListSink s;
            ListeEntFou(s);
            achats = s.Count();
        });
        const double listeBrute = mesure::bestMs(5, [&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(gCnx->Handle(),
                               "SELECT QtéCnt, PrixUn, Date, MvE_Id FROM Entree WHERE Fou_Id = ? AND Cli_Id = ? "
                               "ORDER BY Date DESC",
                               -1, &st, nullptr);
            sqlite3_bind_int(st, 1, fournisseur);
            sqlite3_bind_int(st, 2, proprietaire);
            QStringList l;
            while (sqlite3_step(st) == SQLITE_ROW)
                l << QString::asprintf("%05d%07d%08.2f%08lld", static_cast<int>(sqlite3_column_double(st, 2)),
                                       sqlite3_column_int(st, 0), sqlite3_column_double(st, 1),
                                       sqlite3_column_int64(st, 3));
            sqlite3_finalize(st);
            mesure::sink(l.size());
        });
        std::printf("supplier %d: %d purchases\n", fournisseur, achats);
        mesure::report("ListeEntFou", QStringLiteral("purchases of the busiest supplier"), liste, listeBrute);

        const int32_t utilise = gCnx->Scalar(QStringLiteral("SELECT Mil_Id FROM Entree GROUP BY Mil_Id "
                                                            "ORDER BY count(*) DESC LIMIT 1"))
                                    .toInt();
        const int32_t libre = gCnx->Scalar(QStringLiteral("SELECT max(Mil_Id) + 1 FROM Mill")).toInt();
        for (const int32_t mil : {utilise, libre}) {
            bool pris = false;
            const double verif = mesure::bestMs(5, [&] { pris = EntreeUtilisee(GenreListe::Mill, mil); });
            const double verifBrute = mesure::bestMs(5, [&] {
                bool trouve = false;
                for (const db::KeyDef& k : db::keyDefs()) {
                    if (k.relatedTable != QLatin1String("Mill") || k.table == QLatin1String("ClaVin") || trouve)
                        continue;
                    sqlite3_stmt* st = nullptr;
                    const QByteArray q = ("SELECT 1 FROM " + k.table + " WHERE " + k.column + " = ? LIMIT 1").toUtf8();
                    sqlite3_prepare_v2(gCnx->Handle(), q.constData(), -1, &st, nullptr);
                    sqlite3_bind_int(st, 1, mil);
                    trouve = sqlite3_step(st) == SQLITE_ROW;
                    sqlite3_finalize(st);
                }
                mesure::sink(trouve);
            });
            std::printf("vintage %d: %s\n", mil, pris ? "in use" : "unused");
            mesure::report("EntreeUtilisee",
                           pris ? QStringLiteral("usage check, vintage in use") : QStringLiteral("usage check, unused vintage"),
                           verif, verifBrute);
        }

        const int32_t region =
            gCnx->Scalar(QStringLiteral("SELECT Ter_Id FROM Entree GROUP BY Ter_Id ORDER BY count(*) DESC LIMIT 1")).toInt();
        const int32_t pays = gCnx->Scalar(QStringLiteral("SELECT Pay_Id FROM Pays WHERE Pay_Id <> (SELECT Pay_Id FROM "
                                                         "Terroir WHERE Ter_Id = ?) LIMIT 1"),
                                          {region})
                                 .toInt();
        const long long mouvements =
            gCnx->Scalar(QStringLiteral("SELECT (SELECT count(*) FROM Entree WHERE Ter_Id = ?) + "
                                        "(SELECT count(*) FROM Sortie WHERE Ter_Id = ?)"),
                         {region, region})
                .toLongLong();
        const double pays10 = mesure::bestMs(3, [&] {
            Trans_Begin();
            ChangePaysRegion(region, pays);
            Trans_Rollback();
        });
        const double pays10Brut = mesure::bestMs(3, [&] {
            sqlite3* db = gCnx->Handle();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (const db::TableDef& t : db::tableDefs()) {
                if (t.frontTable || t.columnIndex(QStringLiteral("Pay_Id")) < 0 || t.columnIndex(QStringLiteral("Ter_Id")) < 0)
                    continue;
                sqlite3_stmt* st = nullptr;
                const QByteArray q = ("UPDATE " + t.name + " SET Pay_Id = ? WHERE Ter_Id = ?").toUtf8();
                sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr);
                sqlite3_bind_int(st, 1, pays);
                sqlite3_bind_int(st, 2, region);
                sqlite3_step(st);
                sqlite3_finalize(st);
            }
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        });
        std::printf("region %d: %lld movements\n", region, mouvements);
        mesure::report("ChangePaysRegion", QStringLiteral("region to another country"), pays10, pays10Brut);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
