// The program itself under a real X server with no window manager (and with
// one, when installed), driven by key presses alone through the X server:
// each window it shows must hold the X input focus, or no key would reach it.
// Needs Xvfb and xdotool; skipped without them.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <functional>

#include "EcranX.h"
#include "platform/adodb/Connection.h"

namespace {

using testsupport::AttendEtat;

void CopieDossier(const QDir& de, const QString& vers)
{
    QDir().mkpath(vers);
    for (const QFileInfo& f : de.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            CopieDossier(QDir(f.filePath()), vers + u'/' + f.fileName());
        else
            QFile::copy(f.filePath(), vers + u'/' + f.fileName());
    }
}

class ClavierX : public ::testing::TestWithParam<const char*>, protected testsupport::EcranX {
protected:
    void SetUp() override
    {
        const QString gestionnaire = QLatin1String(GetParam());
        if (const QString manque = Manque(gestionnaire); !manque.isEmpty())
            GTEST_SKIP() << manque.toStdString();
        ASSERT_TRUE(dossier.isValid());
        ASSERT_TRUE(Demarre(gestionnaire));
        // The program's folder: a copy of the built one, and settings of its own.
        const QDir construit = QFileInfo(QStringLiteral(VADU_EXE)).dir();
        const QString maison = dossier.filePath(QStringLiteral("maison"));
        QDir().mkpath(maison);
        for (const QString& f : construit.entryList(
                 {QStringLiteral("*.lang"), QStringLiteral("*.mdb"), QStringLiteral("Syst.Mda"),
                  QStringLiteral("system.mdw"), QStringLiteral("CHATEAU.JPG")},
                 QDir::Files))
            QFile::copy(construit.filePath(f), maison + u'/' + f);
        CopieDossier(QDir(construit.filePath(QStringLiteral("help"))), maison + QStringLiteral("/help"));
        // The French session opens the French sample.
        cave = maison + QStringLiteral("/vaduexemple.mdb");
        QDir().mkpath(dossier.filePath(QStringLiteral("config/Vadu8")));
        QFile ini(dossier.filePath(QStringLiteral("config/Vadu8/Vadu8.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nLanguage=French\n");
        ini.close();
        env.insert(QStringLiteral("VADU_HOME"), maison);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossier.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dossier.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("TMPDIR"), dossier.path());
        ASSERT_TRUE(LanceProgramme(QStringLiteral(VADU_EXE), {}));
    }
    void TearDown() override
    {
        Arrete();
    }
    // Read as another program reads the cellar: while the program holds it
    // (a save under way), the reading waits for it.
    QVariant Valeur(const QString& sql, const QVariantList& valeurs = {})
    {
        for (;;) {
            try {
                adodb::Connection c;
                c.Open(cave);
                return c.Scalar(sql, valeurs);
            } catch (const vb::Error& e) {
                if (adodb::FaultOf(e) != adodb::Fault::Busy || programme.state() == QProcess::NotRunning)
                    throw;
            }
        }
    }
    // The window holding the X input focus, none while no window has it.
    QString FenetreFocus() const
    {
        const QString id = Xdotool({QStringLiteral("getwindowfocus")});
        return Xdotool({QStringLiteral("getwindowname"), id}).isEmpty() ? QString() : id;
    }
    // Waits for a window other than those given to hold the keyboard; that window.
    QString AttendAutre(const QStringList& fenetres) const
    {
        QString f;
        AttendEtat([&] {
            f = FenetreFocus();
            return !f.isEmpty() && !fenetres.contains(f);
        });
        return fenetres.contains(f) ? QString() : f;
    }
    QTemporaryDir dossier;
    QString cave;
};

// Windows open, take the keyboard, are worked and closed by keys alone: the
// main window at start, the entry window (Alt+E, Escape), the tasting sheet
// (Ctrl+S then Ctrl+F), a wine chosen by typing its names, a mark changed
// and saved (the data file holds it), Escape back to the main window.
TEST_P(ClavierX, KeysAloneReachEveryWindowShown)
{
    const QString principale = QStringLiteral("Claire Durand");
    ASSERT_TRUE(FocusSur(principale)) << "the main window has no keyboard: " << Focus().toStdString();
    Touches({QStringLiteral("alt+e")});
    ASSERT_TRUE(FocusSur(QStringLiteral("Entrées de bouteilles"))) << Focus().toStdString();
    Touches({QStringLiteral("Escape")});
    ASSERT_TRUE(AttendEtat([&] { return Focus().startsWith(QStringLiteral("Vadu")); })) << Focus().toStdString();

    const auto marque = [this] {
        return Valeur(QStringLiteral("SELECT d.Check01 FROM Deg d JOIN Cru c ON c.Cru_Id = d.Cru_Id JOIN Mill m "
                                     "ON m.Mil_Id = d.Mil_Id WHERE c.CruLib = ? AND m.MilLib = ?"),
                      {QStringLiteral("Haut-Pradelles"), QStringLiteral("2016")});
    };
    const QVariant avant = marque();
    ASSERT_TRUE(avant.isValid());
    Touches({QStringLiteral("ctrl+s"), QStringLiteral("ctrl+f")});
    ASSERT_TRUE(FocusSur(QStringLiteral("Notes de Dégustation"))) << Focus().toStdString();
    // The wine by its first letters, list after list; the vintage last.
    Touches({QStringLiteral("F"), QStringLiteral("Tab"), QStringLiteral("B"), QStringLiteral("Tab"),
             QStringLiteral("P"), QStringLiteral("Tab"), QStringLiteral("H"), QStringLiteral("Tab"),
             QStringLiteral("Tab"), QStringLiteral("2")});
    // The first mark of the grid: Tab onto it, Space ticks it, Alt+E saves.
    Touches({QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("alt+e")});
    EXPECT_TRUE(AttendEtat([&] { return marque() != avant; })) << "the sheet was not saved";
    Touches({QStringLiteral("Escape")});
    EXPECT_TRUE(FocusSur(principale)) << Focus().toStdString();
}

// A purchase and an exit typed in their windows and saved by their access
// key, the program's questions answered by keys, each save read back from the
// data file once the program tells it done; Escape leads back to the main window each time.
TEST_P(ClavierX, APurchaseAndAnExitByKeysAlone)
{
    const QString principale = QStringLiteral("Claire Durand");
    ASSERT_TRUE(FocusSur(principale)) << Focus().toStdString();
    const auto stock = [this](const char* vin, const char* millesime) {
        return Valeur(QStringLiteral(
                          "SELECT sum(s.QtéCnt) FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill "
                          "m ON m.Mil_Id = s.Mil_Id JOIN Client k ON k.Cli_Id = s.Cli_Id WHERE "
                          "k.Prénom = 'Claire' AND c.CruLib = ? AND m.MilLib = ?"),
                      {QString::fromUtf8(vin), QString::fromUtf8(millesime)})
            .toLongLong();
    };
    // Names typed whole ("" is Tab to the next field).
    const auto saisit = [this](std::initializer_list<const char*> champs) {
        for (const char* t : champs) {
            if (*t)
                Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
                         QString::fromUtf8(t)});
            else
                Touches({QStringLiteral("Tab")});
        }
    };
    const long long pauillac = stock("Haut-Pradelles", "2016");
    const auto commentaire = [this] {
        return Valeur(QStringLiteral("SELECT CruCom FROM Cru WHERE CruLib = 'Haut-Pradelles'")).toString();
    };
    Touches({QStringLiteral("alt+e")});
    ASSERT_TRUE(FocusSur(QStringLiteral("Entrées de bouteilles"))) << Focus().toStdString();
    const QString entree = FenetreFocus();
    saisit({"France",
            "",
            "Bordeaux",
            "",
            "Pauillac",
            "",
            "",
            "",
            "Haut-Pradelles",
            "",
            "Les Caves du Port",
            "",
            "Bon vin"});
    // The access keys of Save, Notes and Label while they are disabled: the
    // comment keeps what was typed.
    Touches({QStringLiteral("alt+e"), QStringLiteral("alt+n"), QStringLiteral("alt+t")});
    saisit({"", "Rouge", "", "Bouteille", "", "2016", "", "6", "", "62"});
    Touches({QStringLiteral("alt+e")});
    // Not placed in a rack now (No); the confirmation, once the purchase is
    // saved, read back then (Enter).
    const QString question = AttendAutre({entree});
    ASSERT_FALSE(question.isEmpty()) << Focus().toStdString();
    Touches({QStringLiteral("n")});
    ASSERT_FALSE(AttendAutre({entree, question}).isEmpty()) << Focus().toStdString();
    EXPECT_EQ(stock("Haut-Pradelles", "2016"), pauillac + 6) << "the purchase is saved";
    EXPECT_EQ(commentaire().toStdString(), "Bon vin");
    Touches({QStringLiteral("Return")});
    ASSERT_TRUE(FocusSur(QStringLiteral("Entrées de bouteilles"))) << Focus().toStdString();
    Touches({QStringLiteral("Escape")});
    ASSERT_TRUE(FocusSur(principale)) << Focus().toStdString();

    const long long bordeaux = stock("Moulin de Peyrac", "2019");
    Touches({QStringLiteral("alt+s")});
    ASSERT_TRUE(FocusSur(QStringLiteral("Sorties de bouteilles"))) << Focus().toStdString();
    const QString sortie = FenetreFocus();
    // One wine, colour and container under the appellation: chosen already.
    saisit({"France", "", "Bordeaux", "", "Bordeaux supérieur", "", "", "", "", "2019", "", "2"});
    Touches({QStringLiteral("alt+e")});
    // The confirmation, once the exit is saved.
    ASSERT_FALSE(AttendAutre({sortie}).isEmpty()) << Focus().toStdString();
    EXPECT_EQ(stock("Moulin de Peyrac", "2019"), bordeaux - 2) << "the exit is saved";
    Touches({QStringLiteral("Return")});
    ASSERT_TRUE(FocusSur(QStringLiteral("Sorties de bouteilles"))) << Focus().toStdString();
    Touches({QStringLiteral("Escape")});
    EXPECT_TRUE(FocusSur(principale)) << Focus().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Gestionnaires, ClavierX, ::testing::Values("", "openbox"),
                         [](const auto& i) { return std::string(*i.param ? i.param : "none"); });

}  // namespace
