// The login of a server cellar in the program itself under a real X server,
// with no window manager and with openbox: drawn from its first show (read
// from the X server's own screen memory), and worked by keys alone.
// Needs Xvfb and xdotool; skipped without them.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

#include <functional>

#include "DbSupport.h"
#include "EcranX.h"
#include "ServeurPg.h"
#include "TestSupport.h"
#include "base/AdresseCave.h"
#include "db/cellar/Copie.h"
#include "platform/adodb/pg/Roles.h"

namespace {

using testsupport::AttendEtat;

class LoginX : public testsupport::BaseTest, public ::testing::WithParamInterface<const char*>,
               protected testsupport::EcranX {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        const QString gestionnaire = QLatin1String(GetParam());
        if (const QString manque = Manque(gestionnaire); !manque.isEmpty())
            GTEST_SKIP() << manque.toStdString();
        VADU_EXIGE_POSTGRESQL();

        // The sample on the run's server, Lea its first administrator.
        const QString exemple = folder->file(QStringLiteral("exemple.mdb"));
        testsupport::CopieBaseExemple(*folder, exemple);
        const QString base = testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("loginx"));
        ASSERT_FALSE(base.isEmpty()) << testsupport::ServeurPg::Commun().raison().toStdString();
        OptionsCopie options;
        options.administrateur = QStringLiteral("Lea");
        options.motDePasse = QStringLiteral("Sesame 1");
        const QString adresseSu = testsupport::AdresseCave(base);
        ASSERT_EQ(CopieCave(exemple, adresseSu, {}, options).issue, ResultatCopie::Issue::Faite);
        // The address names Lea's role, whose password only the login gives.
        auto a = adodb::ReadServerAddress(adresseSu);
        a->user = adodb::pg::RoleName(adodb::pg::RolePrefix(testsupport::NomBase(base)), options.administrateur);
        adresse = adodb::WriteServerAddress(*a);

        // A display of its own, its screen memory in a file.
        ecran = folder->file(QStringLiteral("ecran"));
        QDir().mkpath(ecran);
        ASSERT_TRUE(Demarre(gestionnaire, ecran));
        // Settings of its own: no password file, no instance to hand over to.
        const QString maison = folder->file(QStringLiteral("maison"));
        QDir().mkpath(maison + QStringLiteral("/.config/Vadu8"));
        QDir().mkpath(maison + QStringLiteral("/tmp"));
        QFile ini(maison + QStringLiteral("/.config/Vadu8/Vadu8.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nLanguage=English\n");
        ini.close();
        env.insert(QStringLiteral("HOME"), maison);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), maison + QStringLiteral("/.config"));
        env.insert(QStringLiteral("TMPDIR"), maison + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("VADU_DATA"), testsupport::dataDir());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("PGPASSWORD"));
        ASSERT_TRUE(LanceProgramme(QStringLiteral(VADU_PROGRAMME), {adresse}));
    }
    void TearDown() override
    {
        Arrete();
        BaseTest::TearDown();
    }
    void Tape(const QString& texte)
    {
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), texte});
    }
    // The share of the window holding the keyboard that the screen shows black.
    double PartNoire()
    {
        const QStringList g = Xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowgeometry"),
                                       QStringLiteral("--shell")})
                                  .split(u'\n');
        int x = 0, y = 0, l = 0, h = 0;
        for (const QString& v : g) {
            const QString valeur = v.section(u'=', 1);
            if (v.startsWith(QLatin1String("X=")))
                x = valeur.toInt();
            else if (v.startsWith(QLatin1String("Y=")))
                y = valeur.toInt();
            else if (v.startsWith(QLatin1String("WIDTH=")))
                l = valeur.toInt();
            else if (v.startsWith(QLatin1String("HEIGHT=")))
                h = valeur.toInt();
        }
        QFile f(ecran + QStringLiteral("/Xvfb_screen0"));
        if (l <= 0 || h <= 0 || !f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray xwd = f.readAll();
        // The screen file's header: its size, then at the 13th field the bytes of a line.
        const auto champ = [&](int i) { return qFromBigEndian<quint32>(xwd.constData() + 4 * i); };
        const qsizetype debut = qsizetype(champ(0)) + qsizetype(champ(19)) * 12;
        const qsizetype ligne = champ(12);
        qsizetype noirs = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + l; ++i) {
                const qsizetype o = debut + j * ligne + i * 4;
                if (o + 3 <= xwd.size() && !xwd[o] && !xwd[o + 1] && !xwd[o + 2])
                    ++noirs;
            }
        return double(noirs) / (double(l) * h);
    }
    QString adresse;
    QString ecran;
};

// Drawn when it takes the keyboard; the name proposed, the password typed,
// Shift+Tab back to the name, Tab on, Enter opens the cellar.
TEST_P(LoginX, DrawnFromItsFirstShowAndEnterOpensTheCellar)
{
    ASSERT_TRUE(FocusSur(QStringLiteral("Login"))) << Focus().toStdString();
    // Drawn with nothing typed yet; a loaded machine may paint it a moment after.
    EXPECT_TRUE(AttendEtat([&] { return PartNoire() < 0.5; }, 10)) << PartNoire();
    Touches({QStringLiteral("shift+Tab"), QStringLiteral("ctrl+a")});
    Tape(QStringLiteral("Lea"));
    Touches({QStringLiteral("Tab")});
    Tape(QStringLiteral("Sesame 1"));
    Touches({QStringLiteral("Return")});
    EXPECT_TRUE(FocusSur(QStringLiteral("Claire Durand"))) << Focus().toStdString();
}

// Escape gives the login up: the program stays, without a cellar, its main window with the keyboard.
TEST_P(LoginX, EscapeGivesTheLoginUp)
{
    ASSERT_TRUE(FocusSur(QStringLiteral("Login"))) << Focus().toStdString();
    Touches({QStringLiteral("Escape")});
    EXPECT_TRUE(AttendEtat([&] {
        const QString f = Focus();
        return f.startsWith(QStringLiteral("Vadu")) && !f.contains(QStringLiteral("localhost"));
    })) << Focus().toStdString();
    EXPECT_EQ(programme.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Gestionnaires, LoginX, ::testing::Values("", "openbox"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(*i.param ? i.param : "sans");
                         });

}  // namespace
