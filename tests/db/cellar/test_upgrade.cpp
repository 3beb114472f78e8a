// Older cellars, made by code in each shape an earlier release left them,
// opened by the program: every row kept, the design brought up to this
// program's, each step recorded once; killed at any step's commit, the next
// opening ends in the same cellar; what a step takes away is listed and kept
// in the record first, after a safety copy; a copy that cannot be made, a file
// read only, a newer design and a damaged page leave the file as it was.
#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <cmath>
#include <csignal>
#include <limits>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "db/cellar/Upgrade.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

using testsupport::BaseTest;

namespace {

// The shapes of earlier releases, each what one step of the upgrade mends.
enum Forme : unsigned {
    AccordsSansProprietaire = 1,  // the pairings without their owner column
    VinsSansEffChk = 2,           // the wines without their mark Eff_Chk
    EtiquettesEnChemins = 4,      // the labels' pictures as paths of files
    LignesAnciennes = 8,          // placements in rows past Z under the older labels
    CasesPartagees = 16,          // no unique cells, and two more bottles in one
    SortiesSansDates = 32,        // the exits without the texts of their day and month
    ToutesLesFormes = 63,
};

// The two placements in rows past Z, as an older release labelled them and as
// they read now.
const char* const kLignesAnciennes[] = {"[", "]"};
const char* const kLignesActuelles[] = {"AA", "AC"};

// A copy of the sample made as an earlier release made it, with the shapes
// asked and no design version. The labels' pictures go to files in dossier,
// their paths stored; the last label's file is gone. attendue: the same rows
// in this program's design, as the upgrade is to leave them.
void RendAncienne(const QString& fichier, unsigned formes, const QString& dossier, bool attendue)
{
    adodb::Connection c;
    c.Open(fichier);
    if (!attendue) {
        c.Execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(db::kTableVersion)));
        c.Execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(db::kTableMiseAJour)));
    }
    if (formes & AccordsSansProprietaire) {
        if (!attendue) {
            c.Execute(QStringLiteral("DROP INDEX IdCMt"));
            c.Execute(QStringLiteral("ALTER TABLE CruMet DROP COLUMN Cli_Id"));
            c.Execute(QStringLiteral("CREATE UNIQUE INDEX IdCMt ON CruMet (Pay_Id, Ter_Id, Cat_Id, App_Id, "
                                     "Cru_Id, Mil_Id, Met_Id, TMt_Id)"));
        }
    }
    if (formes & VinsSansEffChk) {
        // The mark an older release did not keep: none after the upgrade.
        if (attendue)
            c.Execute(QStringLiteral("UPDATE Cru SET Eff_Chk = 0"));
        else
            c.Execute(QStringLiteral("ALTER TABLE Cru DROP COLUMN Eff_Chk"));
    }
    if (formes & EtiquettesEnChemins) {
        const auto etiquettes = c.Query(QStringLiteral("SELECT Eti_Id, EtiImg FROM Etiquet ORDER BY Eti_Id"));
        ASSERT_GE(etiquettes.size(), 2u);
        const qint64 disparue = etiquettes.back().value(0).toLongLong();
        if (attendue) {
            c.Execute(QStringLiteral("UPDATE Etiquet SET EtiImg = NULL WHERE Eti_Id = ?"), {disparue});
        } else {
            c.Execute(QStringLiteral("ALTER TABLE Etiquet DROP COLUMN EtiImg"));
            // Declared as the program declared its texts then.
            c.Execute(QStringLiteral("ALTER TABLE Etiquet ADD COLUMN EtiImg VARCHAR(255) COLLATE JETTEXT"));
            for (const QVariantList& e : etiquettes) {
                const QString chemin = dossier + QStringLiteral("/etiquette%1.jpg").arg(e.value(0).toLongLong());
                if (e.value(0).toLongLong() != disparue) {
                    QFile f(chemin);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write(e.value(1).toByteArray());
                }
                c.Execute(QStringLiteral("UPDATE Etiquet SET EtiImg = ? WHERE Eti_Id = ?"), {chemin, e.value(0)});
            }
        }
    }
    if (formes & LignesAnciennes) {
        const QVariantList ligne =
            c.Query(QStringLiteral("SELECT Sol_Id, Rng_Id FROM RDt ORDER BY RDt_Id LIMIT 1")).front();
        for (int k = 0; k < 2; ++k)
            c.Execute(QStringLiteral("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?, '1', ?, ?, 'x')"),
                      {QString::fromLatin1(attendue ? kLignesActuelles[k] : kLignesAnciennes[k]), ligne.value(0),
                       ligne.value(1)});
    }
    if ((formes & SortiesSansDates) && !attendue) {
        c.Execute(QStringLiteral("ALTER TABLE Sortie DROP COLUMN Dat1"));
        c.Execute(QStringLiteral("ALTER TABLE Sortie DROP COLUMN Dat2"));
    }
    if ((formes & CasesPartagees) && !attendue) {
        c.Execute(QStringLiteral("DROP INDEX CaseRDt"));
        const QVariantList a2 =
            c.Query(QStringLiteral("SELECT Sol_Id, Rng_Id FROM RDt WHERE Lig = 'A' AND Col = '2'")).front();
        for (const char* lig : {"A", "a  "})
            c.Execute(QStringLiteral("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?, '2', ?, ?, 'x')"),
                      {QString::fromLatin1(lig), a2.value(0), a2.value(1)});
    }
}

