// What the cellar's table of lines stored counts, read whole whatever rows a
// writer added to it (sqlite3 on a shared cellar file, any member on a
// server): a list imported before is never taken for a new one, and the
// imports go on writing their counts.
#include <sqlite3.h>

#include "Casse.h"

using namespace importtest;

namespace {

class ImpExpComptes : public ImpExpCasse {
protected:
    // Statements run by sqlite3 on the cellar file (checks off, as a writer
    // may turn them), or by a member on the server.
    void Ecrit(const QStringList& sql)
    {
        if (surServeur) {
            for (const QString& s : sql)
                Sql(s);
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(fichier.toUtf8().constData(), &db), SQLITE_OK);
        char* erreur = nullptr;
        const QByteArray texte = "PRAGMA ignore_check_constraints = ON; " + sql.join(u';').toUtf8();
        EXPECT_EQ(sqlite3_exec(db, texte.constData(), nullptr, nullptr, &erreur), SQLITE_OK) << erreur;
        sqlite3_free(erreur);
        sqlite3_close(db);
    }
};

// A list of 200 lines imported, then rows added or changed for each of its
// lines' keys: the list is still known line by line on another computer (its
// 200 lines stored, none new), and No stores it again, as the question says,
// its counts written over those rows and read again as known.
TEST_F(ImpExpComptes, RowsAWriterAddsNeverMakeAListImportedBeforeLookNew)
{
    const QString t = QLatin1String(db::kTableLignesImportees);
    const struct {
        const char* nom;
        QStringList sql;
        bool fichier;  // a file's alone (the server's column and check refuse it)
    } cas[] = {
        {"two rows of 2,147,483,647",
         {QStringLiteral("INSERT INTO %1 (cle, nombre, liste) SELECT cle, 2147483647, 11 FROM %1 WHERE cle % 2 = 0")
              .arg(t),
          QStringLiteral("INSERT INTO %1 (cle, nombre, liste) SELECT cle, 2147483647, 12 FROM %1 WHERE cle % 2 = 0 "
                         "AND liste <> 11")
              .arg(t)},
         false},
        {"its own rows at 9,223,372,036,854,775,807",
         {QStringLiteral("UPDATE %1 SET nombre = 9223372036854775807").arg(t)}, true},
        {"a row of -5 beside its own",
         {QStringLiteral("INSERT INTO %1 (cle, nombre, liste) SELECT cle, -5, 13 FROM %1 WHERE cle % 2 = 0").arg(t)},
         true},
        {"its own rows holding text", {QStringLiteral("UPDATE %1 SET nombre = 'beaucoup'").arg(t)}, true},
    };
    const QString csv = Csv(Liste(201));
    for (const auto& c : cas) {
        if (c.fichier && surServeur)
            continue;
        SCOPED_TRACE(c.nom);
        ASSERT_EQ(ImporterFichier(Parametres(csv)).stockees, 200);
        ASSERT_NO_FATAL_FAILURE(Ecrit(c.sql));
        SansNotes();
        EXPECT_EQ(EtatDeLaListe(Parametres(csv)).connues(0), 200);
        Passe(csv, Question(200, 0, 0), ui::vbNo);
        EXPECT_EQ(Stock(), QStringLiteral("200 1600 400 200"));
        // Its counts written again over those rows, read as they were.
        SansNotes();
        EXPECT_EQ(EtatDeLaListe(Parametres(csv)).connues(0), 200);
        Efface();
    }
}

}  // namespace
