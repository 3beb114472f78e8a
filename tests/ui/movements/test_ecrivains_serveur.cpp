// Copies of the program, each in a process of its own, saving entries and
// exits on one server cellar at once, on shared stock lines and on lines of
// their own: every save done once, the balances what came in less what went out.
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtWidgets/QLineEdit>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "../../support/Relais.h"  // bench/ holds another Relais.h
#include "MouvementsServeur.h"
#include "ServeurPg.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/cellar/Ouverture.h"
#include "platform/ui/Modal.h"
#include "ui/movements/Fvadu9.h"

namespace {

using serveur::Choisit;
using serveur::MouvementsServeur;

// What one copy did, as it writes it to its file.
struct Bilan {
    int ligne = 0;
    long long entrees = 0, sorties = 0;  // saves done
    long long dedans = 0, dehors = 0;    // bottles
    long long questions = 0;             // modals answered (a lost race told)
    long long clics = 0;                 // saves asked by the user
    long long courses = 0;               // runs of those saves that reached their first write
};

// The lists of a stock line, in the order the windows ask them: country,
// region, appellation, wine, colour, container, vintage.
const char* const kListes[] = {"LPays", "LTer", "LApp", "LCru", "LCou", "LCnt", "LMil"};

template <typename Fenetre>
void ChoisitLigne(Fenetre& f, const QStringList& textes)
{
    ASSERT_EQ(textes.size(), 7);
    QComboBox* listes[] = {f.LPays, f.LTer, f.LApp, f.LCru, f.LCou, f.LCnt, f.LMil};
    for (int i = 0; i < 7; ++i) {
        // Those the exit window chose itself stay chosen.
        if (listes[i]->currentText() != textes[i] || listes[i]->currentIndex() < 0)
            Choisit(listes[i], textes[i]);
        ASSERT_EQ(listes[i]->currentText(), textes[i]) << kListes[i];
    }
}

// One copy of the program, run by the tests below on the cellar it names:
// entries and exits on the stock line it is given, each saved again by the
// user (a click) while another user's save wins; the prices unique to each
// save (VADU_PRIX on); what it did written to a file.
class CopieProgramme : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VADU_CAVE_PARTAGEE").isEmpty())
            GTEST_SKIP() << "run by the copies' tests";
        BaseTest::SetUp();
    }
    void TearDown() override
    {
        mvt::gAvantEcriture = nullptr;
        BaseTest::TearDown();
    }
};

TEST_F(CopieProgramme, SavesEntriesAndExits)
{
    entree::PrepareSaisie();
    gFicPath = qEnvironmentVariable("VADU_CAVE_PARTAGEE");
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    const QStringList ligne = qEnvironmentVariable("VADU_LIGNE").split(u'|');
    const int prix = qEnvironmentVariableIntValue("VADU_PRIX");
    // Only the question of a lost race may come: answered Cancel, the user saves again.
    QStringList inattendus;
    const QString course = TexteProgramme(kTexteConflitEcriture);
    ui::setFailureHandler([&](const QString& m) {
        if (!m.contains(course))
            inattendus << m;
    });
    // Any other modal fails the test again once it ends, however it ends.
    const struct Remet {
        ~Remet()
        {
            ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
        }
    } remet;
    Bilan b;
    mvt::gAvantEcriture = [&b](const QString& etape) {
        if (etape == QStringLiteral("Save Entrée") || etape == QStringLiteral("Sortie"))
            ++b.courses;
    };
    // Saved again until the window is cleared; whether it was.
    const auto sauve = [&](const std::function<void()>& enregistre, const std::function<bool()>& vide) {
        for (int essai = 0; essai < 20 && !vide() && inattendus.isEmpty(); ++essai) {
            ui::ModalScript s;
            enregistre();
            ++b.clics;
            b.questions += qint64(s.shown().size());
        }
        return vide();
    };
    const int saisies = qEnvironmentVariableIntValue("VADU_SAISIES");
    // A copy that saves steadily beside another: until that one is done, a pause between saves.
    const QString arret = qEnvironmentVariable("VADU_ARRET");
    const int pause = qEnvironmentVariableIntValue("VADU_PAUSE");
    for (int i = 0; i < saisies && (arret.isEmpty() || !QFile::exists(arret)); ++i) {
        if (pause > 0)
            QThread::msleep(pause);
        const int quantite = 1 + i % 3;
        {
            Fvadu2 f;
            f.Load();
            ChoisitLigne(f, ligne);
            Choisit(f.LFou, QStringLiteral("Les Caves du Port"));
            f.Qté->setText(QString::number(quantite));
            f.PUA->setText(QString::number(prix + i));
            ASSERT_TRUE(sauve([&f] { f.Enregistrer_Entree(); }, [&f] { return f.LCru->currentIndex() < 0; }))
                << "entry " << i << " never saved: " << inattendus.join(u'\n').toStdString();
            ++b.entrees;
            b.dedans += quantite;
        }
        {
            gSolIdSel = 0;
            gNbCasesSortie = 0;
            Fvadu9 s9;
            s9.Load();
            ChoisitLigne(s9, ligne);
            s9.Qté->setText(QStringLiteral("1"));
            s9.PUA->setText(QString::number(prix + i));
            ASSERT_TRUE(sauve([&s9] { s9.Enregistrer_Sortie(); }, [&s9] { return s9.Qté->text().isEmpty(); }))
                << "exit " << i << " never saved: " << inattendus.join(u'\n').toStdString();
            ++b.sorties;
            b.dehors += 1;
        }
    }
    EXPECT_TRUE(inattendus.isEmpty()) << inattendus.join(QStringLiteral("\n")).toStdString();
    QFile resultat(qEnvironmentVariable("VADU_RESULTAT"));
    ASSERT_TRUE(resultat.open(QIODevice::WriteOnly));
    resultat.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(b.entrees)
                       .arg(b.sorties)
                       .arg(b.dedans)
                       .arg(b.dehors)
                       .arg(b.questions)
                       .arg(b.clics)
                       .arg(b.courses)
                       .toLatin1());
}

