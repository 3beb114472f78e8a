#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "app/MVadu1.h"
#include "app/Messages.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/TableSet.h"
#include "platform/adodb/Connection.h"

using testsupport::BaseTest;

namespace {

QByteArray Contenu(const QString& chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows written and deleted again leave free pages behind.
void Gonfle(const QString& chemin)
{
    adodb::Connection c;
    c.Open(chemin);
    c.Execute("CREATE TABLE Brouillon (x BLOB)");
    for (int i = 0; i < 20; ++i)
        c.Execute("INSERT INTO Brouillon VALUES (zeroblob(50000))");
    c.Execute("DELETE FROM Brouillon");
}

class CompactageTest : public BaseTest {
protected:
    QString dossier() const { return QDir(folder->path()).absolutePath(); }  // without its "/"
    QString temp() const { return folder->file("Temp.mdb"); }
};

TEST_F(CompactageTest, CompactsThroughTempAfterAnExactCopy)
{
    struct Cas {
        QString chemin;
        bool message;
    };
    const Cas cas[] = {{fichier, false}, {folder->file(kFrontale), true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.chemin.toStdString());
        Gonfle(c.chemin);
        const QByteArray avant = Contenu(c.chemin);
        folder->write("Temp.mdb", "left by an earlier run");
        strFormTrt = "Lang";
        ui::ModalScript script;
        if (c.message)
            script.message(ui::vbOK, c.chemin + " : the database was compacted.");

        ASSERT_TRUE(CompacteDB(c.chemin, dossier(), c.message));
        EXPECT_EQ(Contenu(c.chemin + ".bak"), avant);
        EXPECT_LT(QFileInfo(c.chemin).size(), avant.size());
        EXPECT_FALSE(QFileInfo::exists(temp()));
        EXPECT_EQ(strFormTrt, "Lang");
        adodb::Connection cnx;
        cnx.Open(c.chemin);
        EXPECT_EQ(cnx.Scalar("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(cnx.Scalar("SELECT count(*) FROM Brouillon").toInt(), 0);
    }
    // The program opens the compacted files again.
    Ouvrir_Tables();
    EXPECT_EQ(gCnx->Scalar("SELECT count(*) FROM Pays").toInt(), 0);
}

TEST_F(CompactageTest, AMissingFileIsReportedByTheCopyAndNothingIsMade)
{
    ui::ModalScript script;
    script.window("Fvadu20", {});
    EXPECT_FALSE(CompacteDB(folder->file("absent.mdb"), dossier(), true));
    EXPECT_EQ(gErreur.Number, 53);
    EXPECT_EQ(gErreur.Procedure, "DB_Backup");
    EXPECT_EQ(gErreur.Label, "PROC_ERR_DBBK");
    EXPECT_EQ(gErreur.Comment, "Copy");
    EXPECT_FALSE(QFileInfo::exists(temp()));
    EXPECT_FALSE(QFileInfo::exists(folder->file("absent.mdb.bak")));
}

// Another user's write must never fall between the copy and the replacement:
// while one is under way, or while the program has the file open, nothing is touched.
TEST_F(CompactageTest, RefusesAFileInUse)
{
    Sql("CREATE TABLE Note (x)");
    {
        adodb::Connection autre;
        autre.Open(fichier);
        autre.BeginTrans();
        autre.Execute("INSERT INTO Note VALUES (1)");
        ui::ModalScript script;
        script.window("Fvadu20", {});
        EXPECT_FALSE(CompacteDB(fichier, dossier(), false));
        EXPECT_EQ(gErreur.Procedure, "CompacteDB");
        EXPECT_EQ(gErreur.Label, "PROC_ERR");
        autre.CommitTrans();
    }
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Note").toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(fichier + ".bak"));

    Ouvrir_Tables();
    const QByteArray avant = Contenu(fichier);
    ui::ModalScript script;
    script.window("Fvadu20", {});
    EXPECT_FALSE(CompacteDB(fichier, dossier(), false));
    EXPECT_EQ(Contenu(fichier), avant);
    EXPECT_EQ(gCnx->Scalar("SELECT count(*) FROM Note").toInt(), 1);
}

TEST_F(BaseTest, SafetyCopyIsExactAndNamedInItsMessage)
{
    folder->write("cave.mdb.bak", "an older copy");
    ui::ModalScript script;
    script.message(ui::vbOK, {}, [&](const ui::ModalCall& c) {
        EXPECT_EQ(c.text, "Database Backup Successful!\r\n\r\n" + fichier + ".bak\r\n");
    });
    EXPECT_TRUE(DB_Backup(fichier, true));
    EXPECT_EQ(Contenu(fichier + ".bak"), Contenu(fichier));
}

TEST_F(BaseTest, FileTestsAndProgress)
{
    QDir(folder->path()).mkdir("dossier");
    struct Cas {
        QString chemin;
        int numero;
    };
    const Cas cas[] = {
        {fichier, 0},
        {folder->file("absent.MBk"), 53},
        {folder->file("nulle-part/copie.MBk"), 76},
        {folder->file("dossier"), 75},
        {"A:\\CAVE.MBK", 71},
        {"", 52},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TestFichier(c.chemin), c.numero) << c.chemin.toStdString();

    // Three blocks of a file of three blocks, without overflow for any length.
    EXPECT_EQ(Progression(3 * 8192, 8192), 34);
    EXPECT_EQ(Progression(3 * 8192, 2 * 8192), 67);
    EXPECT_EQ(Progression(3 * 8192, 3 * 8192), 100);
    EXPECT_EQ(Progression(qint64(1) << 62, qint64(1) << 61), 50);

    QFile::link(fichier, folder->file("lien.mdb"));
    EXPECT_TRUE(MemeFichier(folder->file("lien.mdb"), fichier));
    EXPECT_FALSE(MemeFichier(folder->file("Syst.Mda"), fichier));
}

}  // namespace
