// Times CompacteDB on one copy of a large cellar beside raw SQLite compacting
// another copy the same way (safety copy, VACUUM INTO, rename), in turn, in
// the same run. Both sides put their files on disk before the rename, as the
// program does; the raw side without it is printed too.
//
//   compacte_bench FILE     (FILE made by gen_cellar)
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "Mesure.h"
#include "Programme.h"
#include "db/Sauvegarde.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

namespace {

void Sync(const QString& chemin)
{
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void Echec(const char* quoi)
{
    std::fprintf(stderr, "compacte_bench: %s\n", quoi);
    std::exit(3);
}

// Safety copy, VACUUM INTO a work file, rename over the file; sur: each file
// on disk before it is put in its place.
void CompacteBrut(const QString& chemin, const QString& temp, bool sur)
{
    const QString copie = chemin + QStringLiteral(".bak");
    QFile::remove(copie);
    if (!QFile::copy(chemin, copie))
        Echec("copy");
    if (sur)
        Sync(copie);
    QFile::remove(temp);
    {
        adodb::Connection c;  // the text columns' collation is needed to rebuild their indexes
        c.Open(chemin);
        c.Execute(QStringLiteral("VACUUM INTO ?"), {temp});
    }
    if (sur)
        Sync(temp);
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(chemin).constData()) != 0)
        Echec("rename");
    if (sur)
        Sync(QFileInfo(chemin).absolutePath());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString fichier = mesure::Cave(argc, argv, "compacte_bench FILE   (FILE made by gen_cellar)");
    if (fichier.isEmpty())
        return 2;
    // Beside FILE: the same file system for every side.
    QTemporaryDir dossier(QFileInfo(fichier).absolutePath() + QStringLiteral("/compacte-XXXXXX"));
    const QString notre = dossier.filePath(QStringLiteral("ours.mdb"));
    const QString brut = dossier.filePath(QStringLiteral("raw.mdb"));
    const QString brutNonSur = dossier.filePath(QStringLiteral("raw-unsynced.mdb"));
    for (const QString& copie : {notre, brut, brutNonSur})
        if (!QFile::copy(fichier, copie))
            Echec("copy of FILE");
    ui::setFailureHandler([](const QString& m) {
        std::fprintf(stderr, "compacte_bench: unexpected %s\n", qPrintable(m));
        std::exit(3);
    });
    ui::ModalScript aucun;
    const qint64 avant = QFileInfo(fichier).size();

    double notreMs = 1e300, brutMs = 1e300, nonSurMs = 1e300;
    try {
        for (int i = 0; i < 3; ++i) {
            notreMs = std::min(notreMs, mesure::bestMs(1, [&] {
                                   if (!CompacteDB(notre, false))
                                       Echec("CompacteDB");
                               }));
            brutMs = std::min(brutMs, mesure::bestMs(1, [&] {
                                  CompacteBrut(brut, dossier.filePath(QStringLiteral("raw.tmp")), true);
                              }));
            nonSurMs = std::min(nonSurMs, mesure::bestMs(1, [&] {
                                    CompacteBrut(brutNonSur, dossier.filePath(QStringLiteral("raw.tmp")), false);
                                }));
        }
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "compacte_bench: %s\n", qPrintable(e.description));
        return 1;
    }
    std::printf("%s: %.1f MB, compacted %.1f MB (raw %.1f MB)\n", argv[1], avant / 1048576.0,
                QFileInfo(notre).size() / 1048576.0, QFileInfo(brut).size() / 1048576.0);
    mesure::report("ours", QStringLiteral("CompacteDB"), notreMs, brutMs);
    mesure::report("ours", QStringLiteral("CompacteDB, raw without syncing"), notreMs, nonSurMs);
    return 0;
}
