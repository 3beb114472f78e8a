// Times the conversion of the busiest owner's prices (every stock line, entry
// and exit, in one transaction rolled back) and the purchase list of the
// busiest supplier, the usage check of a deletion (a vintage in use and one
// that nothing uses) and the busiest region moved to another country, first
// through the module functions, then through the deletion and attribute-change
// windows (committed), beside raw SQLite doing the same statements on the same
// connection, in the same run. Works on a copy of FILE.
//
//   refdata_bench FILE     (FILE made by gen_cellar)
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

#include "Mesure.h"
#include "Programme.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Fournisseur.h"
#include "db/access/ListesMvt.h"
#include "db/access/Mill.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "db/Schema.h"
#include "db/access/Comptes.h"
#include "db/access/Changement.h"
#include "ui/refdata/Fvadu32.h"
#include "ui/refdata/FvaduF.h"
#include "ui/refdata/ListesRef.h"

namespace {

// The vintage's row read by its id, as the family's find does.
bool MillLu(sqlite3* db, int32_t mil)
{
    // The statement is prepared anew at each call, so its preparation counts in the time measured.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT MilLib, Mil_Id, MilMaj FROM Mill WHERE Mil_Id = ?", -1, &st, nullptr);
    sqlite3_bind_int(st, 1, mil);
    const bool lu = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return lu;
}

// Whether any row other than a classification link names the vintage.
bool UtiliseBrut(sqlite3* db, int32_t mil)
{
    // The schema's key list says which columns point at Mill, so no table is named here except the
    // one left out. The search stops at the first table with a match; an unused vintage is
    // therefore the costly case, since every such key gets queried.
    for (const db::KeyDef& k : db::keyDefs()) {
        if (k.relatedTable != QLatin1String("Mill") || k.table == QLatin1String("ClaVin"))
            continue;
        sqlite3_stmt* st = nullptr;
        // Table and column names cannot be bound as parameters, so they are joined into the text
        // from the schema definitions. Only the id is bound.
        const QByteArray q = ("SELECT 1 FROM " + k.table + " WHERE " + k.column + " = ? LIMIT 1").toUtf8();
        sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr);
        sqlite3_bind_int(st, 1, mil);
        const bool trouve = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (trouve)
            return true;
    }
    return false;
}

// A region of that name already in the country.
bool NomPrisBrut(sqlite3* db, int32_t ter, int32_t pays)
{
    // Alias b is the region being moved and a is a possible namesake in the target country. The
    // test on differing Ter_Id keeps a region already in that country from clashing with itself.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT 1 FROM Terroir a, Terroir b WHERE b.Ter_Id = ? AND a.Pay_Id = ? "
                       "AND a.TerLib = b.TerLib AND a.Ter_Id <> b.Ter_Id LIMIT 1",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, ter);
    sqlite3_bind_int(st, 2, pays);
    const bool pris = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return pris;
}

// Every row naming the region names the country.
void DeplaceRegionBrut(sqlite3* db, int32_t ter, int32_t pays)
{
    // A table is concerned when it has both a Pay_Id and a Ter_Id column. Front tables are
    // skipped, and a table with only one of the two columns has nothing to bring into line.
    for (const db::TableDef& t : db::tableDefs()) {
        if (t.frontTable || t.columnIndex(QStringLiteral("Pay_Id")) < 0 || t.columnIndex(QStringLiteral("Ter_Id")) < 0)
            continue;
        sqlite3_stmt* st = nullptr;
        const QByteArray q = ("UPDATE " + t.name + " SET Pay_Id = ? WHERE Ter_Id = ?").toUtf8();
        sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr);
        sqlite3_bind_int(st, 1, pays);
        sqlite3_bind_int(st, 2, ter);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
}

}  // namespace

