#include "TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QStorageInfo>
#include <unistd.h>

#include "platform/vb/Error.h"

namespace testsupport {

long errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return e.number;
    }
    return 0;
}

DisquePlein::DisquePlein(const QString& dossier, qint64 libre) : m_dossier(dossier)
{
    QDir().mkpath(dossier);
    if (::geteuid() != 0 ||
        QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=2m"), QStringLiteral("tmpfs"), dossier}) != 0)
        return;
    m_monte = true;
    remplit(libre);
}

DisquePlein::~DisquePlein()
{
    if (m_monte)
        QProcess::execute(QStringLiteral("umount"), {m_dossier});
}

void DisquePlein::remplit(qint64 libre) const
{
    const QString chemin = m_dossier + QStringLiteral("/remplissage");
    QFile::remove(chemin);
    QFile f(chemin);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(std::max<qint64>(0, QStorageInfo(m_dossier).bytesAvailable() - libre), 'x'));
}

QStringList DisquePlein::restes() const
{
    QStringList l = QDir(m_dossier).entryList(QDir::Files | QDir::Hidden);
    l.removeAll(QStringLiteral("remplissage"));
    return l;
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QString dataDir()
{
    const QByteArray env = qgetenv("VADU_DATA");
    return env.isEmpty() ? QStringLiteral(VADU_SOURCE_DATA) : QString::fromLocal8Bit(env);
}

ProgramFolder::ProgramFolder()
{
    // The files of data/ with the help pages in their folders.
    QDirIterator it(dataDir(), QDir::Files, QDirIterator::Subdirectories);
    const QDir source(dataDir());
    while (it.hasNext()) {
        it.next();
        const QString nom = source.relativeFilePath(it.filePath());
        if (nom.contains(u'/'))
            QDir(m_dir.path()).mkpath(QFileInfo(nom).path());
        QFile::copy(it.filePath(), m_dir.filePath(nom));
        QFile::setPermissions(m_dir.filePath(nom), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    qputenv("VADU_HOME", m_dir.path().toLocal8Bit());
}

ProgramFolder::~ProgramFolder()
{
    qunsetenv("VADU_HOME");
}

void ProgramFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void FrameTest::SetUp()
{
    folder = std::make_unique<ProgramFolder>();
}
void FrameTest::TearDown()
{
    folder.reset();
}

}  // namespace testsupport
