#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/MVadu1.h"

namespace {

struct stat Etat(const QString& chemin)
{
    struct stat st {};
    ::lstat(QFile::encodeName(chemin).constData(), &st);
    return st;
}

// Whatever was found there, the work folder is a real folder of ours that
// nobody else can enter.
TEST(TempPath, AlwaysAPrivateFolderOfOurs)
{
    struct Cas {
        const char* nom;
        std::function<void(const QString&)> prepare;  // given the usual folder
        bool garde;                                   // the usual folder is used
    };
    const Cas cas[] = {
        {"missing", [](const QString&) {}, true},
        {"ours 0700", [](const QString& d) { ::mkdir(QFile::encodeName(d).constData(), 0700); }, true},
        {"ours 0777",
         [](const QString& d) {
             ::mkdir(QFile::encodeName(d).constData(), 0700);
             ::chmod(QFile::encodeName(d).constData(), 0777);
         },
         false},
        {"someone else's",
         [](const QString& d) {
             ::mkdir(QFile::encodeName(d).constData(), 0700);
             if (::chown(QFile::encodeName(d).constData(), 65534, 65534) != 0)
                 GTEST_SKIP() << "the owner cannot be changed here";
         },
         false},
        {"a link",
         [](const QString& d) {
             const QString cible = d + "-ailleurs";
             ::mkdir(QFile::encodeName(cible).constData(), 0700);
             QFile::link(cible, d);
         },
         false},
    };
    const QByteArray tmpAvant = qgetenv("TMPDIR");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir racine;
        qputenv("TMPDIR", QFile::encodeName(racine.path()));
        const QString habituel = racine.path() + "/vadu-" + QString::number(::getuid());
        c.prepare(habituel);
        const QString dossier = TempPath();
        ASSERT_TRUE(dossier.endsWith('/'));
        const QString sans = dossier.chopped(1);
        EXPECT_EQ(sans == habituel, c.garde) << sans.toStdString();
        EXPECT_TRUE(sans.startsWith(racine.path()));
        const struct stat st = Etat(sans);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        // The same folder for the whole run.
        EXPECT_EQ(TempPath(), dossier);
    }
    if (tmpAvant.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpAvant);
}

}  // namespace