// Returns 2 without a usable file and 1 on an exception. The window measures leave with code 3
// when a window does not do what is expected, since a time taken on the wrong path would mean
// nothing.
int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when it is built. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString cave = mesure::Cave(argc, argv, "refdata_bench FILE");
    if (cave.isEmpty())
        return 2;
    // Declared outside the try block so that the folder holding the copy lasts through all the
    // measures. It is removed when main returns.
    QTemporaryDir dossier;
    try {
        const QString fichier = dossier.filePath(QStringLiteral("cave.mdb"));
        QFile::copy(cave, fichier);
        int proprietaire = 1, fournisseur = 1, devise = 0;
        {
            // This connection only serves to choose the owner, supplier and currency. The block
            // ends it before OuvreProgramme is given the same file.
            adodb::Connection c;
            c.Open(fichier);
            proprietaire = mesure::ProprietairePrincipal(c);
            fournisseur = c.Scalar(QStringLiteral("SELECT Fou_Id FROM Entree WHERE Cli_Id = ? GROUP BY Fou_Id "
                                                  "ORDER BY count(*) DESC LIMIT 1"),
                                   {proprietaire})
                              .toInt();
            // Picks a currency other than the owner's present one, so that the conversion is a
            // real change of currency.
            devise = c.Scalar(QStringLiteral("SELECT Dev_Id FROM Devise WHERE Dev_Id <> (SELECT Monnaie FROM Client "
                                             "WHERE Cli_Id = ?) ORDER BY Dev_Id DESC LIMIT 1"),
                              {proprietaire})
                         .toInt();
        }
        mesure::OuvreProgramme(dossier.path(), fichier, proprietaire);

        // Only the id comes from the cellar. The code, the rate and the absence of decimals are
        // fixed here, so the conversion does not depend on the rate the file happens to hold.
        Rec_Devise yen;
        yen.Dev_Id = devise;
        yen.DevCod = QStringLiteral("JPY");
        yen.Taux = 160.5;
        yen.Decim = false;
        long long lignes = 0;
        const double ours = mesure::bestMs(3, [&] {
            // Rolled back at each run so that every run, and the raw side after it, starts from
            // the same prices.
            Trans_Begin();
            QString etape;
            Convertir_Compte(proprietaire, yen, etape);
            Trans_Rollback();
        });
        const double raw = mesure::bestMs(3, [&] {
            // This is the program's own connection. SQLite does not nest BEGIN, so no transaction
            // may be left open when this one starts.
            sqlite3* db = gCnx->Handle();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            // Counts the rows of one pass; without the reset the printed figure would add up all
            // the runs.
            lignes = 0;
            for (const char* table : {"Solde", "Entree", "Sortie"}) {
                const char* id = QByteArray(table) == "Solde" ? "Sol_Id" : QByteArray(table) == "Entree" ? "MvE_Id"
                                                                                                          : "MvS_Id";
                sqlite3_stmt *sel = nullptr, *upd = nullptr;
                // %1 is the key column and %2 the table. For Entree this reads SELECT MvE_Id,
                // PrixUE FROM Entree WHERE Cli_Id = ? ORDER BY MvE_Id, and the update below finds
                // the row again by the same key.
                const QByteArray s = QStringLiteral("SELECT %1, PrixUE FROM %2 WHERE Cli_Id = ? ORDER BY %1")
                                         .arg(QLatin1String(id), QLatin1String(table))
                                         .toUtf8();
                const QByteArray u =
                    QStringLiteral("UPDATE %2 SET PrixUn = ? WHERE %1 = ?").arg(QLatin1String(id), QLatin1String(table)).toUtf8();
                sqlite3_prepare_v2(db, s.constData(), -1, &sel, nullptr);
                sqlite3_prepare_v2(db, u.constData(), -1, &upd, nullptr);
                sqlite3_bind_int(sel, 1, proprietaire);
                // The select stays open while its rows are updated. That does not disturb it,
                // because the update writes PrixUn alone, which is neither the filter nor the sort
                // key.
                while (sqlite3_step(sel) == SQLITE_ROW) {
                    // SQLite refuses to bind values to a statement that has been stepped and not
                    // reset.
                    sqlite3_reset(upd);
                    // Reads PrixUE and writes PrixUn, so the source price is not altered.
                    // PrixConverti is the program's own function, which leaves the raw side
                    // differing in its access to the rows and not in its arithmetic.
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

        // ListeEntFou receives only a sink, so the supplier has to be loaded into the global
        // record beforehand.
        gFournisseur.Fou_Id = fournisseur;
        Fournisseur_FindById(gFournisseur);
        int achats = 0;
        const double liste = mesure::bestMs(5, [&] {
            // A new sink for each run, so that Count gives the purchases of one filling.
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
            // Each line is a fixed-width text: date, quantity, price, id. Date 45000.75, quantity
            // 12, price 9.5 and id 321 give 45000, 0000012, 00009.50 and 00000321 joined together,
            // the fraction of the date being dropped.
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
        // One above the highest id, so no row of Mill has it. The usage check then has to look
        // everywhere before it can answer no.
        const int32_t libre = gCnx->Scalar(QStringLiteral("SELECT max(Mil_Id) + 1 FROM Mill")).toInt();
        for (const int32_t mil : {utilise, libre}) {
            bool pris = false;
            // The answer is kept from the timed call and chooses the label of the report, so the
            // label shows what the check found and not what was expected.
            const double verif = mesure::bestMs(5, [&] { pris = EntreeUtilisee(GenreListe::Mill, mil); });
            const double verifBrute = mesure::bestMs(5, [&] { mesure::sink(UtiliseBrut(gCnx->Handle(), mil)); });
            std::printf("vintage %d: %s\n", mil, pris ? "in use" : "unused");
            mesure::report("EntreeUtilisee",
                           pris ? QStringLiteral("usage check, vintage in use") : QStringLiteral("usage check, unused vintage"),
                           verif, verifBrute);
        }

        const int32_t region =
            gCnx->Scalar(QStringLiteral("SELECT Ter_Id FROM Entree GROUP BY Ter_Id ORDER BY count(*) DESC LIMIT 1")).toInt();
        // Any country but the region's present one will do; a move to the same country would
        // change nothing.
        const int32_t pays = gCnx->Scalar(QStringLiteral("SELECT Pay_Id FROM Pays WHERE Pay_Id <> (SELECT Pay_Id FROM "
                                                         "Terroir WHERE Ter_Id = ?) LIMIT 1"),
                                          {region})
                                 .toInt();
        // Entries and exits only. The move itself also updates the other tables that carry both
        // columns, so this figure gives the scale and not the number of rows written.
        const long long mouvements =
            gCnx->Scalar(QStringLiteral("SELECT (SELECT count(*) FROM Entree WHERE Ter_Id = ?) + "
                                        "(SELECT count(*) FROM Sortie WHERE Ter_Id = ?)"),
                         {region, region})
                .toLongLong();
        const double pays10 = mesure::bestMs(3, [&] {
            // Each run is undone, so the region is back in its first country for the next run and
            // for the raw side.
            Trans_Begin();
            ChangePaysRegion(region, pays);
            Trans_Rollback();
        });
        const double pays10Brut = mesure::bestMs(3, [&] {
            sqlite3* db = gCnx->Handle();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            DeplaceRegionBrut(db, region, pays);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        });
        std::printf("region %d: %lld movements\n", region, mouvements);
        mesure::report("ChangePaysRegion", QStringLiteral("region to another country"), pays10, pays10Brut);

        // The same two through their windows, as the user runs them: Fvadu32
        // refusing a vintage in use and deleting an unused one, FvaduF moving
        // the region to the other country and back. Both sides commit.
        ui::setFailureHandler([](const QString& m) {
            std::fprintf(stderr, "refdata_bench: unexpected %s\n", qPrintable(m));
            std::exit(3);
        });
        sqlite3* db = gCnx->Handle();
        {
            Fvadu32 w;
            w.Load();
            // The expected refusal is read from the language texts by its key, so the comparison
            // holds whatever language is loaded.
            const QString refus = Lire_Lang(QStringLiteral("Fvadu320130mes"));
            // Kinds count from 1 and list rows from 0, hence the - 1. Lst3 holds the ids in the
            // same order as the labels of Lst2: if row 4 of Lst3 reads 17, vintage 17 is chosen by
            // selecting row 4 of Lst2.
            auto choisitVintage = [&](int32_t mil) {
                Choisit(w.Lst1, static_cast<int>(GenreListe::Mill) - 1);
                for (int i = 0; i < w.Lst3->count(); ++i)
                    if (w.Lst3->item(i)->text().toInt() == mil)
                        return Choisit(w.Lst2, i);
                std::fprintf(stderr, "refdata_bench: vintage %d not listed\n", mil);
                std::exit(3);
            };
            // Chosen once, outside the timing. A refusal deletes nothing, so the same selection
            // serves for each run.
            choisitVintage(utilise);
            const double fenetre = mesure::bestMs(5, [&] {
                // The script stands in for the user and answers OK to the refusal. Exactly one
                // message must have been shown; none would mean that the deletion was not refused.
                ui::ModalScript s;
                s.message(ui::vbOK, refus);
                w.Valider_Click();
                if (s.shown().size() != 1) {
                    std::fprintf(stderr, "refdata_bench: the vintage in use was not refused\n");
                    std::exit(3);
                }
            });
            // Nothing is written here; the transaction is there so that both reads run inside one,
            // and the rollback has nothing to undo.
            const double brute = mesure::bestMs(5, [&] {
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                mesure::sink(MillLu(db, utilise) && UtiliseBrut(db, utilise));
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            });
            mesure::report("Fvadu32", QStringLiteral("deletion refused, vintage in use"), fenetre, brute);

            // An unused vintage added each time, then deleted: the two sides in turn.
            double supprime = 1e300, supprimeBrut = 1e300;
            // A deletion uses up its vintage, so bestMs can run it only once for each one added.
            // The best of the five rounds is kept by hand, starting from 1e300 so that the first
            // time always replaces it.
            for (int i = 0; i < 5; ++i) {
                Rec_Mill m;
                m.MilLib = QStringLiteral("Zz");
                Mill_AddNew(m);
                // Mill_AddNew has filled in m.Mil_Id, by which the new vintage is found in the
                // window. Adding and choosing both stay outside the timing.
                choisitVintage(m.Mil_Id);
                supprime = std::min(supprime, mesure::bestMs(1, [&] { w.Valider_Click(); }));
                // Scalar gives an invalid value when no row is found, so a valid one means that
                // the vintage is still there.
                if (gCnx->Scalar(QStringLiteral("SELECT 1 FROM Mill WHERE Mil_Id = ?"), {m.Mil_Id}).isValid()) {
                    std::fprintf(stderr, "refdata_bench: the unused vintage was not deleted\n");
                    std::exit(3);
                }
                // Adds the vintage again for the raw side, which needs a row of its own to delete.
                Mill_AddNew(m);
                supprimeBrut = std::min(supprimeBrut, mesure::bestMs(1, [&] {
                    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                    // The row must exist and be unused before it is deleted. The usage search is
                    // skipped when the row is not found.
                    if (MillLu(db, m.Mil_Id) && !UtiliseBrut(db, m.Mil_Id)) {
                        sqlite3_stmt* st = nullptr;
                        sqlite3_prepare_v2(db, "DELETE FROM Mill WHERE Mil_Id = ?", -1, &st, nullptr);
                        sqlite3_bind_int(st, 1, m.Mil_Id);
                        sqlite3_step(st);
                        sqlite3_finalize(st);
                    }
                    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                }));
                // The raw deletion went past the program's own functions, so the vintages are read
                // again before the next round chooses from them.
                RelitGenre(GenreListe::Mill);
            }
            mesure::report("Fvadu32", QStringLiteral("deletion of an unused vintage"), supprime, supprimeBrut);
            w.Unload();
        }
        {
            // Read before any committed move, as it is the country to which the region must
            // return.
            const int32_t depart = gCnx->Scalar(QStringLiteral("SELECT Pay_Id FROM Terroir WHERE Ter_Id = ?"), {region}).toInt();
            auto libelle = [](const char* sql, int32_t id) { return gCnx->Scalar(QString::fromLatin1(sql), {id}).toString(); };
            const QString region10 = libelle("SELECT TerLib FROM Terroir WHERE Ter_Id = ?", region);
            FvaduF f;
            f.Load();
            // MatchFixedString compares the whole text without regard to case. The label is
            // trimmed first, so padding in the stored value does not prevent a match.
            auto choisit = [](QComboBox* c, const QString& texte) {
                const int i = c->findText(texte.trimmed(), Qt::MatchFixedString);
                if (i < 0) {
                    std::fprintf(stderr, "refdata_bench: %s not offered\n", qPrintable(texte));
                    std::exit(3);
                }
                c->setCurrentIndex(i);
            };
            double fenetre = 1e300, brute = 1e300;
            // Even rounds go from depart to pays and odd rounds come back. The number of rounds
            // has to stay even: round 5 moves the region from pays to depart, leaving it in its
            // first country.
            for (int i = 0; i < 6; ++i) {
                const int32_t de = i % 2 ? pays : depart, vers = i % 2 ? depart : pays;
                // The choices are made in the order a user makes them: kind of change, present
                // country, region, new country. Only the click on Valider is timed, and it must be
                // visible by then.
                f.Opt_Maj[ModPays]->click();
                choisit(f.LPays, libelle("SELECT PayLib FROM Pays WHERE Pay_Id = ?", de));
                choisit(f.LTer, region10);
                choisit(f.LNPays, libelle("SELECT PayLib FROM Pays WHERE Pay_Id = ?", vers));
                if (f.Valider->isHidden()) {
                    std::fprintf(stderr, "refdata_bench: Valider hidden\n");
                    std::exit(3);
                }
                fenetre = std::min(fenetre, mesure::bestMs(1, [&] { f.Valider_Click(); }));
                // Counts the region's entries that still name another country; a complete move
                // leaves none.
                if (gCnx->Scalar(QStringLiteral("SELECT count(*) FROM Entree WHERE Ter_Id = ? AND Pay_Id <> ?"),
                                 {region, vers})
                        .toInt() != 0) {
                    std::fprintf(stderr, "refdata_bench: the region's entries did not move\n");
                    std::exit(3);
                }
                // Raw: the same move and the move back, so that the window finds the region where it left it.
                for (const int32_t cible : {de, vers})
                    brute = std::min(brute, mesure::bestMs(1, [&] {
                        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                        // The name check comes first, as a country may not hold two regions of the
                        // same name. If the name is taken, no row is moved.
                        if (!NomPrisBrut(db, region, cible))
                            DeplaceRegionBrut(db, region, cible);
                        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                    }));
            }
            std::printf("region %d: to country %d and back, committed\n", region, pays);
            mesure::report("FvaduF", QStringLiteral("kind 10, region to another country"), fenetre, brute);
            f.Unload();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
