/*
 * Makes the cellars the database tests run on, and the means to disturb, refuse and compare their
 * contents. Costly templates (empty cellar, sample, program files) are built once in static locals
 * and then copied for each test. BaseTest::SetUp fills the program folder, makes an empty cellar
 * as a file or a server database and points the program's globals at it; OuvreExemple then
 * replaces it with the sample and opens that through Ouvrir_Base. Helpers that use gCnx need this
 * opening first. TearDown closes the program's connection and the kept ones before it drops the
 * database made in SetUp.
 */
#include "DbSupport.h"

#include "db/cellar/Upgrade.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include "app/FormBase.h"
#include "base/MVadu1.h"
#include "base/Langue.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/cellar/Copie.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
#include "db/Schema.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "base/AdresseCave.h"
#include "platform/adodb/Address.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Workgroup.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/vb/Vb.h"
#include "ServeurPg.h"

#include <QtCore/QCryptographicHash>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

void NouveauFichierDonnees(const QString& chemin)
{
    // Declared before modele, whose initialiser writes into it; being static, it keeps the
    // template until the program ends.
    static QTemporaryDir dossier;
    static const QString modele = [] {
        const QString m = dossier.filePath(QStringLiteral("modele.mdb"));
        CreeFichierDonnees(m);
        return m;
    }();
    QFile::remove(chemin);
    // A failed ASSERT leaves only this function: a caller that cannot go on without the file must
    // look at HasFatalFailure itself, as OuvreExemple does.
    ASSERT_TRUE(CopieJetable(modele, chemin));
}

bool CaveSurServeur()
{
    // Read once per process: setting the variable later changes nothing, and no value but exactly
    // "1" turns the server on.
    static const bool serveur = qgetenv("VADU_TEST_SERVEUR") == "1";
    return serveur;
}

