// docs/WINDOWS.md, the index of the windows, stays in step with the program:
// each window of the opener table with its English title, its source file,
// the tests that name it, its language section and its help page.
// VADU_ECRIT_INDEX=1 rewrites the file from what the program shows.
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QPointer>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <algorithm>

#include "FenetresProgramme.h"
#include "app/FormBase.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "db/access/Client.h"
#include "ui/main/Fvadu1.h"

namespace {

QString Racine()
{
    return QDir::cleanPath(testsupport::dataDir() + QStringLiteral("/.."));
}

// The files of a folder of the tree (path from the root) and their text.
QList<QPair<QString, QString>> Sources(const QString& dossier, const QStringList& filtres)
{
    QList<QPair<QString, QString>> r;
    QDirIterator it(Racine() + u'/' + dossier, filtres, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        QFile f(chemin);
        if (f.open(QIODevice::ReadOnly))
            r.append({QDir(Racine()).relativeFilePath(chemin), QString::fromUtf8(f.readAll())});
    }
    std::sort(r.begin(), r.end());
    return r;
}

// Where the window is made: the file of its name, else the file giving a
// widget its name.
QString Source(const QString& nom, const QList<QPair<QString, QString>>& src)
{
    for (const auto& [chemin, texte] : src)
        if (QFileInfo(chemin).fileName() == nom + QStringLiteral(".cpp"))
            return chemin;
    const QString marque = QStringLiteral("\"%1\"").arg(nom);
    for (const auto& [chemin, texte] : src)
        if (chemin.endsWith(u".cpp") && texte.contains(marque))
            return chemin;
    return QStringLiteral("—");
}

// The test files naming the window most, the window tables aside.
QString Tests(const QString& nom, const QList<QPair<QString, QString>>& tests)
{
    const QRegularExpression mot(QStringLiteral("\\b%1\\b").arg(nom));
    QList<QPair<int, QString>> trouves;
    for (const auto& [chemin, texte] : tests) {
        if (chemin.startsWith(u"tests/ui/fenetres/"))
            continue;
        int n = 0;
        for (auto it = mot.globalMatch(texte); it.hasNext(); it.next())
            ++n;
        if (n > 0)
            trouves.append({-n, chemin});
    }
    std::sort(trouves.begin(), trouves.end());
    QStringList r;
    for (qsizetype i = 0; i < trouves.size() && i < 2; ++i)
        r << trouves[i].second;
    return r.isEmpty() ? QStringLiteral("tests/ui/fenetres only") : r.join(QStringLiteral(", "));
}

// The test program of a test file: the one its folder, or the nearest folder
// above, declares (vadu_test(NAME ...)).
QString ProgrammeDuTest(const QString& chemin)
{
    static const QRegularExpression declaration(QStringLiteral("vadu_test\\((\\w+)"));
    for (QString d = QFileInfo(chemin).path(); d.startsWith(u"tests"); d = QFileInfo(d).path()) {
        QFile cmake(Racine() + u'/' + d + QStringLiteral("/CMakeLists.txt"));
        if (cmake.open(QIODevice::ReadOnly))
            if (const auto m = declaration.match(QString::fromUtf8(cmake.readAll())); m.hasMatch())
                return m.captured(1);
    }
    return QStringLiteral("?");
}

// The suites of the tests, by name: the test programs holding them, and
// whether they are parameterised (their names then start "Cases/").
struct SuiteIndex {
    QStringList programmes;
    bool parametree = false;
};
QMap<QString, SuiteIndex> SuitesIndex(const QList<QPair<QString, QString>>& tests)
{
    static const QRegularExpression test(QStringLiteral("^(TEST|TEST_F|TEST_P)\\(\\s*(\\w+)\\s*,"),
                                         QRegularExpression::MultilineOption);
    QMap<QString, SuiteIndex> r;
    for (const auto& [chemin, texte] : tests)
        for (auto it = test.globalMatch(texte); it.hasNext();) {
            const auto m = it.next();
            SuiteIndex& s = r[m.captured(2)];
            const QString programme = ProgrammeDuTest(chemin);
            if (!s.programmes.contains(programme))
                s.programmes << programme;
            s.parametree = s.parametree || m.captured(1) == u"TEST_P";
        }
    return r;
}

// How to run a window's tests: its suites are named after it ("Fvadu2Test",
// "Fvadu2TestFaute"...), in one test program or more.
QString FiltreFenetre(const QString& nom, const QMap<QString, SuiteIndex>& suites)
{
    const QRegularExpression siennes(QStringLiteral("^%1Test([A-Z]\\w*)?$").arg(nom));
    QStringList programmes;
    bool parametree = false;
    for (auto it = suites.cbegin(); it != suites.cend(); ++it)
        if (siennes.match(it.key()).hasMatch()) {
            for (const QString& p : it->programmes)
                if (!programmes.contains(p))
                    programmes << p;
            parametree = parametree || it->parametree;
        }
    if (programmes.isEmpty())
        return QStringLiteral("—");
    programmes.sort();
    QString filtre = nom + QStringLiteral("Test*");
    if (parametree)
        filtre += QStringLiteral(":*/") + nom + QStringLiteral("Test*");
    return QStringLiteral("%1 `--gtest_filter='%2'`").arg(programmes.join(QStringLiteral(", ")), filtre);
}

class IndexFenetres : public fenetres::Programme {};

TEST_F(IndexFenetres, TheWindowIndexIsInStepWithTheProgram)
{
    Langue("English");
    const auto src = Sources(QStringLiteral("src"), {QStringLiteral("*.cpp")});
    const auto tests = Sources(QStringLiteral("tests"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")});
    QFile anglais(testsupport::dataDir() + QStringLiteral("/English.lang"));
    ASSERT_TRUE(anglais.open(QIODevice::ReadOnly));
    const QString lang = QString::fromUtf8(anglais.readAll());
    const QMap<QString, SuiteIndex> suites = SuitesIndex(tests);

    // A suite named after a window names one of the program's: a window
    // renamed, or a slip in a suite's name, leaves its tests out of the filter.
    QStringList noms;
    for (const fenetres::Fenetre& w : fenetres::Toutes())
        noms << QLatin1String(w.nom);
    const QRegularExpression apresFenetre(
        QStringLiteral("^((?:Fvadu|FAMV|FInvt|Bte)[A-Za-z0-9]*?)Test([A-Z]\\w*)?$"));
    for (auto it = suites.cbegin(); it != suites.cend(); ++it) {
        if (const auto m = apresFenetre.match(it.key()); m.hasMatch()) {
            EXPECT_TRUE(noms.contains(m.captured(1)))
                << it.key().toStdString() << " (" << it->programmes.join(u',').toStdString()
                << ") is named after no window of the program";
        }
    }

    QString index = QStringLiteral(
        "# The windows\n\n"
        "Made by `tests/ui/fenetres/test_index_fenetres.cpp` from the program's table of windows\n"
        "(`tests/ui/fenetres/FenetresProgramme.cpp`); that test fails when this file is out of step.\n"
        "Rewrite it with `VADU_ECRIT_INDEX=1 build/tests/ui/fenetres/test_ui_fenetres "
        "--gtest_filter='IndexFenetres.*'`.\n\n"
        "Columns: the window's name (its object name, the name of its section in the language files\n"
        "when it has one), its English title, the file that makes it, the test files that name it most,\n"
        "the test programs and filter that run its own tests (suites named after it: `Fvadu2Test`,\n"
        "`Fvadu2TestFaute`...), the help page F1 opens (data/help/LANG/).\n\n"
        "| Window | Title | Source | Tests | Its tests | Language section | Help |\n"
        "|---|---|---|---|---|---|---|\n");
    for (const fenetres::Fenetre& w : fenetres::Toutes()) {
        const QString nom = QLatin1String(w.nom);
        QString titre;
        Ouvre(w, [&](QWidget* f) {
            titre = f->windowTitle();
            if (f == principale.get())
                return;
            // Closed as the user would; what Escape leaves open, unloaded.
            QPointer<QWidget> garde(f);
            testsupport::Touche(f, Qt::Key_Escape);
            QApplication::processEvents();
            if (garde && garde->isVisible()) {
                if (auto* fb = qobject_cast<FormBase*>(garde.data()))
                    fb->Unload();
                garde->close();
            }
        });
        // Without the program's name and version, the cellar and its owner.
        titre.remove(QRegularExpression(QStringLiteral("Vadu V[\\d.]+")));
        for (const QString& mot : {gBaseLib, gClient.Prénom.trimmed(), gClient.Nom.trimmed()})
            if (!mot.isEmpty())
                titre.remove(mot, Qt::CaseInsensitive);
        titre.remove(QRegularExpression(QStringLiteral("'\\s*'|:\\s*$")));
        titre = titre.simplified().remove(QRegularExpression(QStringLiteral("^[\\s-]+|[\\s-]+$")));
        if (titre.isEmpty())
            titre = QStringLiteral("(the program's name, the cellar, the owner)");
        titre.replace(u'|', u'/');
        const bool section = lang.contains(QStringLiteral("\n[%1]\n").arg(nom));
        const QString aide = w.aide ? QStringLiteral("%1.html").arg(w.aide) : QStringLiteral("index.html");
        index += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n")
                     .arg(nom, titre.isEmpty() ? QStringLiteral("—") : titre, Source(nom, src),
                          Tests(nom, tests), FiltreFenetre(nom, suites),
                          section ? QStringLiteral("[%1]").arg(nom) : QStringLiteral("—"), aide);
    }

    const QString chemin = Racine() + QStringLiteral("/docs/WINDOWS.md");
    if (qEnvironmentVariableIsSet("VADU_ECRIT_INDEX")) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(index.toUtf8());
    }
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "docs/WINDOWS.md is missing";
    const QString ecrit = QString::fromUtf8(f.readAll());
    if (ecrit != index) {
        // The lines that differ, not the whole file.
        const QStringList a = ecrit.split(u'\n');
        const QStringList b = index.split(u'\n');
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                ADD_FAILURE() << "docs/WINDOWS.md line " << i + 1
                              << ":\n  written: " << a.value(i).toStdString()
                              << "\n  program: " << b.value(i).toStdString();
        FAIL() << "docs/WINDOWS.md is out of step with the program: rewrite it (VADU_ECRIT_INDEX=1) and read "
                  "the change";
    }
}

}  // namespace