class EcrivainsServeur : public MouvementsServeur {
protected:
    // The texts of a stock line's lists, read from the cellar.
    QStringList TextesLigne(int solId)
    {
        return SqlValeur(QStringLiteral(
                             "SELECT trim(p.PayLib) || '|' || trim(t.TerLib) || '|' || trim(a.AppLib) || '|' || "
                             "trim(c.CruLib) || '|' || trim(k.CatLib) || '|' || trim(n.CntLib) || '|' || "
                             "trim(m.MilLib) FROM Solde s JOIN Pays p ON p.Pay_Id = s.Pay_Id "
                             "JOIN Terroir t ON t.Ter_Id = s.Ter_Id JOIN App a ON a.App_Id = s.App_Id "
                             "JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Categ k ON k.Cat_Id = s.Cat_Id "
                             "JOIN Cont n ON n.Cnt_Id = s.Cnt_Id JOIN Mill m ON m.Mil_Id = s.Mil_Id "
                             "WHERE s.Sol_Id = ?"),
                         {solId})
            .toString()
            .split(u'|');
    }
    // One copy a line (the same line for several, or not), saisies entries and
    // as many exits each, copy k's prices from prix + 100 k on, one a save;
    // every copy must save them all. Their balances, and the lowest stock seen
    // on those lines meanwhile.
    // Copies past the first given by autres: they save steadily, at most
    // autres->saisies each, until the first is done.
    struct Autres {
        int saisies = 0;
        int pause = 0;         // ms between two of their saves
        QString adressePremier;  // the first copy's way to the cellar (a relay)
    };
    std::vector<Bilan> Lance(const std::vector<int>& lignes, int saisies, int prix, long long& plusBas,
                             const std::optional<Autres>& autres = {})
    {
        std::vector<std::unique_ptr<QProcess>> copies;
        const QString arret = folder->file(QStringLiteral("premier-fini"));
        for (size_t k = 0; k < lignes.size(); ++k) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            const bool unAutre = autres && k > 0;
            env.insert(QStringLiteral("VADU_CAVE_PARTAGEE"),
                       autres && k == 0 && !autres->adressePremier.isEmpty() ? autres->adressePremier : adresse);
            env.insert(QStringLiteral("VADU_SAISIES"), QString::number(unAutre ? autres->saisies : saisies));
            if (unAutre) {
                env.insert(QStringLiteral("VADU_ARRET"), arret);
                env.insert(QStringLiteral("VADU_PAUSE"), QString::number(autres->pause));
            }
            env.insert(QStringLiteral("VADU_LIGNE"), TextesLigne(lignes[k]).join(u'|'));
            env.insert(QStringLiteral("VADU_PRIX"), QString::number(prix + (autres ? 1000 : 100) * int(k)));
            env.insert(QStringLiteral("VADU_RESULTAT"), folder->file(QStringLiteral("copie%1.txt").arg(k)));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=CopieProgramme.SavesEntriesAndExits")});
            EXPECT_TRUE(p->waitForStarted());
            copies.push_back(std::move(p));
        }
        QStringList ids;
        for (const int l : lignes)
            ids << QString::number(l);
        const QString bas = QStringLiteral("SELECT min(QtéCnt) FROM Solde WHERE Sol_Id IN (%1)").arg(ids.join(u','));
        plusBas = N(bas);
        for (bool enCours = true; enCours;) {
            enCours = false;
            for (auto& p : copies) {
                p->waitForFinished(50);
                enCours = enCours || p->state() != QProcess::NotRunning;
            }
            if (autres && copies.front()->state() == QProcess::NotRunning && !QFile::exists(arret)) {
                QFile f(arret);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            }
            plusBas = std::min(plusBas, N(bas));
        }
        std::vector<Bilan> bilans;
        for (size_t k = 0; k < copies.size(); ++k) {
            QProcess& p = *copies[k];
            const std::string sortie = QString::fromLocal8Bit(p.readAll()).toStdString();
            EXPECT_EQ(p.exitCode(), 0) << sortie;
            EXPECT_NE(sortie.find("[  PASSED  ] 1 test"), std::string::npos) << sortie;
            QFile f(folder->file(QStringLiteral("copie%1.txt").arg(k)));
            if (!f.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "copy " << k << " wrote no result";
                continue;
            }
            const QStringList n = QString::fromLatin1(f.readAll()).split(u' ');
            EXPECT_EQ(n.size(), 7);
            if (n.size() != 7)
                continue;
            Bilan b{lignes[k],       n[0].toLongLong(), n[1].toLongLong(), n[2].toLongLong(),
                    n[3].toLongLong(), n[4].toLongLong(), n[5].toLongLong(), n[6].toLongLong()};
            bilans.push_back(b);
        }
        return bilans;
    }

    // Every movement the copies counted arrived once, none other, and each
    // line's balance is what came in less what went out.
    void VerifieBilans(const std::vector<Bilan>& bilans, int prix, long long entrees, long long sorties,
                       const QMap<int, long long>& stocks, int etendue = 1000)
    {
        long long e = 0, s = 0;
        QMap<int, long long> attendus = stocks;
        for (const Bilan& b : bilans) {
            e += b.entrees;
            s += b.sorties;
            attendus[b.ligne] += b.dedans - b.dehors;
        }
        EXPECT_EQ(Entrees(), entrees + e);
        EXPECT_EQ(Sorties(), sorties + s);
        for (auto it = attendus.cbegin(); it != attendus.cend(); ++it) {
            EXPECT_EQ(Stock(it.key()), it.value()) << "line " << it.key();
            EXPECT_GE(Stock(it.key()), 0) << "line " << it.key();
        }
        // Each save has a price of its own: none is there twice.
        for (const char* table : {"Entree", "Sortie"}) {
            const QString leurs = QStringLiteral("FROM %1 WHERE PrixUn BETWEEN ? AND ?").arg(table);
            const QVariantList prixLeurs{prix, prix + etendue - 1};
            EXPECT_EQ(N(QStringLiteral("SELECT count(*) ") + leurs, prixLeurs),
                      QLatin1String(table) == u"Entree" ? e : s)
                << table;
            EXPECT_EQ(N(QStringLiteral("SELECT count(DISTINCT PrixUn) ") + leurs, prixLeurs),
                      QLatin1String(table) == u"Entree" ? e : s)
                << table;
        }
        EXPECT_EQ(Jetons(), 0);
    }
};