void CoupeConnexionProgramme(adodb::Connection& autre)
{
    // Asked over gCnx itself, since the function answers with the server process of whoever asks;
    // autre then ends that process. True says that the signal was sent, so gCnx learns of its end
    // at a later use.
    const QVariant pid = gCnx->Scalar(QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(autre.Scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
}

void VerrouilleTables(adodb::Connection& autre, const QStringList& tables)
{
    // PostgreSQL takes LOCK TABLE only inside a transaction and holds the locks until it ends, so
    // the caller must roll autre back to free the tables.
    autre.BeginTrans();
    const QString toutes =
        autre.Scalar(QStringLiteral("SELECT string_agg(format('%I', tablename), ', ') FROM pg_tables "
                                    "WHERE schemaname = current_schema()"))
            .toString();
    // The names read from the server were quoted by %I; those the caller gives go in as written,
    // so one that needs quotes must bring them.
    autre.Execute(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE")
                      .arg(tables.isEmpty() ? toutes : tables.join(QStringLiteral(", "))));
}

LoginPsql NouveauLoginPsql(const QString& adresse, const QString& nom)
{
    adodb::ServerAddress a = adodb::ReadServerAddress(adresse).value_or(adodb::ServerAddress{});
    // Roles belong to the whole server, not to one database: the database's name in front keeps
    // the logins of two tests apart.
    LoginPsql l{a.database + QStringLiteral("_") + nom, {}};
    adodb::pg::Connection su;
    su.Open(adresse);
    // The grant reaches the tables that exist now in the schema public; a table created afterwards
    // is not covered.
    su.ExecuteScript(
        QStringLiteral("CREATE ROLE \"%1\" LOGIN; GRANT ALL ON ALL TABLES IN SCHEMA public TO \"%1\"; "
                       "GRANT CONNECT ON DATABASE \"%2\" TO \"%1\"")
            .arg(l.nom, a.database));
    // Changed only after su has connected with the address as given; the rest of the address is
    // carried over as it was read.
    a.user = l.nom;
    l.adresse = adodb::WriteServerAddress(a);
    return l;
}

ShellSqlite::ShellSqlite(const QString& fichier) : m_shell(std::make_unique<QProcess>())
{
    m_shell->start(QStringLiteral("sqlite3"), {fichier});
    EXPECT_TRUE(m_shell->waitForStarted()) << "sqlite3";
}

ShellSqlite::~ShellSqlite()
{
    // The rollback comes before the quit so that a transaction left open by Dit is undone; closing
    // the channel then gives the shell its end of input, and the wait is bounded to 5 s.
    m_shell->write("ROLLBACK;\n.quit\n");
    m_shell->closeWriteChannel();
    m_shell->waitForFinished(5000);
}

bool ShellSqlite::Dit(const QString& sql)
{
    // The shell takes its statements in order, so the marker comes out only once it has dealt with
    // sql.
    m_shell->write((sql + QStringLiteral("; SELECT 'dit';\n")).toUtf8());
    QByteArray sortie;
    // The output is added up, not looked at piece by piece, so a marker cut between two reads is
    // still found. The 5 s bound each wait for output, not the whole loop.
    while (!sortie.contains("dit") && m_shell->waitForReadyRead(5000))
        sortie += m_shell->readAllStandardOutput();
    return sortie.contains("dit");
}

int AttentesDeVerrou(const std::function<void()>& work)
{
    if (gCnx && gCnx->Has(adodb::Feature::LocalFile)) {
        // The count belongs to the whole process, so only its growth during work matters: 3 before
        // and 5 after gives 2.
        const quint64 avant = adodb::LockWaits();
        work();
        return int(adodb::LockWaits() - avant);
    }
    return AttentesDeVerrouPg(static_cast<pg_conn*>(gCnx->Driver().NativeHandle()), work);
}

vb::Error ErreurConnexionPerdue()
{
    vb::Error e(vb::ErrDbUnspecified, QStringLiteral("server closed the connection unexpectedly"),
                QStringLiteral("adodb.Connection"));
    // Set apart because the constructor is given only number, text and source; it marks the error
    // as a lost connection among the unspecified database errors.
    e.fault = int(adodb::Fault::ConnectionLost);
    return e;
}

QString NouvelleBaseServeur()
{
    ServeurPg& serveur = ServeurPg::Commun();
    // The empty cellar copied once to the server, each test's made from it.
    static const QString modele = [&serveur]() -> QString {
        // Needed only while the empty cellar is copied to the server; the folder goes when the
        // initialiser returns.
        QTemporaryDir dossier;
        const QString f = dossier.filePath(QStringLiteral("modele.mdb"));
        NouveauFichierDonnees(f);
        const QString base = serveur.nouvelleBase(QStringLiteral("modele"));
        // An empty name is kept by the static like any other result: after one failure, every
        // later call answers empty without trying again.
        if (base.isEmpty())
            return {};
        const ResultatCopie r = CopieCave(f, AdresseCave(base));
        if (r.issue != ResultatCopie::Issue::Faite) {
            ADD_FAILURE() << TexteResultatCopie(r, f, AdresseCave(base)).toStdString();
            return {};
        }
        // The bare name and not the connection string, because nouvelleBase takes its template by
        // name.
        return NomBase(base);
    }();
    return modele.isEmpty() ? QString() : serveur.nouvelleBase(QStringLiteral("cave"), modele);
}

void CopieBaseExemple(const ProgramFolder& dossier, const QString& chemin)
{
    // Built once per script in the test program's temporary folder; a test
    // whose folder holds another script gets a sample of its own.
    static QTemporaryDir modeles;
    static QHash<QByteArray, QString> faits;
    const QString script = dossier.file(QStringLiteral("vadutest.txt"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << script.toStdString();
    // The key comes from the script's bytes, not its path, so the same script in two test folders
    // shares one sample. Sixteen hexadecimal digits keep 64 bits of the hash, enough for a file
    // name.
    const QByteArray cle = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().left(16);
    f.close();
    if (!faits.contains(cle)) {
        const QString m = modeles.filePath(QStringLiteral("vadutest-%1.mdb").arg(QLatin1String(cle)));
        CreeBaseExemple(script, m);
        faits.insert(cle, m);
    }
    // As a build would: the open cellar closed before its file is replaced.
    DB_Close();
    QFile::remove(chemin);
    ASSERT_TRUE(CopieJetable(faits.value(cle), chemin));
}

namespace {

// The front database and the workgroup file a program makes at its first
// start, made once per test program and copied into each test's folder.
void CopieFichiersProgramme(const QString& dossier)
{
    static QTemporaryDir modeles;
    // The value has no use of its own: a static's initialiser runs once, which makes the template
    // files once however many tests call this.
    static const bool faits = [] {
        PrepareFichiersProgramme(modeles.path());
        return true;
    }();
    (void)faits;
    for (const QString& nom : {kFrontale, kSecurite}) {
        // Joined as plain text, so dossier must already end with its separator.
        const QString cible = dossier + nom;
        QFile::remove(cible);
        ASSERT_TRUE(CopieJetable(QDir(modeles.path()).filePath(nom), cible));
    }
}

}  // namespace

QString ContenuDonnees()
{
    return ContenuDonnees(gFicPath);
}

QString ContenuDonnees(const QString& cave)
{
    adodb::Connection c;
    c.Open(cave);
    QString t;
    // Tables of the front database are left out, since they are not part of the cellar. Rows are
    // ordered by id, so that the order of storage does not show.
    for (const db::TableDef& d : db::tableDefs())
        if (!d.frontTable)
            for (const QVariantList& r :
                 c.Query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(d.name, d.idColumn()))) {
                // A row (1, x) of a table T becomes "T|1|x". A null prints like an empty text
                // here; EmpreinteDonnees tells the two apart.
                t += d.name;
                for (const QVariant& v : r)
                    t += u'|' + v.toString();
                t += u'\n';
            }
    return t;
}

void CompteDansGroupe(adodb::Workgroup& comptes, const QString& utilisateur, const QString& motDePasse,
                      const QString& groupe, qint32 droits)
{
    // The user and the group must both exist before the membership that joins them, and the group
    // before it receives rights.
    comptes.CreateUser(utilisateur, motDePasse);
    comptes.CreateGroup(groupe);
    comptes.AddMember(utilisateur, groupe);
    for (const db::TableDef& t : db::tableDefs())
        if (!t.frontTable)
            comptes.SetPermissions(groupe, t.name, adodb::adPermObjTable, adodb::adAccessSet, droits);
}

int32_t EntreeDeBouteilles(int32_t quantite)
{
    Rec_Entree e;
    // The first entry serves as the model for all the other fields, so the open cellar must hold
    // at least one.
    Entree_MoveFirst(e);
    EXPECT_EQ(gEtatEntree.Fin, 0);
    // Cleared so that the check after Entree_AddNew proves a new id was given, and not the model's
    // id left in place.
    e.MvE_Id = 0;
    e.QtéCnt = quantite;
    Entree_AddNew(e);
    EXPECT_NE(e.MvE_Id, 0);
    return e.MvE_Id;
}

QPoint ChargeALaPlaceGardee(FormBase& f, const QString& prefixe)
{
    // Places are kept in twips, 15 to a pixel at 96 dpi: 150 gives 10 pixels and 300 gives 20.
    // They are saved before Load so that the window can find them.
    Setting_Save(gSetting, prefixe + QStringLiteral("Left"), QStringLiteral("150"));
    Setting_Save(gSetting, prefixe + QStringLiteral("Top"), QStringLiteral("300"));
    f.Load();
    return f.pos();
}

void EcritFichiersEtrangers(const ProgramFolder& dossier)
{
    dossier.write(QStringLiteral("vide.mdb"), QByteArray());
    QByteArray bruit(8192, '\0');
    // A fixed formula gives the same noise on each run: the first bytes are 13 and 151, which
    // cannot begin an SQLite file, whose header starts with the letter S.
    for (int i = 0; i < bruit.size(); ++i)
        bruit[i] = char((i * 7919 + 13) % 251);
    dossier.write(QStringLiteral("bruit.mdb"), bruit);
    adodb::Connection autre;
    autre.Open(dossier.file(QStringLiteral("autre.mdb")), true);
    // WAL mode is recorded in the file itself, so it outlives this connection and a later opening
    // can be checked for leaving it alone.
    autre.Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    autre.Execute(QStringLiteral("CREATE TABLE Client (id INTEGER PRIMARY KEY, nom TEXT)"));
    autre.Execute(QStringLiteral("CREATE TABLE Notes (id INTEGER PRIMARY KEY, texte TEXT)"));
    autre.Execute(QStringLiteral("INSERT INTO Notes (texte) VALUES ('mine')"));
}

EcrituresRefusees::EcrituresRefusees(int code, int apres) : m_code(code), m_apres(apres)
{
    if (!gCnx || !gCnx->IsOpen()) {
        ADD_FAILURE() << "no cellar open to refuse writes to";
        return;
    }
    sqlite3* db = gCnx->Handle();
    // The function holds a pointer to this object, hence no copies, and must be withdrawn before
    // the object goes. It exists on gCnx alone: another connection to the same file writes freely.
    sqlite3_create_function(db, "vadu_refus", 0, SQLITE_UTF8, this, &EcrituresRefusees::refus, nullptr,
                            nullptr);
    const auto tables = gCnx->Query(QStringLiteral(
        "SELECT name FROM data.sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
    for (const QVariantList& t : tables) {
        const QString table = t.value(0).toString();
        for (const char* op : {"INSERT", "UPDATE", "DELETE"}) {
            // The list's size numbers the triggers and keeps names unique across tables:
            // refus_0_INSERT, refus_1_UPDATE, refus_2_DELETE, then refus_3_INSERT for the next
            // table.
            const QString nom =
                QStringLiteral("refus_%1_%2").arg(m_declencheurs.size()).arg(QLatin1String(op));
            // TEMP keeps the trigger out of the data file, whose contents are compared later. It
            // fires BEFORE and once per row, so a refused row is never changed and a statement on
            // three rows counts three writes.
            gCnx->Execute(
                QStringLiteral(
                    "CREATE TEMP TRIGGER \"%1\" BEFORE %2 ON data.\"%3\" BEGIN SELECT vadu_refus(); END")
                    .arg(nom, QLatin1String(op), table));
            m_declencheurs << nom;
        }
    }
}

EcrituresRefusees::~EcrituresRefusees()
{
    // A closed connection took its temporary triggers and its function with it, so nothing is left
    // to undo.
    if (!gCnx || !gCnx->IsOpen())
        return;
    // Triggers go before the function they call; the other way round, a write in between would
    // fail on an unknown function.
    for (const QString& nom : std::as_const(m_declencheurs))
        gCnx->Execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.\"%1\"").arg(nom));
    sqlite3_create_function(gCnx->Handle(), "vadu_refus", 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
}

void EcrituresRefusees::refus(sqlite3_context* ctx, int, sqlite3_value**)
{
    auto* self = static_cast<EcrituresRefusees*>(sqlite3_user_data(ctx));
    // Counted before the comparison, so refused rows count too: with apres at 2, rows 1 and 2 pass
    // and the third is the first refused.
    if (++self->m_vues <= self->m_apres)
        return;
    sqlite3_result_error(ctx, sqlite3_errstr(self->m_code), -1);
    // Must follow the message: sqlite3_result_error resets the code to SQLITE_ERROR, which would
    // hide the one asked for.
    sqlite3_result_error_code(ctx, self->m_code);
}

const std::vector<int>& CodesRefus()
{
    // A code added here is tried by VerifieEcrituresRefusees at the first write only; SQLITE_FULL
    // alone is also moved from write to write.
    static const std::vector<int> codes = {SQLITE_CONSTRAINT, SQLITE_BUSY, SQLITE_FULL};
    return codes;
}

QString NomRefus(int code)
{
    return QString::fromUtf8(sqlite3_errstr(code));
}

void DansUnProcessus(const std::function<void()>& prepare, const std::function<bool()>& enfant)
{
    // The child works on a copy of the memory: what it changes, and the test failures it records,
    // never reach the parent. Only its exit status does.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int code = 1;
        try {
            if (prepare)
                prepare();
            // The status tells the cases apart: 0 for true, 2 for false, 3 for an exception.
            code = enfant() ? 0 : 2;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    int statut = 0;
    ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
    // False when a signal ended the child, whose exit status would then mean nothing.
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
}

::ResultatMiseAJour MetAJourDepuis(const QString& fichier, int depuis, int32_t proprietaire,
                                 const std::function<void(adodb::Connection&)>& avant)
{
    adodb::Connection c;
    c.Open(fichier);
    db::NoteVersionDesign(c, depuis);
    // With depuis at 5, the records of steps 6 and up go and those up to 5 stay, so that the file
    // agrees with the version just noted.
    c.Execute(QStringLiteral("DELETE FROM %1 WHERE version > ?").arg(QLatin1String(db::kTableMiseAJour)), {depuis});
    // Runs after the version is set back and before any step, the moment to give the file the
    // contents an older one would have.
    if (avant)
        avant(c);
    ContexteMiseAJour ctx;
    ctx.proprietaire = proprietaire;
    ctx.fichier = fichier;
    ctx.copieSecurite = [] { return true; };
    return MetAJourDesign(c, depuis, ctx);
}

QByteArray EmpreinteDonnees(const QString& fichier)
{
    adodb::Connection c;
    c.Open(fichier);
    QCryptographicHash h(QCryptographicHash::Sha256);
    // File and server rows are put in order differently, so compare prints of the same kind of
    // cellar; ContenuDonnees serves for a cellar and its copy.
    if (adodb::IsServerAddress(fichier)) {
        // A server keeps no row order of its own: the rows of each table sorted.
        adodb::Catalog catalogue;
        catalogue.SetActiveConnection(&c);
        for (const QString& table : catalogue.Tables()) {
            h.addData(table.toUtf8());
            QStringList lignes;
            for (const QVariantList& ligne : c.Query(QStringLiteral("SELECT * FROM %1").arg(table))) {
                QString l;
                // The separator after each value keeps the rows (ab, c) and (a, bc) apart, and the
                // word for null keeps it from passing as an empty text.
                for (const QVariant& v : ligne)
                    l += (v.isNull() ? QStringLiteral("<null>") : v.toString()) + u'\x1f';
                lignes << l;
            }
            lignes.sort();
            for (const QString& l : std::as_const(lignes))
                h.addData(l.toUtf8());
        }
        return h.result();
    }
    // The second column says whether the table was declared WITHOUT ROWID: sorting such a table by
    // rowid would be an error.
    const auto tables = c.Query(QStringLiteral(
        "SELECT name, sql LIKE '%WITHOUT ROWID' FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
        "ORDER BY name"));
    for (const QVariantList& t : tables) {
        const QString table = t.value(0).toString();
        h.addData(table.toUtf8());
        // A table without row ids by its key, its first column.
        for (const QVariantList& ligne :
             c.Query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2")
                         .arg(table, t.value(1).toBool() ? QStringLiteral("1") : QStringLiteral("rowid"))))
            for (const QVariant& v : ligne)
                h.addData((v.isNull() ? QStringLiteral("<null>") : v.toString()).toUtf8() + '\x1f');
    }
    return h.result();
}

namespace {

// One save with the writes refused from the (apres + 1)-th on; true when it
// went through (no write was refused).
bool SauveRefusee(const QString& fichier, int code, int apres,
                  const std::function<void(ui::ModalScript&)>& questions, const std::function<void()>& sauve,
                  const std::function<void()>& garde, int& ecritures)
{
    const std::string cas = NomRefus(code).toStdString() + " at write " + std::to_string(apres + 1);
    const QByteArray avant = EmpreinteDonnees(fichier);
    std::vector<QString> inattendus;
    // The failure's report is not scripted, so it arrives here; it is collected rather than
    // failing the test at once, and counted below.
    ui::setFailureHandler([&inattendus](const QString& m) { inattendus.push_back(m); });
    std::vector<ui::ModalCall> montres;
    {
        ui::ModalScript s;
        questions(s);
        EcrituresRefusees refus(code, apres);
        // Emptied so that a description read below can only come from this save.
        gErreur = {};
        EXPECT_NO_THROW(sauve()) << cas;
        // Read while refus still lives, since the count goes with it at the end of the block.
        ecritures = refus.ecritures();
        montres = s.shown();
        // The collecting handler refers to a local of this function, so it must not stay in place
        // after the return.
        ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
    }
    // With apres at 4, a save of four rows ends with a count of 4 and went through; a count of 5
    // means the fifth was refused.
    if (ecritures <= apres)
        return true;  // nothing refused: the save went through
    // Read once the block has removed the triggers, through a connection of its own, so it shows
    // what was really committed.
    EXPECT_EQ(EmpreinteDonnees(fichier), avant) << cas << ": the data file changed";
    // The answers scripted first, then the one report of the failure.
    std::vector<QString> rapports;
    // The error window is known only by its name in the script's record, so its text is taken from
    // gErreur; a message carries its own.
    for (const ui::ModalCall& m : montres)
        if (m.kind == ui::ModalKind::Window && m.text == u"Fvadu20")
            rapports.push_back(gErreur.Description);
        else if (m.kind == ui::ModalKind::Message && m.text.contains(QStringLiteral("not saved")))
            rapports.push_back(m.text);
    EXPECT_EQ(rapports.size(), 1u) << cas;
    for (const QString& r : rapports)
        EXPECT_TRUE(r.contains(QStringLiteral("not saved"))) << cas << ": " << r.toStdString();
    // As many unscripted windows as reports: any other box the save opened would make the counts
    // differ.
    EXPECT_EQ(inattendus.size(), rapports.size()) << cas;
    garde();
    return false;
}

}  // namespace

int VerifieEcrituresRefusees(const QString& fichier, const std::function<void(ui::ModalScript&)>& questions,
                             const std::function<void()>& sauve, const std::function<void()>& garde)
{
    int ecritures = 0;
    for (int code : CodesRefus()) {
        // The full disk is left to the loop below, which starts at the first write as well.
        if (code != SQLITE_FULL) {
            EXPECT_FALSE(SauveRefusee(fichier, code, 0, questions, sauve, garde, ecritures))
                << NomRefus(code).toStdString() << ": no write refused";
        }
    }
    // A save of three rows is refused at 0, 1 and 2, passes at 3 and returns 3. The bound stops a
    // save that never gets through.
    for (int apres = 0; apres < 200; ++apres)
        if (SauveRefusee(fichier, SQLITE_FULL, apres, questions, sauve, garde, ecritures))
            return ecritures;
    ADD_FAILURE() << "the save never went through";
    return ecritures;
}

void BaseTest::SetUp()
{
    // First, because the steps below use the folder it provides.
    FrameTest::SetUp();
    // Commits need not reach the disk: the files are thrown away.
    adodb::SetSyncedWrites(false);
    gRepAppli = folder->path();
    CopieFichiersProgramme(gRepAppli);
    fichier = folder->file(QStringLiteral("cave.mdb"));
    // On a server run without a server, the file branch still gives the test a whole state before
    // the check at the end.
    if (CaveSurServeur() && ServeurPg::Commun().pret()) {
        baseServeur = NouvelleBaseServeur();
        ASSERT_FALSE(baseServeur.isEmpty()) << ServeurPg::Commun().raison().toStdString();
        fichier = adresse = AdresseCave(baseServeur);
        surServeur = true;  // the sample too goes to the server
    } else {
        NouveauFichierDonnees(fichier);
    }
    gFicPath = gFicOuvert = fichier;
    gFicLang = folder->file(QStringLiteral("English.lang"));
    gLangueChoix = QStringLiteral("English");
    strFormTrt = QStringLiteral("Lang");
    gLogin = false;
    gUtilisateur.clear();
    gMotPasse.clear();
    gModifBase = QStringLiteral("0");
    gRapportCleManquante = true;
    // Left to the end so that the globals are set even if the test stops here: googletest calls
    // TearDown all the same.
    if (CaveSurServeur())
        VADU_EXIGE_POSTGRESQL();
}

void BaseTest::OuvreExemple(const std::function<void(adodb::Connection&)>& prepare)
{
    CopieBaseExemple(*folder, folder->file(kBaseExemple));
    if (HasFatalFailure())
        return;
    // The connection lives in this block only, so the sample's file is closed again before it is
    // copied or opened.
    if (prepare) {
        adodb::Connection c;
        c.Open(folder->file(kBaseExemple));
        prepare(c);
    }
    if (surServeur) {
        VADU_EXIGE_POSTGRESQL();
        ServeurPg& serveur = ServeurPg::Commun();
        const QString base = serveur.nouvelleBase(QStringLiteral("cave"));
        ASSERT_FALSE(base.isEmpty()) << serveur.raison().toStdString();
        // The sample has a database other than the one from SetUp. Changing adresse is enough for
        // Sql to follow, as CnxSql compares it with the address it had opened.
        adresse = AdresseCave(base);
        const ResultatCopie copie = CopieCave(folder->file(kBaseExemple), adresse);
        ASSERT_EQ(copie.issue, ResultatCopie::Issue::Faite)
            << TexteResultatCopie(copie, folder->file(kBaseExemple), adresse).toStdString();
        gFicPath = adresseProgramme ? adresseProgramme(base) : adresse;  // a cellar chosen by its address
    } else {
        // fichier is not touched: without a server, Sql still reaches the cave.mdb of SetUp, not
        // the sample.
        gFicPath.clear();  // no file chosen: the sample opens
    }
    gErreur = {};
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
}

bool BaseTest::OuvreExempleServeur(const std::function<void(adodb::Connection&)>& prepare)
{
    surServeur = true;
    OuvreExemple(prepare);
    // A skip or a fatal failure returns only from OuvreExemple, so both are asked here for the
    // caller to stop on.
    return !IsSkipped() && !HasFailure();
}

void BaseTest::ProprietaireCourant(const QString& prenom)
{
    adodb::Connection c;
    c.Open(gFicPath);
    // Read from the cellar the program has open, so this must come after an opening; the id found
    // then loads the whole record.
    gClient.Cli_Id = c.Scalar(QStringLiteral("SELECT Cli_Id FROM Client WHERE Prénom = ?"), {prenom}).toInt();
    Client_FindById(gClient);
    gCliId = gClient.Cli_Id;
    // The owner's record holds only the id of his currency; the lookup fills in the rest.
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    // The stock family holds the lines of one owner.
    Solde_Close();
    // The stock is opened again at once for the new owner, while entries and exits are only
    // closed, which drops the former owner's lines.
    Solde_Open();
    Entree_Close();
    Sortie_Close();
}

void BaseTest::OuvreExempleDe(const QString& prenom, const std::function<void(adodb::Connection&)>& prepare)
{
    OuvreExemple(prepare);
    gFmtDate = QStringLiteral("E");
    vb::setSeparators(u'.', u',');
    gPlan = true;
    gDroits = QStringLiteral("ALL");
    ProprietaireCourant(prenom);
}

void BaseTest::TearDown()
{
    // The program lets go of the cellar first: PostgreSQL does not normally drop a database that
    // still has sessions, and the folder goes last, with FrameTest.
    DB_Close();
    gFicPath.clear();
    gFicOuvert.clear();
    gCliId = 0;
    gRapportCleManquante = false;
    FermeCnxSql();
    if (!baseServeur.isEmpty())
        ServeurPg::Commun().supprimeBase(baseServeur);
    FrameTest::TearDown();
}

adodb::Connection& BaseTest::CnxSql()
{
    // A kept connection is good for one address only: once OuvreExemple has moved to another
    // database, the old one must not answer for it.
    if (m_adresseCnxSql != adresse)
        FermeCnxSql();
    if (!m_cnxSql || !m_cnxSql->IsOpen()) {
        m_cnxSql = std::make_shared<adodb::Connection>();
        m_cnxSql->Open(adresse);
        m_adresseCnxSql = adresse;
    }
    return *m_cnxSql;
}

adodb::pg::Connection& BaseTest::CnxIdentites()
{
    // Both kept connections share one remembered address, so a change seen by either closes the
    // two together.
    if (m_adresseCnxSql != adresse)
        FermeCnxSql();
    if (!m_cnxIdentites) {
        m_cnxIdentites = std::make_shared<adodb::pg::Connection>();
        m_cnxIdentites->Open(adresse);
        m_adresseCnxSql = adresse;
    }
    return *m_cnxIdentites;
}

void BaseTest::FermeCnxSql()
{
    m_cnxSql.reset();
    m_cnxIdentites.reset();
    m_adresseCnxSql.clear();
}

namespace {

// Runs f on a kept server connection; once more on a new one when the test
// had the server end the kept one.
template <typename F>
auto SurCnxGardee(F&& f, const std::function<void()>& oublie) -> decltype(f())
{
    try {
        // f must fetch its connection itself, as the callers' lambdas do: a reference taken
        // outside would still name the closed one on the second run.
        return f();
    } catch (const std::exception& e) {
        // Any other error belongs to the statement and goes to the test at once; an error of the
        // second run is not caught either.
        if (!ConnexionPerdue(e))
            throw;
        oublie();
        return f();
    }
}

}  // namespace

void BaseTest::Sql(const QString& sql, const QVariantList& params)
{
    if (surServeur) {
        SurCnxGardee([&] { CnxSql().Execute(sql, params); }, [this] { FermeCnxSql(); });
    } else {
        // Opened for this one statement and closed with the block, so it holds no lock on the file
        // while the program works.
        adodb::Connection c;
        c.Open(fichier);
        c.Execute(sql, params);
    }
    // Only a text that begins with INSERT is recognised, in any case and after blanks; rows added
    // by another form, such as one starting with WITH, need IdentitesApresLesIds called by the
    // test.
    if (sql.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive))
        IdentitesApresLesIds();
}

void BaseTest::IdentitesApresLesIds()
{
    if (!surServeur)
        return;
    // Without it, the server's next generated id could equal one a test wrote itself, and the
    // program's own insert would fail on a duplicate key.
    SurCnxGardee([&] { adodb::pg::SetIdentitiesPastLargest(CnxIdentites()); }, [this] { FermeCnxSql(); });
}

QVariant BaseTest::SqlValeur(const QString& sql, const QVariantList& params)
{
    if (surServeur)
        return SurCnxGardee([&] { return CnxSql().Scalar(sql, params); }, [this] { FermeCnxSql(); });
    adodb::Connection c;
    c.Open(fichier);
    return c.Scalar(sql, params);
}

}  // namespace testsupport
