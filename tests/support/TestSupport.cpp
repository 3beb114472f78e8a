#include "TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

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

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void Touche(QWidget* w, int cle, const QString& texte)
{
    QKeyEvent appui(QEvent::KeyPress, cle, Qt::NoModifier, texte);
    QApplication::sendEvent(w, &appui);
    QKeyEvent relache(QEvent::KeyRelease, cle, Qt::NoModifier, texte);
    QApplication::sendEvent(w, &relache);
}

void Tape(QWidget* w, const QString& texte)
{
    // Qt's key codes of the ASCII characters are their upper-case codes.
    for (const QChar c : texte)
        Touche(w, c.toUpper().unicode(), QString(c));
}

void ChoixUtilisateur(QComboBox* liste, int i)
{
    // The user starts a choice (the list sees a key), then picks.
    QKeyEvent debut(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(liste, &debut);
    liste->setCurrentIndex(i);
    emit liste->activated(i);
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
