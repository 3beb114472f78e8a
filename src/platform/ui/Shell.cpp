#include "platform/ui/Shell.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace ui {
namespace {
std::function<void(const QString&)>& handler()
{
    static std::function<void(const QString&)> h;
    return h;
}

QUrl Adresse(const QString& texte)
{
    const QString t = texte.trimmed();
    if (t.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("mailto:") + t.mid(7));
    if (QFileInfo(t).isAbsolute() && !t.contains(QLatin1String("://")))
        return QUrl::fromLocalFile(t);
    return QUrl(t);
}
}  // namespace

void ShellOpen(const QString& adresse)
{
    if (handler()) {
        handler()(adresse);
        return;
    }
    const QUrl url = Adresse(adresse);
    if (url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
}

void SetShellHandler(std::function<void(const QString&)> h)
{
    handler() = std::move(h);
}

}  // namespace ui
