/*
 * Gathers the system, processor and version texts for information boxes and builds their labels.
 * Processor data goes from the kernel's text through a parser into a plain structure, where a
 * missing value stays empty or zero; the speed is rounded separately for display.
 */
#include "ui/main/Systeme.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSysInfo>
#include <cmath>

#include <QtWidgets/QLabel>

#include "app/Images.h"
#include "base/MVadu1.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

long gVersionWinMaj = 0;
bool gWin8 = false;

QString VersionWindows()
{
    // Asking for the text also resets this global.
    gWin8 = false;
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + u' ' +
           QSysInfo::kernelVersion() + u')';
}

InfoProcesseur LitProcesseur(const QString& cpuinfo)
{
    InfoProcesseur p;
    QString famille, modele, pas;
    for (const QString& ligne : cpuinfo.split(u'\n')) {
        // Cut at the first colon, so a value may itself contain colons.
        const int deux = ligne.indexOf(u':');
        if (deux < 0) {
            // A blank line ends the block once a vendor is known; without one, reading goes on and
            // later values replace earlier ones.
            if (ligne.trimmed().isEmpty() && !p.vendeur.isEmpty())
                break;  // the first processor only
            continue;
        }
        const QString cle = ligne.left(deux).trimmed();
        const QString valeur = ligne.mid(deux + 1).trimmed();
        if (cle == u"model name")
            p.nom = valeur;
        else if (cle == u"cpu MHz")
            p.mhz = static_cast<int>(valeur.toDouble());
        else if (cle == u"vendor_id")
            p.vendeur = valeur;
        else if (cle == u"cpu family")
            famille = valeur;
        else if (cle == u"model")
            modele = valeur;
        else if (cle == u"stepping")
            pas = valeur;
    }
    if (!famille.isEmpty())
        p.ident = QStringLiteral("Family %1 Model %2 Stepping %3").arg(famille, modele, pas);
    return p;
}

InfoProcesseur Processeur()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    // On failure the fields are empty and mhz is 0, which CPU_Vitesse shows as 1000.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return LitProcesseur(QString::fromUtf8(f.readAll()));
}

int CPU_Vitesse(int mhz)
{
    const int v = mhz == 0 ? 1000 : mhz;
    // Adds 10, then rounds: 2340 gives 23.5 and so 2400, while 2440 gives 24.5 and also 2400,
    // halves going to the even side.
    return 100 * static_cast<int>(std::nearbyint((v + 10) / 100.0));
}

QString NomProgramme(const QString& titre)
{
    // The last match counts, so a " V" inside the name survives.
    const int v = titre.lastIndexOf(QLatin1String(" V"));
    return v < 0 ? titre.trimmed() : titre.left(v);
}

QString TexteVersion(const QString& legende)
{
    return legende + u' ' + vb::Format(kVersionMajeure, QStringLiteral("00")) + u'.' +
           vb::Format(kVersionMineure, QStringLiteral("00")) + u'.' + vb::Format(kRevision, QStringLiteral("0000"));
}

QString LigneAuteur()
{
    return QStringLiteral("© 2026 The Vadu team");
}

QString LignesContact()
{
    return QStringLiteral("The Vadu team");
}

QString AdresseContact()
{
    return QStringLiteral("contact@vadu.example.org");
}

QLabel* EtiquetteBoite(QWidget* parent, const char* nom, int x, int y, int l, int h)
{
    return ui::NouveauControle<QLabel>(parent, nom, x, y, l, h);
}

void StyleNomProgramme(QLabel* l, bool italique)
{
    QFont f = l->font();
    f.setPointSizeF(24);
    f.setBold(true);
    f.setItalic(italique);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
}

QLabel* IconeBoite(QWidget* parent, int x, int y)
{
    // At 15 twips per pixel this is 32 x 44, the size of the picture drawn below.
    QLabel* i = EtiquetteBoite(parent, "Image1", x, y, 480, 660);
    i->setScaledContents(true);
    i->setPixmap(QPixmap::fromImage(DessineChateau(32, 44)));
    return i;
}
