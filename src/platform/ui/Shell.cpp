#include "platform/ui/Shell.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <optional>

namespace ui {

namespace {
std::function<bool(const QString&)>& handlerShell()
{
    static std::function<bool(const QString&)> h;
    return h;
}
// The desktop's opener starts whether or not a program takes the file: its
// table of programs by file type tells first. nullopt when it cannot be asked.
std::optional<bool> ProgrammePour(const QString& fichier)
{
    const QString outil = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (outil.isEmpty())
        return std::nullopt;
    const QString type = QMimeDatabase().mimeTypeForFile(fichier).name();
    QProcess p;
    p.start(outil, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool ShellOpen(const QString& cible)
{
    if (handlerShell())
        return handlerShell()(cible);
    if (QFileInfo(cible).isFile() && ProgrammePour(cible) == false)
        return false;
    const QUrl url = QFileInfo::exists(cible) ? QUrl::fromLocalFile(QFileInfo(cible).absoluteFilePath())
                                              : QUrl::fromUserInput(cible);
    return QDesktopServices::openUrl(url);
}

void setShellOpenHandler(std::function<bool(const QString&)> h)
{
    handlerShell() = std::move(h);
}

}  // namespace ui
