#include "db/Sauvegarde.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Langue.h"
#include "app/MVadu1.h"
#include "app/Messages.h"
#include "db/Connexion.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

namespace {

constexpr qint64 kBloc = 8192;

struct SectionTexte {
    QString sauvee = strFormTrt;
    SectionTexte() { strFormTrt = QStringLiteral("Mdbvadu"); }
    ~SectionTexte() { strFormTrt = sauvee; }
};

QByteArray Natif(const QString& chemin)
{
    return QFile::encodeName(chemin);
}

vb::Error ErreurFichier(int32_t numero, const QString& chemin, const QString& detail = {})
{
    QString texte = DescriptionErreurFichier(numero) + QStringLiteral(": ") + chemin;
    if (!detail.isEmpty())
        texte += QStringLiteral(" (") + detail + u')';
    return vb::Error(numero, texte, QStringLiteral("vadu"));
}

bool DossierExiste(const QString& chemin)
{
    return QFileInfo(QFileInfo(chemin).absolutePath()).isDir();
}

int32_t NumeroErrno(int e, const QString& chemin)
{
    switch (e) {
    case ENOENT:
        return DossierExiste(chemin) ? 53 : 76;
    case ENOTDIR:
        return 76;
    case EACCES:
    case EPERM:
    case EROFS:
        return 70;
    case ENAMETOOLONG:
        return 52;
    case ENOSPC:
    case EDQUOT:
        return 61;
    case EIO:
        return 57;
    default:
        return 75;
    }
}

// A file that cannot be created in its folder.
int32_t NumeroCreation(const QString& chemin)
{
    const QFileInfo dossier(QFileInfo(chemin).absolutePath());
    if (!dossier.isDir())
        return 76;
    return dossier.isWritable() ? 75 : 70;
}

// "A:\..." and the like: drives this system does not have.
bool LecteurAbsent(const QString& chemin)
{
    return chemin.size() >= 2 && chemin.at(1) == u':' && chemin.at(0).unicode() < 128 &&
           chemin.at(0).isLetter();
}

void SyncChemin(const QString& chemin)
{
    const int fd = ::open(Natif(chemin).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes the bytes of the database open on cnx, which holds a lock that keeps
// writers out. The bytes are read through the engine's own file handle: opening
// and closing another handle on the file would drop the process's locks on it.
void CopieOctets(adodb::Connection& cnx, const QString& cible,
                 const std::function<void(qint64, qint64)>& bloc)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(cnx.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
        !f->pMethods)
        throw ErreurFichier(57, cnx.File());
    sqlite3_int64 taille = 0;
    if (f->pMethods->xFileSize(f, &taille) != SQLITE_OK)
        throw ErreurFichier(57, cnx.File());

    QSaveFile sortie(cible);
    if (!sortie.open(QIODevice::WriteOnly))
        throw ErreurFichier(NumeroCreation(cible), cible, sortie.errorString());
    QByteArray tampon(kBloc, '\0');
    qint64 fait = 0;
    while (fait < taille) {
        const int n = static_cast<int>(std::min<qint64>(kBloc, taille - fait));
        if (f->pMethods->xRead(f, tampon.data(), n, fait) != SQLITE_OK) {
            sortie.cancelWriting();
            throw ErreurFichier(57, cnx.File());
        }
        if (sortie.write(tampon.constData(), n) != n) {
            const QString detail = sortie.errorString();
            sortie.cancelWriting();
            throw ErreurFichier(57, cible, detail);
        }
        fait += n;
        if (n == kBloc && bloc)
            bloc(fait, taille);
    }
    // Written to a temporary name: the target appears only once complete and on disk.
    if (!sortie.commit())
        throw ErreurFichier(57, cible, sortie.errorString());
}

// The safety copy, through the lock the compaction holds when it has one.
bool CopieSecurite(const QString& chemin, adodb::Connection* verrou, bool message)
{
    const QString copie = chemin + QStringLiteral(".bak");
    try {
        if (verrou)
            CopieOctets(*verrou, copie, {});
        else
            CopieBase(chemin, copie);
    } catch (const std::exception& e) {
        if (verrou)
            verrou->Close();  // nobody waits on the lock while the report is read
        Rapport_Erreur(e, QStringLiteral("mdbvadu"), QStringLiteral("DB_Backup"), chemin, QString(),
                       QStringLiteral("PROC_ERR_DBBK"), 0, QStringLiteral("Copy"));
        return false;
    }
    if (message)
        AffMessage(QStringLiteral("Database Backup Successful!\r\n\r\n") + copie + QStringLiteral("\r\n"),
                   ui::vbInformation, gTitreAppli);
    return true;
}

// Puts the compacted file in the place of the original in one step; from
// another file system, through a complete copy beside the original.
void RemplaceFichier(const QString& source, const QString& cible)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(Natif(source).toStdString()),
                            std::filesystem::path(Natif(cible).toStdString()), ec);
    if (!ec) {
        SyncChemin(QFileInfo(cible).absolutePath());
        return;
    }
    if (ec != std::errc::cross_device_link)
        throw ErreurFichier(NumeroErrno(ec.value(), cible), cible, QString::fromLocal8Bit(ec.message()));
    QFile entree(source);
    if (!entree.open(QIODevice::ReadOnly))
        throw ErreurFichier(75, source, entree.errorString());
    QSaveFile sortie(cible);
    if (!sortie.open(QIODevice::WriteOnly))
        throw ErreurFichier(NumeroCreation(cible), cible, sortie.errorString());
    while (!entree.atEnd()) {
        const QByteArray b = entree.read(1 << 20);
        if (b.isEmpty() || sortie.write(b) != b.size()) {
            sortie.cancelWriting();
            throw ErreurFichier(57, cible, sortie.errorString());
        }
    }
    if (!sortie.commit())
        throw ErreurFichier(57, cible, sortie.errorString());
    entree.close();
    QFile::remove(source);
}