// Every row of every table of the cellar, in the design's columns and row order.
QString Contenu(const QString& fichier)
{
    adodb::Connection c;
    c.Open(fichier);
    QString texte;
    for (const db::TableDef& t : db::tableDefs()) {
        if (t.frontTable)
            continue;
        QStringList colonnes;
        for (const db::ColumnDef& col : t.columns)
            colonnes << u'"' + col.name + u'"';
        texte += t.name + u'\n';
        for (const QVariantList& r : c.Query(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"%3\"")
                                                 .arg(colonnes.join(u','), t.name, t.idColumn()))) {
            QStringList valeurs;
            for (const QVariant& v : r)
                valeurs << (v.typeId() == QMetaType::QByteArray
                                ? QString::fromLatin1(
                                      QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha1).toHex())
                                : v.toString());
            texte += valeurs.join(u'|') + u'\n';
        }
    }
    return texte;
}

QByteArray Octets(const QString& fichier)
{
    QFile f(fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The steps recorded, by their versions.
QList<int> Enregistrees(const QString& fichier)
{
    adodb::Connection c;
    c.Open(fichier);
    QList<int> l;
    // None before the first step's commit.
    if (!c.Scalar(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = ?"), {QLatin1String(db::kTableMiseAJour)})
             .isValid())
        return l;
    for (const QVariantList& r : c.Query(QStringLiteral("SELECT version FROM %1 ORDER BY version")
                                             .arg(QLatin1String(db::kTableMiseAJour))))
        l << r.value(0).toInt();
    return l;
}

QString Note(const QString& fichier, int version)
{
    adodb::Connection c;
    c.Open(fichier);
    return c.Scalar(QStringLiteral("SELECT note FROM %1 WHERE version = ?").arg(QLatin1String(db::kTableMiseAJour)),
                    {version})
        .toString();
}

// The steps a file runs and records: those that change what it holds.
QList<int> Toutes()
{
    return EtapesDesFichiers();
}

class CavesAnciennes : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        QDir(folder->path()).mkdir(QStringLiteral("caves"));
        QDir(folder->path()).mkdir(QStringLiteral("images"));
        images = folder->file(QStringLiteral("images"));
        ancienne = folder->file(QStringLiteral("caves/cave.mdb"));
        attendue = folder->file(QStringLiteral("caves/attendue.mdb"));
    }
    // The older cellar in the shapes asked, and the cellar the upgrade is to leave.
    void Prepare(unsigned formes)
    {
        for (const QString& f : {ancienne, attendue}) {
            QFile::remove(f);
            testsupport::CopieBaseExemple(*folder, f);
            RendAncienne(f, formes, images, f == attendue);
        }
    }
    // Opens it as a start or the open command does; what was shown.
    std::vector<ui::ModalCall> Ouvre(const std::function<void(ui::ModalScript&)>& reponses = {})
    {
        DB_Close();
        ui::ModalScript script;
        if (reponses)
            reponses(script);
        gFicPath = ancienne;
        gErreur = {};
        Ouvrir_Base();
        EXPECT_TRUE(script.done());
        return script.shown();
    }
    // The two messages of an upgrade that took something away.
    static void Avis(ui::ModalScript& s, unsigned formes)
    {
        if (formes & EtiquettesEnChemins)
            s.message(ui::vbOK, QStringLiteral("cannot keep their picture"));
        if (formes & CasesPartagees)
            s.message(ui::vbOK, QStringLiteral("already held one were found: 2"));
    }
public:  // the cases' preparations reach the files
    QString images, ancienne, attendue;
};

// Each shape alone, then all of them: opened, every row there as this
// program's design keeps it, each step recorded once; opened again, nothing
// more is done or said.
TEST_F(CavesAnciennes, EachOlderShapeOpensWithEveryRowAndItsDesignBroughtUpToDate)
{
    const unsigned formes[] = {AccordsSansProprietaire, VinsSansEffChk,   EtiquettesEnChemins, LignesAnciennes,
                               CasesPartagees,          SortiesSansDates, ToutesLesFormes};
    for (const unsigned f : formes) {
        SCOPED_TRACE(f);
        Prepare(f);
        Ouvre([f](ui::ModalScript& s) { Avis(s, f); });
        ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
        DB_Close();
        EXPECT_EQ(Contenu(ancienne), Contenu(attendue));
        const ControleCave c = ControleLaCave(ancienne);
        EXPECT_EQ(c.verdict, ControleCave::Verdict::Saine) << c.detail.toStdString();
        EXPECT_EQ(c.version, db::kVersionDesignFichier);
        EXPECT_EQ(Enregistrees(ancienne), Toutes());
        // A copy is made only before a step that takes something away.
        EXPECT_EQ(QFileInfo::exists(ancienne + QStringLiteral(".bak")),
                  bool(f & (EtiquettesEnChemins | CasesPartagees)));
        const std::vector<ui::ModalCall> encore = Ouvre();
        EXPECT_TRUE(encore.empty());
        EXPECT_EQ(gBaseOuverte, -1);
        DB_Close();
        EXPECT_EQ(Enregistrees(ancienne), Toutes());
        QFile::remove(ancienne + QStringLiteral(".bak"));
    }
}

// A backup of an older design, with shared cells, is looked at brought up to
// date, and never written: the upgrade, its list and its safety copy are its
// private copy's; the backup keeps every byte, and is what the next start opens.
TEST_F(CavesAnciennes, AnOlderBackupIsLookedAtUpToDateAndKeepsEveryByte)
{
    Prepare(ToutesLesFormes);
    const QString sauvegarde = folder->file(QStringLiteral("caves/cave.mbk"));
    ASSERT_TRUE(QFile::rename(ancienne, sauvegarde));
    const QByteArray avant = Octets(sauvegarde);
    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        DB_Close();
        ui::ModalScript s;
        Avis(s, ToutesLesFormes);
        s.message(ui::vbOK, QStringLiteral("cave.mbk"));
        gFicPath = sauvegarde;
        gErreur = {};
        Ouvrir_Base();
        EXPECT_TRUE(s.done());
        ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
        EXPECT_EQ(QFileInfo(gFicOuvert).fileName(), QStringLiteral("cave.mbk"));
        EXPECT_EQ(CheminARetenir(gFicPath), QFileInfo(sauvegarde).absoluteFilePath());
        const QString vue = gFicOuvert;
        DB_Close();
        EXPECT_EQ(Contenu(vue), Contenu(attendue));
        EXPECT_EQ(Octets(sauvegarde), avant);
        EXPECT_EQ(QDir(folder->file(QStringLiteral("caves"))).entryList(QDir::Files),
                  (QStringList{"attendue.mdb", "cave.mbk"}));
    }
}

