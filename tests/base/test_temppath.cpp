#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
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

// A real folder of ours that nobody else can enter.
void VerifiePrive(const QString& dossier)
{
    const struct stat st = Etat(dossier);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << dossier.toStdString();
    EXPECT_EQ(st.st_uid, ::getuid()) << dossier.toStdString();
    EXPECT_EQ(st.st_mode & 07777, 0700u) << dossier.toStdString();
}

// TMPDIR put back as the test found it, however the test ends.
class GardeTmpdir {
public:
    ~GardeTmpdir()
    {
        if (m_avant.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_avant);
    }

private:
    const QByteArray m_avant = qgetenv("TMPDIR");
};

// Whatever was found there, the work folder is a real folder of ours that
// nobody else can enter.
TEST(TempPath, AlwaysAPrivateFolderOfOurs)
{
    struct Cas {
        const char* nom;
        std::function<bool(const QString&)> prepare;  // given the usual folder; false: it failed
        bool garde;                                   // the usual folder is used
        bool administrateur = false;                  // only the administrator may be able to make it
    };
    const Cas cas[] = {
        {"missing", [](const QString&) { return true; }, true},
        {"ours 0700", [](const QString& d) { return ::mkdir(QFile::encodeName(d).constData(), 0700) == 0; },
         true},
        {"ours 0777",
         [](const QString& d) {
             return ::mkdir(QFile::encodeName(d).constData(), 0700) == 0 &&
                    ::chmod(QFile::encodeName(d).constData(), 0777) == 0;
         },
         false},
        {"someone else's",
         [](const QString& d) {
             return ::mkdir(QFile::encodeName(d).constData(), 0700) == 0 &&
                    ::chown(QFile::encodeName(d).constData(), 65534, 65534) == 0;
         },
         false, true},
        {"a link",
         [](const QString& d) {
             const QString cible = d + "-ailleurs";
             return ::mkdir(QFile::encodeName(cible).constData(), 0700) == 0 && QFile::link(cible, d);
         },
         false},
    };
    const GardeTmpdir garde;
    // Every case's TMPDIR a new folder of the program's own temporary one, not
    // of the one the case before pointed TMPDIR to (gone with that case).
    const QString base = QDir::tempPath();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir racine(base + "/temppath-XXXXXX");
        ASSERT_TRUE(racine.isValid()) << base.toStdString() << ": " << racine.errorString().toStdString();
        qputenv("TMPDIR", QFile::encodeName(racine.path()));
        const QString habituel = racine.path() + "/vadu-" + QString::number(::getuid());
        if (!c.prepare(habituel)) {
            ASSERT_TRUE(c.administrateur) << habituel.toStdString();
            std::cout << "TempPath: \"" << c.nom << "\" not checked: this user cannot make it here\n";
            continue;
        }
        const QString dossier = TempPath();
        ASSERT_TRUE(dossier.endsWith('/')) << dossier.toStdString();
        const QString sans = dossier.chopped(1);
        EXPECT_EQ(sans == habituel, c.garde) << sans.toStdString();
        EXPECT_TRUE(sans.startsWith(racine.path() + '/')) << sans.toStdString();
        VerifiePrive(sans);
        // The same folder for the whole run.
        EXPECT_EQ(TempPath(), dossier);
    }
}

// A TMPDIR that names no folder counts as none: the work folder is the
// system's, never one of the current folder or of "/".
TEST(TempPath, ATmpdirThatIsNoFolderCountsAsNone)
{
    const GardeTmpdir garde;
    QTemporaryDir racine(QDir::tempPath() + "/temppath-XXXXXX");
    ASSERT_TRUE(racine.isValid());
    QFile fichier(racine.filePath("fichier"));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    const QString habituel = "/tmp/vadu-" + QString::number(::getuid());
    const bool existait = Etat(habituel).st_mode != 0;
    QSet<QString> faits;
    for (const char* tmpdir : {"absent", "fichier"}) {
        SCOPED_TRACE(tmpdir);
        qputenv("TMPDIR", QFile::encodeName(racine.filePath(tmpdir)));
        const QString dossier = TempPath();
        // The usual folder, or what stands in for it when it is not ours alone.
        EXPECT_TRUE(dossier.startsWith(habituel)) << dossier.toStdString();
        VerifiePrive(dossier.chopped(1));
        faits.insert(dossier.chopped(1));
    }
    // The system's folder as found: what the test made there goes, if empty.
    for (const QString& d : std::as_const(faits))
        if (d != habituel || !existait)
            ::rmdir(QFile::encodeName(d).constData());
}

}  // namespace