// The program itself has the file open: replacing it would cut its connection off.
bool OuvertDansLeProgramme(const QString& chemin)
{
    if (!gCnx || !gCnx->IsOpen())
        return false;
    return MemeFichier(gCnx->File(), chemin) ||
           MemeFichier(gCnx->AttachedFile(QString::fromLatin1(adodb::kLinkSchema)), chemin);
}

}  // namespace

QString DescriptionErreurFichier(int32_t numero)
{
    switch (numero) {
    case 52:
        return QStringLiteral("Bad file name or number");
    case 53:
        return QStringLiteral("File not found");
    case 57:
        return QStringLiteral("Device I/O error");
    case 61:
        return QStringLiteral("Disk full");
    case 70:
        return QStringLiteral("Permission denied");
    case 71:
        return QStringLiteral("Disk not ready");
    case 75:
        return QStringLiteral("Path/File access error");
    case 76:
        return QStringLiteral("Path not found");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

int32_t TestFichier(const QString& chemin)
{
    if (vb::Trim(chemin).isEmpty())
        return 52;
    if (LecteurAbsent(chemin))
        return 71;
    // No handle is opened: closing one on a database file in use would drop the engine's locks.
    struct stat st {};
    if (::stat(Natif(chemin).constData(), &st) != 0)
        return NumeroErrno(errno, chemin);
    if (S_ISDIR(st.st_mode))
        return 75;
    if (::access(Natif(chemin).constData(), R_OK) != 0)
        return NumeroErrno(errno, chemin);
    return 0;
}

bool MemeFichier(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {};
    struct stat sb {};
    if (::stat(Natif(a).constData(), &sa) != 0 || ::stat(Natif(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int Progression(qint64 total, qint64 ecrit)
{
    if (total <= 0)
        return 100;
    const auto reste = static_cast<unsigned __int128>(std::max<qint64>(0, total - ecrit));
    return 100 - static_cast<int>(reste * 100 / static_cast<unsigned __int128>(total));
}

void CopieBase(const QString& source, const QString& cible, const std::function<void(qint64, qint64)>& bloc)
{
    if (!QFileInfo(source).isFile())
        throw ErreurFichier(53, source);
    adodb::Connection cnx;
    cnx.Open(source);
    // A read transaction: no writer can change the file before the copy ends.
    cnx.BeginTrans();
    try {
        cnx.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        CopieOctets(cnx, cible, bloc);
    } catch (...) {
        cnx.RollbackTrans();
        throw;
    }
    cnx.RollbackTrans();
    cnx.Close();
}

QString FiltreDialogue(const QString& liste, int indice)
{
    const QStringList parties = liste.split(u'|');
    QStringList filtres;
    for (qsizetype i = 0; i + 1 < parties.size(); i += 2)
        filtres << vb::Trim(parties[i]) + QStringLiteral(" (") + QString(parties[i + 1]).replace(u';', u' ') +
                       u')';
    if (indice >= 1 && indice <= filtres.size())
        filtres.move(indice - 1, 0);
    return filtres.join(QStringLiteral(";;"));
}

bool DB_Backup(const QString& chemin, bool message)
{
    return CopieSecurite(chemin, nullptr, message);
}

bool CompacteDB(const QString& chemin, const QString& dossierTravail, bool message)
{
    SectionTexte section;
    QString dossier = dossierTravail;
    if (!dossier.endsWith(u'/'))
        dossier += u'/';
    const QString temp = dossier + QStringLiteral("Temp.mdb");
    QString etape;
    adodb::Connection verrou;
    try {
        // Held from the safety copy to the replacement, so that no other
        // user's write can fall between them and be lost.
        etape = QStringLiteral("Verrouillage");
        if (QFileInfo(chemin).isFile()) {
            if (OuvertDansLeProgramme(chemin))
                throw vb::Error(vb::ErrPermission,
                                QStringLiteral("The database is open in the program: ") + chemin,
                                QStringLiteral("vadu"));
            verrou.Open(chemin);
            verrou.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        }

        etape = QStringLiteral("Appel DB_Backup");
        if (!CopieSecurite(chemin, verrou.IsOpen() ? &verrou : nullptr, false))
            return false;

        etape = QStringLiteral("Delete Temp");
        if (QFileInfo::exists(temp) && !QFile::remove(temp)) {
            verrou.Close();
            Rapport_Erreur(ErreurFichier(70, temp), QStringLiteral("mdbvadu"), QStringLiteral("CompacteDB"),
                           temp, QString(), QStringLiteral("KILTMP_ERR"), 0, etape);
            return false;
        }

        etape = QStringLiteral("Compactage");
        {
            adodb::Connection copie;
            copie.Open(chemin + QStringLiteral(".bak"));
            copie.Execute(QStringLiteral("VACUUM INTO ?"), {temp});
        }
        SyncChemin(temp);

        etape = QStringLiteral("Renomme Temp");
        QFile::setPermissions(temp, QFileInfo(chemin).permissions());
        RemplaceFichier(temp, chemin);
        verrou.Close();
    } catch (const std::exception& e) {
        verrou.Close();
        // A partial compacted file is of no use to anyone.
        if (etape == QLatin1String("Compactage"))
            QFile::remove(temp);
        Rapport_Erreur(e, QStringLiteral("mdbvadu"), QStringLiteral("CompacteDB"), chemin, QString(),
                       QStringLiteral("PROC_ERR"), 0, etape);
        return false;
    }
    if (message)
        ui::MsgBox(chemin + QStringLiteral(" : ") + Lire_Lang(QStringLiteral("Mdbvadu0686mes")),
                   ui::vbInformation, gTitreAppli);
    return true;
}
