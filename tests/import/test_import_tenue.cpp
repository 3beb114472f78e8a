// An import started while another session holds what it writes: on a server a
// member on psql holding a table whole or the program's own turn of the
// imports, on a file the sqlite3 shell holding the write lock. One wait, then
// the question naming him, in the user's language; Cancel leaves nothing half
// stored, Retry once he has let go stores the list once.
#include <memory>
#include <unistd.h>

#include "ImportBase.h"
#include "base/Messages.h"
#include "db/Schema.h"
#include "platform/adodb/SideFiles.h"
#include "platform/adodb/pg/CellarLock.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/ui/Modal.h"

using namespace importtest;

namespace {

class ImpExpTestTenue : public ImportBaseTest {
protected:
    void SetUp() override
    {
        ImportBaseTest::SetUp();
        attente = adodb::BusyTimeout();
        adodb::SetBusyTimeout(300);
    }
    void TearDown() override
    {
        adodb::SetBusyTimeout(attente);
        ImportBaseTest::TearDown();
    }
    // Purchases, bottles, wines, lines stored.
    QString Totaux()
    {
        return Rangees("SELECT (SELECT count(*) FROM Entree), (SELECT coalesce(sum(QtéCnt), 0) FROM Solde), "
                       "(SELECT count(*) FROM Cru), "
                       "(SELECT coalesce(sum(nombre), 0) FROM vadu_ligne_importee WHERE cle % 2 = 0)",
                       QStringLiteral(" "));
    }
    int attente = 0;
};

// Each hold a member can take on a server (the stock lines, the purchases, the
// wines or the lines stored, held whole; the turn of the imports), and the
// sqlite3 shell's on a file, each in English, French and Spanish: the run
// started behind it waits once and asks naming the holder, in the language's
// words; Cancel stores nothing, Retry once he has let go stores every line once.
TEST_F(ImpExpTestTenue, ARunStartedBehindAHoldAsksOnceNamingItsHolderInTheUsersLanguage)
{
    const char* const tenues[] = {
        "LOCK TABLE solde IN ACCESS EXCLUSIVE MODE",
        "LOCK TABLE entree IN EXCLUSIVE MODE",
        "LOCK TABLE cru IN SHARE MODE",
        "LOCK TABLE vadu_ligne_importee IN ACCESS EXCLUSIVE MODE",
        "SELECT pg_advisory_xact_lock(%1::bigint)",
    };
    const char* const langues[] = {"English", "French", "Spanish"};
    testsupport::LoginPsql marc;
    if (surServeur)
        marc = testsupport::NouveauLoginPsql(adresse, QStringLiteral("marc"));
    // The cellar has had an import before: its table of lines stored is there.
    ASSERT_EQ(ImporterFichier(Parametres(Csv(kTitres + Ligne("Zeta")))).stockees, 1);
    Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "vadu_ligne_importee"});
    OublieLignesStockees();
    const QString liste = Csv(kTitres + Ligne("Alpha") + Ligne("Beta") + Ligne("Gamma"));
    // The English words, not to be shown in another language.
    const QString resteAnglais = Lire_Lang(QStringLiteral("Import2530mes"), {{"|1", "@"}}).section(u'@', 0, 0);
    const int nbTenues = surServeur ? static_cast<int>(std::size(tenues)) : 1;
    for (int t = 0; t < nbTenues; ++t) {
        for (const char* langue : langues) {
            SCOPED_TRACE(std::string(surServeur ? tenues[t] : "sqlite3 BEGIN IMMEDIATE") + ", " + langue);
            gFicLang = folder->file(QStringLiteral("%1.lang").arg(QLatin1String(langue)));
            adodb::pg::Connection psql;
            std::unique_ptr<testsupport::ShellSqlite> shell;
            QString qui;
            bool tenu = true;
            std::function<void()> lache;
            if (surServeur) {
                qui = marc.nom;
                psql.Open(marc.adresse);
                psql.Begin();
                QString tenue = QString::fromLatin1(tenues[t]);
                if (tenue.contains(u'%'))
                    tenue = tenue.arg(adodb::pg::TurnKey(QString::fromLatin1(db::kTableLignesImportees)));
                psql.Execute(tenue);
                lache = [&] {
                    psql.Commit();
                    tenu = false;
                };
            } else {
                qui = adodb::UserName(::geteuid()) + QStringLiteral(" (sqlite3)");
                shell = std::make_unique<testsupport::ShellSqlite>(fichier);
                ASSERT_TRUE(shell->Dit(QStringLiteral("BEGIN IMMEDIATE")));
                lache = [&] {
                    EXPECT_TRUE(shell->Dit(QStringLiteral("ROLLBACK")));
                    tenu = false;
                };
            }
            const QString reste = Lire_Lang(QStringLiteral("Import2530mes"), {{"|1", "@"}}).section(u'@', 0, 0);
            std::vector<QString> questions;
            const auto note = [&](const ui::ModalCall& m) { questions.push_back(m.text); };
            ParametresImport p = Parametres(liste);
            ResultatImport r;
            int attentes = -1;
            {
                ui::ModalScript s;
                s.message(ui::vbCancel, QString(), note);
                attentes = testsupport::AttentesDeVerrou([&] { r = ImporterFichier(p); });
                EXPECT_TRUE(s.done());
            }
            // Behind the stock lines held whole too: the rollback's count of
            // the families it wrote waits for nobody a second time.
            EXPECT_EQ(attentes, 1);
            EXPECT_EQ(r.stockees, 0);
            {
                ui::ModalScript s;
                s.message(ui::vbRetry, QString(), [&](const ui::ModalCall& m) {
                    note(m);
                    lache();
                });
                p.reprise = r.reprise;
                attentes = testsupport::AttentesDeVerrou([&] { r = ImporterFichier(p); });
                EXPECT_TRUE(s.done());
            }
            EXPECT_EQ(attentes, 1);
            EXPECT_EQ(r.reprise, 0);
            EXPECT_EQ(r.stockees, 3);
            EXPECT_EQ(Totaux().toStdString(), "3 12 3 3");
            EXPECT_EQ(questions.size(), 2u);
            for (const QString& q : questions) {
                EXPECT_TRUE(q.contains(qui)) << q.toStdString();
                EXPECT_TRUE(q.contains(reste)) << q.toStdString();
                if (QLatin1String(langue) != QLatin1String("English"))
                    EXPECT_FALSE(q.contains(resteAnglais)) << q.toStdString();
            }
            if (tenu)
                lache();
            gFicLang = folder->file(QStringLiteral("English.lang"));
            Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "vadu_ligne_importee"});
            OublieLignesStockees();
        }
    }
}

}  // namespace