// A cellar of the design before, holding a price that is not finite: brought
// up to date, the file refuses another one; that one stays as written, named
// in the record, and the file is found the program's own.
TEST_F(CavesAnciennes, ANumberNotFiniteAlreadyThereIsKeptAndNamedInTheRecord)
{
    testsupport::CopieBaseExemple(*folder, ancienne);
    {
        adodb::Connection c;
        c.Open(ancienne);
        adodb::Catalog cat;
        cat.SetActiveConnection(&c);
        for (const db::TableDef& t : db::tableDefs())
            if (!t.frontTable)
                cat.GuardNumbers(t.name, false);
        c.Execute(QStringLiteral("UPDATE Solde SET PrixUn = ? WHERE rowid = 1"),
                  {std::numeric_limits<double>::infinity()});
        // The design before the one that guards the numbers.
        db::NoteVersionDesign(c, 10);
    }
    Ouvre();
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    DB_Close();
    EXPECT_TRUE(Note(ancienne, 11).contains(QStringLiteral("Solde.PrixUn (1)"))) << Note(ancienne, 11).toStdString();
    const ControleCave controle = ControleLaCave(ancienne);
    EXPECT_EQ(controle.verdict, ControleCave::Verdict::Saine) << controle.detail.toStdString();
    EXPECT_TRUE(controle.declencheurs.isEmpty());
    adodb::Connection c;
    c.Open(ancienne);
    EXPECT_TRUE(std::isinf(c.Scalar(QStringLiteral("SELECT PrixUn FROM Solde WHERE rowid = 1")).toDouble()));
    EXPECT_THROW(c.Execute(QStringLiteral("UPDATE Solde SET PrixUn = ? WHERE rowid = 2"),
                           {std::numeric_limits<double>::infinity()}),
                 vb::Error);
}