// Two copies of the program on one server cellar save entries and exits on
// the same stock line many times: every movement arrives once, and the
// balance is what came in less what went out.
TEST_F(EcrivainsServeur, TwoCopiesSavingOnOneStockLine)
{
    const long long entrees = Entrees(), sorties = Sorties();
    const QMap<int, long long> stocks{{ligne, Stock()}};
    long long plusBas = 0;
    const std::vector<Bilan> bilans = Lance({ligne, ligne}, 12, 1000, plusBas);
    ASSERT_EQ(bilans.size(), 2u);
    VerifieBilans(bilans, 1000, entrees, sorties, stocks);
    EXPECT_GE(plusBas, 0);
}

// Eight copies, each saving 25 entries and 25 exits: spread over three of
// Claire's lines, then each on a line of its own.
TEST_F(EcrivainsServeur, EightCopiesSavingOnSharedLinesAndOnLinesOfTheirOwn)
{
    const int garrigues = LigneDe(QStringLiteral("Mas des Garrigues"), QStringLiteral("2017"));
    const int graves = LigneDe(QStringLiteral("Graves Hautes"), QStringLiteral("2016"));
    ASSERT_NE(garrigues, 0);
    ASSERT_NE(graves, 0);
    // Eight more of Claire's lines, one appellation each, not empty.
    std::vector<int> siennes;
    for (const QString& l :
         SqlValeur(QStringLiteral("SELECT string_agg(Sol_Id::text, ',' ORDER BY Sol_Id) FROM Solde s "
                                  "WHERE Cli_Id = 1 AND QtéCnt > 0 AND Sol_Id NOT IN (?, ?, ?) AND (SELECT count(*) "
                                  "FROM Solde o WHERE o.Cli_Id = 1 AND o.App_Id = s.App_Id) = 1"),
                   {ligne, garrigues, graves})
             .toString()
             .split(u','))
        if (siennes.size() < 8)
            siennes.push_back(l.toInt());
    ASSERT_EQ(siennes.size(), 8u);
    const struct {
        const char* cle;
        std::vector<int> lignes;
        int prix;
    } cas[] = {
        {"shared", {ligne, garrigues, graves, ligne, garrigues, graves, ligne, garrigues}, 1000},
        {"own", siennes, 2000},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cle);
        const long long entrees = Entrees(), sorties = Sorties();
        QMap<int, long long> stocks;
        for (const int l : c.lignes)
            stocks[l] = Stock(l);
        long long plusBas = 0;
        const std::vector<Bilan> bilans = Lance(c.lignes, 25, c.prix, plusBas);
        ASSERT_EQ(bilans.size(), c.lignes.size());
        VerifieBilans(bilans, c.prix, entrees, sorties, stocks);
        EXPECT_GE(plusBas, 0);
        // The questions and the runs again, in the test's report (--gtest_output).
        long long questions = 0, clics = 0, courses = 0;
        for (const Bilan& b : bilans) {
            questions += b.questions;
            clics += b.clics;
            courses += b.courses;
        }
        const std::string cle = c.cle;
        RecordProperty(cle + "_questions", std::to_string(questions));
        RecordProperty(cle + "_clicks", std::to_string(clics));
        RecordProperty(cle + "_runs", std::to_string(courses));
    }
}

