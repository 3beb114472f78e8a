#include "TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QStorageInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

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

DisquePlein::DisquePlein(const QString& dossier, qint64 libre, const char* taille) : m_dossier(dossier)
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

DisquePlein::~DisquePlein()
{
    if (m_monte)
        QProcess::execute(QStringLiteral("umount"), {m_dossier});
}

void DisquePlein::remplit(qint64 libre) const
{
    const QString chemin = m_dossier + QStringLiteral("/remplissage");
    QFile::remove(chemin);
    if (libre < 0)
        return;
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

bool CopieJetable(const QString& de, const QString& vers)
{
    std::error_code e;
    std::filesystem::copy_file(QFile::encodeName(de).toStdString(), QFile::encodeName(vers).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, e);
    return !e && QFile::setPermissions(vers, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool CopieLisibleDeTous(const QString& de, const QString& vers)
{
    constexpr auto lecture =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    constexpr auto entree = lecture | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const auto copie = [&](const QFileInfo& fi, const QString& cible) {
        if (fi.isDir())
            return QDir().mkpath(cible) && QFile::setPermissions(cible, entree);
        return QDir().mkpath(QFileInfo(cible).path()) && CopieJetable(fi.filePath(), cible) &&
               QFile::setPermissions(cible, fi.isExecutable() ? entree : lecture);
    };
    if (!copie(QFileInfo(de), vers))
        return false;
    const QDir source(de);
    QDirIterator it(de, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!copie(it.fileInfo(), QDir(vers).filePath(source.relativeFilePath(it.filePath()))))
            return false;
    }
    return true;
}

namespace {

// The folders of data/ (the help pages), copied once per test program into
// its temporary folder: the program only reads them. Readable by every user,
// as an installed program's are: some tests run as another user.
QString DossiersDonneesPartages()
{
    static QTemporaryDir partage;
    static const bool copie = [] {
        if (!QFile::setPermissions(partage.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                       QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                       QFileDevice::ExeOther))
            return false;
        for (const QFileInfo& fi : QDir(dataDir()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!CopieLisibleDeTous(fi.filePath(), partage.filePath(fi.fileName())))
                return false;
        return true;
    }();
    EXPECT_TRUE(copie) << "data/ could not be copied to " << partage.path().toStdString();
    return partage.path();
}

}  // namespace

ProgramFolder::ProgramFolder()
{
    // The files of data/ copied, each test may change them; its folders (the
    // help pages) linked to the program's one copy.
    const QString partage = DossiersDonneesPartages();
    const QDir source(dataDir());
    for (const QFileInfo& fi : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString cible = m_dir.filePath(fi.fileName());
        const bool fait = fi.isDir() ? QFile::link(QDir(partage).filePath(fi.fileName()), cible)
                                     : CopieJetable(fi.filePath(), cible);
        EXPECT_TRUE(fait) << cible.toStdString();
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    qputenv("VADU_HOME", m_dir.path().toLocal8Bit());
}

ProgramFolder::~ProgramFolder()
{
    qunsetenv("VADU_HOME");
}

QProcessEnvironment EnvironnementUtilisateur(const QString& dossier, const QString& langue)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"PGPASSFILE", "LANGUAGE", "LC_MESSAGES"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("HOME"), dossier);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossier + QStringLiteral("/.config"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QSettings reglages(dossier + QStringLiteral("/.config/Vadu8/Vadu8.ini"), QSettings::IniFormat);
    if (langue.isEmpty())
        reglages.remove(QStringLiteral("Settings/Language"));
    else
        reglages.setValue(QStringLiteral("Settings/Language"), langue);
    return env;
}

void ProgramFolder::detache(const QString& folder) const
{
    const QString lien = file(folder);
    const QString partage = QFileInfo(lien).symLinkTarget();
    ASSERT_FALSE(partage.isEmpty()) << lien.toStdString() << " is not a link";
    ASSERT_TRUE(QFile::remove(lien)) << lien.toStdString();
    QDirIterator it(partage, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString nom = folder + u'/' + QDir(partage).relativeFilePath(it.filePath());
        ASSERT_TRUE(QDir(path()).mkpath(QFileInfo(nom).path())) << nom.toStdString();
        ASSERT_TRUE(CopieJetable(it.filePath(), file(nom))) << nom.toStdString();
    }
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
    // A start or a change of language earlier in the run set the session's marks.
    vb::setSeparators(u'.', u',');
}
void FrameTest::TearDown()
{
    folder.reset();
}

}  // namespace testsupport