// What a step takes away is listed beside the cellar and kept in its record.
TEST_F(CavesAnciennes, WhatAStepTakesAwayIsListedAndRecorded)
{
    Prepare(EtiquettesEnChemins | CasesPartagees);
    Ouvre([](ui::ModalScript& s) { Avis(s, EtiquettesEnChemins | CasesPartagees); });
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    DB_Close();
    const QString liste = QString::fromUtf8(Octets(folder->file(QStringLiteral("caves/cave-placements.txt"))));
    EXPECT_EQ(liste.count(QStringLiteral("Main rack, A, 2: ")), 1) << liste.toStdString();
    EXPECT_EQ(liste.count(QStringLiteral("Main rack, a, 2: ")), 1) << liste.toStdString();
    const QString cases = Note(ancienne, 6);
    EXPECT_TRUE(cases.contains(QStringLiteral("Main rack, A, 2: "))) << cases.toStdString();
    EXPECT_TRUE(Note(ancienne, 4).contains(QStringLiteral(".jpg"))) << Note(ancienne, 4).toStdString();
    // The engine now refuses a second bottle in a cell.
    adodb::Connection c;
    c.Open(ancienne);
    EXPECT_THROW(c.Execute(QStringLiteral("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) "
                                          "SELECT Lig, Col, Sol_Id, Rng_Id, 'x' FROM RDt LIMIT 1")),
                 vb::Error);
}

// Not brought up to date: a safety copy that cannot be made, a file read
// only, a design of a newer program, a damaged page the previous release never
// saw. Each said in the program's words, the file left byte for byte.
TEST_F(CavesAnciennes, WhatCannotBeUpgradedIsSaidAndLeftAsItWas)
{
    const struct {
        const char* quoi;
        std::function<void(CavesAnciennes&)> prepare;
        QString phrase;  // a part of the sentence
    } cas[] = {
        {"a safety copy that cannot be made",
         [](CavesAnciennes& t) { QDir().mkpath(t.ancienne + QStringLiteral(".bak/occupe")); },
         QStringLiteral("that copy could not be made")},
        {"a file read only",
         [](CavesAnciennes& t) { ::chmod(QFile::encodeName(t.ancienne).constData(), 0444); },
         QStringLiteral("cannot be done while it is read only")},
        {"a newer design",
         [](CavesAnciennes& t) {
             adodb::Connection c;
             c.Open(t.ancienne);
             db::NoteVersionDesign(c, db::kVersionDesign + 1);
         },
         QStringLiteral("(its design is version %1)").arg(db::kVersionDesign + 1)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        Prepare(ToutesLesFormes);
        c.prepare(*this);
        const QByteArray avant = Octets(ancienne);
        Ouvre([&](ui::ModalScript& s) {
            // The copy's own failure is reported first, in the error window.
            if (c.phrase.contains(QLatin1String("copy")))
                s.window(QStringLiteral("Fvadu20"), {});
            s.message(ui::vbOK, c.phrase);
        });
        EXPECT_EQ(gBaseOuverte, 0);
        EXPECT_EQ(Octets(ancienne), avant);
        ::chmod(QFile::encodeName(ancienne).constData(), 0644);
        QDir(ancienne + QStringLiteral(".bak")).removeRecursively();
        QFile::remove(ancienne + QStringLiteral(".bak"));
    }
}

// A cellar the previous release read whole, then damaged in one page, its size
// and time put back: its upgrade waits for its pages to be read, which find the
// damage; nothing is written to it.
TEST_F(CavesAnciennes, AnUpgradeWritesNothingBeforeThePagesAreRead)
{
    Prepare(CasesPartagees);
    settings::Save(QStringLiteral("CaveLue"), EmpreinteCave(ancienne));
    {
        // A page of the stock lines' table, overwritten.
        adodb::Connection c;
        c.Open(ancienne);
        const qint64 page = c.Scalar(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'Solde'")).toLongLong();
        const qint64 taille = c.Scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        c.Close();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(ancienne).constData(), &st), 0);
        QFile f(ancienne);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((page - 1) * taille);
        f.write(QByteArray(int(taille), '\xA5'));
        f.close();
        const timespec temps[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(ancienne).constData(), temps, 0);
    }
    ASSERT_EQ(EmpreinteCave(ancienne), settings::Get(QStringLiteral("CaveLue")));
    const QByteArray avant = Octets(ancienne);
    Ouvre([](ui::ModalScript& s) { s.message(ui::vbOK, QStringLiteral("damaged")); });
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_EQ(Octets(ancienne), avant);
    EXPECT_FALSE(QFileInfo::exists(ancienne + QStringLiteral(".bak")));
}

