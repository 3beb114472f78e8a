/*
 * Runs a private X display with its clients as child processes. Demarre must come first: it fills
 * env, which the window manager, the program and each xdotool call take to reach that display.
 * Focus and Touches go through Xdotool, and the waits poll through AttendEtat.
 */
#include "EcranX.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

namespace testsupport {

bool AttendEtat(const std::function<bool()>& etat, int fois)
{
    for (int i = 0; i < fois; ++i) {
        if (etat())
            return true;
        QThread::msleep(100);
    }
    // One last look, so a state that came during the final sleep still counts; with fois at 0 it
    // is the only look.
    return etat();
}

QString EcranX::Manque(const QString& gestionnaire)
{
    // An empty gestionnaire means no window manager is wanted, so it is passed over.
    for (const QString& p : {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), gestionnaire})
        if (!p.isEmpty() && QStandardPaths::findExecutable(p).isEmpty())
            return QStringLiteral("needs ") + p;
    return {};
}

bool EcranX::Demarre(const QString& gestionnaire, const QString& fbdir)
{
    // Xvfb writes the number of the display it took.
    QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")};
    if (!fbdir.isEmpty())
        args << QStringLiteral("-fbdir") << fbdir;
    m_xvfb.start(QStringLiteral("Xvfb"), args);
    if (!m_xvfb.waitForStarted())
        return false;
    QString numero;
    // The number may arrive in pieces, so they are gathered until the newline that ends it; half
    // of it would name another display.
    if (!AttendEtat([&] {
            m_xvfb.waitForReadyRead(100);
            numero += QString::fromLatin1(m_xvfb.readAllStandardOutput());
            return numero.contains(u'\n');
        }))
        return false;
    env = QProcessEnvironment::systemEnvironment();
    // Output "99" and a newline gives DISPLAY ":99".
    env.insert(QStringLiteral("DISPLAY"), u':' + numero.trimmed());
    // Otherwise a toolkit that prefers Wayland could open its windows on the user's session
    // instead of this display.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!gestionnaire.isEmpty()) {
        m_wm.setProcessEnvironment(env);
        m_wm.start(gestionnaire, {});
        if (!m_wm.waitForStarted())
            return false;
    }
    return true;
}

bool EcranX::LanceProgramme(const QString& exe, const QStringList& args)
{
    programme.setProcessEnvironment(env);
    programme.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    programme.start(exe, args);
    return programme.waitForStarted();
}

void EcranX::Arrete()
{
    // Clients go before the display they are connected to, so they don't see it vanish. Processes
    // not running are skipped, which lets the destructor call this again after a test has.
    for (QProcess* p : {&programme, &m_wm, &m_xvfb})
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
}

QString EcranX::Xdotool(const QStringList& args) const
{
    QProcess x;
    x.setProcessEnvironment(env);
    x.start(QStringLiteral("xdotool"), args);
    x.waitForFinished();
    return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
}

QString EcranX::Focus() const
{
    return Xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
}

bool EcranX::FocusSur(const QString& texte, int fois) const
{
    return AttendEtat([&] { return Focus().contains(texte); }, fois);
}

void EcranX::Touches(const QStringList& touches) const
{
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")} + touches);
}

}  // namespace testsupport