class EcrivainLent : public EcrivainsServeur {
protected:
    void SetUp() override
    {
        adresseProgramme = [this](const QString& base) {
            baseCave = base;
            return testsupport::AdresseCave(base);
        };
        EcrivainsServeur::SetUp();
    }

    // The slow copy saves `fois` times on a line of its own wine behind a
    // relay of `delai` ms each way, while three others save other wines,
    // pausing `pause` ms: every save stored once, and each of the others saved.
    std::vector<Bilan> LanceLent(int delai, int fois, int pause, long long& plusBas)
    {
        std::vector<int> lignes;
        for (const QString& l :
             SqlValeur(QStringLiteral("SELECT string_agg(Sol_Id::text, ',' ORDER BY Sol_Id) FROM Solde s "
                                      "WHERE Cli_Id = 1 AND QtéCnt > 0 AND (SELECT count(*) "
                                      "FROM Solde o WHERE o.Cli_Id = 1 AND o.Cru_Id = s.Cru_Id) = 1"))
                 .toString()
                 .split(u','))
            if (lignes.size() < 4)
                lignes.push_back(l.toInt());
        EXPECT_EQ(lignes.size(), 4u);
        testsupport::Relais relais(baseCave);
        EXPECT_TRUE(relais.pret());
        if (lignes.size() != 4u || !relais.pret())
            return {};
        relais.retarde(std::chrono::milliseconds(delai));
        const long long entrees = Entrees(), sorties = Sorties();
        QMap<int, long long> stocks;
        for (const int l : lignes)
            stocks[l] = Stock(l);
        const std::vector<Bilan> bilans =
            Lance(lignes, fois, 3000, plusBas, Autres{400, pause, relais.adresse(testsupport::NomBase(baseCave))});
        EXPECT_EQ(bilans.size(), lignes.size());
        if (bilans.size() != lignes.size())
            return {};
        VerifieBilans(bilans, 3000, entrees, sorties, stocks, 4000);
        EXPECT_EQ(bilans.front().entrees, fois);
        EXPECT_EQ(bilans.front().questions, 0) << "runs " << bilans.front().courses;
        for (size_t k = 1; k < bilans.size(); ++k)
            EXPECT_GT(bilans[k].entrees, 0) << k;
        return bilans;
    }

    QString baseCave;  // the cellar's database, as libpq names it
};

// A copy behind a slow link saves entries and exits of a wine nobody else
// touches while three others save other wines steadily: each of his saves
// goes through without a question, however long his transaction.
TEST_F(EcrivainLent, SavesWhileOthersSaveOtherWines)
{
    long long plusBas = 0;
    const std::vector<Bilan> bilans = LanceLent(20, 3, 100, plusBas);
    ASSERT_FALSE(bilans.empty());
    RecordProperty("slow_runs", std::to_string(bilans.front().courses));
}

// As above at 40 ms each way, the others saving about once a second, the slow
// copy saving ten times: never a question.
TEST_F(EcrivainLent, SavesAtFortyMsEachWayWhileOthersSaveOnceASecond)
{
    long long plusBas = 0;
    ASSERT_FALSE(LanceLent(40, 10, 700, plusBas).empty());
    EXPECT_GE(plusBas, 0);
}

}  // namespace