// The steps after the last one that changes a file's tables change server
// cellars only: a file of that design is opened as it is and keeps it, so
// that the releases since then open it too; one an earlier release raised by
// such a step records again the design it holds.
TEST_F(CavesAnciennes, AFileKeepsTheDesignItHoldsWhateverTheServersStepsAdd)
{
    EXPECT_EQ(Toutes().last(), db::kVersionDesignFichier);
    const auto version = [this] {
        adodb::Connection c;
        c.Open(ancienne);
        return VersionDesign(c);
    };
    for (const int lue : {db::kVersionDesignFichier, db::kVersionDesignFichier + 1, db::kVersionDesign}) {
        SCOPED_TRACE(lue);
        QFile::remove(ancienne);
        testsupport::CopieBaseExemple(*folder, ancienne);
        {
            adodb::Connection c;
            c.Open(ancienne);
            db::NoteVersionDesign(c, lue);
        }
        const QList<int> faites = Enregistrees(ancienne);
        EXPECT_TRUE(Ouvre().empty());
        ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
        DB_Close();
        EXPECT_EQ(version(), db::kVersionDesignFichier);
        EXPECT_EQ(Enregistrees(ancienne), faites);
    }
    // Another program reading it meanwhile: it opens all the same, its design left as recorded.
    {
        adodb::Connection c;
        c.Open(ancienne);
        db::NoteVersionDesign(c, db::kVersionDesign);
    }
    const int attente = adodb::BusyTimeout();
    adodb::SetBusyTimeout(50);
    sqlite3* lecteur = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(ancienne).constData(), &lecteur, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lecteur, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_TRUE(Ouvre().empty());
    EXPECT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    DB_Close();
    sqlite3_close(lecteur);
    adodb::SetBusyTimeout(attente);
    EXPECT_EQ(version(), db::kVersionDesign);
}

// What a release of design 12 did as it opened a file: the one step it had
// after design 11 run and recorded, which the record's key refuses when that
// step is recorded already.
void OuvreCommeLeDesign12(const QString& fichier)
{
    adodb::Connection c;
    c.Open(fichier);
    if (c.Scalar(QStringLiteral("SELECT max(version) FROM %1").arg(QLatin1String(db::kTableVersion))).toInt() >= 12)
        return;
    c.BeginTrans();
    db::NoteVersionDesign(c, 12);
    c.Execute(QStringLiteral("INSERT INTO %1 (version, quand, note) VALUES (12, '2026-12-01T10:00:00Z', '')")
                  .arg(QLatin1String(db::kTableMiseAJour)));
    c.CommitTrans();
}

