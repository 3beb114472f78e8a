#include "platform/ui/Shell.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace ui {

namespace {
std::function<bool(const QString&)>& handler()
{
    static std::function<bool(const QString&)> h;
    return h;
}
}  // namespace

bool ShellOpen(const QString& cible)
{
    if (handler())
        return handler()(cible);
    const QUrl url = QFileInfo::exists(cible) ? QUrl::fromLocalFile(QFileInfo(cible).absoluteFilePath())
                                              : QUrl::fromUserInput(cible);
    return QDesktopServices::openUrl(url);
}

void setShellOpenHandler(std::function<bool(const QString&)> h)
{
    handler() = std::move(h);
}

}  // namespace ui
