#pragma once
// A small file system mounted for a test (root only), filled up to `libre`
// bytes; unmounted at the end. Tests skip when it cannot be mounted.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStorageInfo>
#include <unistd.h>

namespace testsupport {

class DisquePlein {
public:
    DisquePlein(const QString& dossier, qint64 libre, const char* taille = "2m") : m_dossier(dossier)
    {
        QDir().mkpath(dossier);
        if (::geteuid() != 0 ||
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=") + QLatin1String(taille), QStringLiteral("tmpfs"),
                               dossier}) != 0)
            return;
        m_monte = true;
        remplit(libre);
    }
    ~DisquePlein()
    {
        if (m_monte)
            QProcess::execute(QStringLiteral("umount"), {m_dossier});
    }
    bool monte() const { return m_monte; }
    // Fills the disk again up to `libre` bytes; a negative `libre` empties it.
    void remplit(qint64 libre) const
    {
        const QString nom = m_dossier + QStringLiteral("/remplissage");
        QFile::remove(nom);
        if (libre < 0)
            return;
        QFile f(nom);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(std::max<qint64>(0, QStorageInfo(m_dossier).bytesAvailable() - libre), 'x'));
    }
    // What the disk holds besides the filling.
    QStringList restes() const
    {
        QStringList l = QDir(m_dossier).entryList(QDir::Files | QDir::Hidden);
        l.removeAll(QStringLiteral("remplissage"));
        return l;
    }

private:
    QString m_dossier;
    bool m_monte = false;
};

}  // namespace testsupport