// A file a release of design 12 raised, opened by this one, opens again in
// that release and back here, round after round: this one records the design
// it holds and no step it does not, the way releases since 8.6.0 left it too
// (design 11 with step 12 still recorded).
TEST_F(CavesAnciennes, AFileGoesBackAndForthBetweenThisReleaseAndDesign12)
{
    const auto etat = [this] {
        adodb::Connection c;
        c.Open(ancienne);
        return std::make_pair(VersionDesign(c), Enregistrees(ancienne));
    };
    for (const bool laisseParAvant : {false, true}) {
        SCOPED_TRACE(laisseParAvant ? "design 11 with step 12 recorded" : "design 12");
        QFile::remove(ancienne);
        testsupport::CopieBaseExemple(*folder, ancienne);
        ASSERT_NO_THROW(OuvreCommeLeDesign12(ancienne));
        const QList<int> avant = Enregistrees(ancienne);
        ASSERT_TRUE(avant.contains(12));
        if (laisseParAvant) {
            adodb::Connection c;
            c.Open(ancienne);
            db::NoteVersionDesign(c, db::kVersionDesignFichier);
        }
        for (int tour = 0; tour < 2; ++tour) {
            SCOPED_TRACE(tour);
            EXPECT_TRUE(Ouvre().empty());
            ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
            DB_Close();
            const auto [version, faites] = etat();
            EXPECT_EQ(version, db::kVersionDesignFichier);
            EXPECT_EQ(faites, QList<int>(avant).mid(0, avant.indexOf(12)));
            EXPECT_NO_THROW(OuvreCommeLeDesign12(ancienne));
            EXPECT_EQ(etat().first, 12);
        }
    }
}

// Killed before or after the commit of any step, the cellar opens as if
// nothing had happened to it, and ends as the upgrade whole leaves it.
TEST_F(CavesAnciennes, AKillAtAnyStepsCommitEndsInTheSameCellar)
{
    const QList<int> etapes = Toutes();
    for (qsizetype i = 0; i < etapes.size(); ++i) {
        const int version = etapes[i];
        for (const bool apres : {false, true}) {
            SCOPED_TRACE(std::to_string(version) + (apres ? " after" : " before"));
            Prepare(ToutesLesFormes);
            QProcess enfant;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VADU_CAVE_ANCIENNE"), ancienne);
            env.insert(QStringLiteral("VADU_ETAPE_MORTE"), QStringLiteral("%1 %2").arg(version).arg(int(apres)));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            enfant.setProcessEnvironment(env);
            enfant.setProcessChannelMode(QProcess::MergedChannels);
            enfant.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=CavesAnciennesEnfant.MeurtALEtape")});
            ASSERT_TRUE(enfant.waitForFinished(120000));
            ASSERT_EQ(enfant.exitStatus(), QProcess::CrashExit) << enfant.readAll().toStdString();
            // Recorded up to the step killed after its commit, before the one killed before it.
            const QList<int> faites = Enregistrees(ancienne);
            EXPECT_EQ(faites.isEmpty() ? 0 : faites.last(), apres ? version : (i > 0 ? etapes[i - 1] : 0));
            Ouvre([&](ui::ModalScript& s) {
                // What was taken away is told by the opening that finishes its step.
                if (version < 4 || (version == 4 && !apres))
                    s.message(ui::vbOK, QStringLiteral("cannot keep their picture"));
                if (version < 6 || (version == 6 && !apres))
                    s.message(ui::vbOK, QStringLiteral("already held one were found: 2"));
            });
            ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
            DB_Close();
            EXPECT_EQ(Contenu(ancienne), Contenu(attendue));
            EXPECT_EQ(Enregistrees(ancienne), Toutes());
            EXPECT_TRUE(Note(ancienne, 6).contains(QStringLiteral("Main rack, A, 2: ")));
            EXPECT_TRUE(QFileInfo::exists(folder->file(QStringLiteral("caves/cave-placements.txt"))));
            QFile::remove(folder->file(QStringLiteral("caves/cave-placements.txt")));
            QFile::remove(ancienne + QStringLiteral(".bak"));
        }
    }
}

// Run by the test above in a process of its own: opens the cellar it names
// and dies at the step it names, before or after its commit.
class CavesAnciennesEnfant : public BaseTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VADU_CAVE_ANCIENNE").isEmpty())
            GTEST_SKIP() << "run by the test of kills at the steps";
        BaseTest::SetUp();
    }
};

TEST_F(CavesAnciennesEnfant, MeurtALEtape)
{
    const QStringList etape = qEnvironmentVariable("VADU_ETAPE_MORTE").split(u' ');
    static int version;
    static bool apres;
    version = etape.value(0).toInt();
    apres = etape.value(1) == QLatin1String("1");
    gAutourEtape = [](int v, bool a) {
        if (v == version && a == apres)
            std::raise(SIGKILL);
    };
    gFicPath = qEnvironmentVariable("VADU_CAVE_ANCIENNE");
    Ouvrir_Base();
    ADD_FAILURE() << "not killed";
}

}  // namespace
