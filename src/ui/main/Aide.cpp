#include "ui/main/Aide.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include "app/FormBase.h"
#include "app/Langue.h"
#include "app/MVadu1.h"
#include "app/Messages.h"
#include "db/Setting.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Twips.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu10.h"

QString gFichierAide;
QString gLienAide[9];

void ChargeAide()
{
    const QString section = strFormTrt;
    gFichierAide = gRepAppli + Lire_Lang(QStringLiteral("Lang0356fic")).trimmed();
    strFormTrt = section;
    for (int i = 1; i <= 8; ++i)
        gLienAide[i] = LireRes(static_cast<int16_t>(320 + i));
}

void VerifieAide()
{
    const QString section = strFormTrt;
    gLangueAide = Lire_Lang(QStringLiteral("Lang0308lab"));
    strFormTrt = section;
    if (QFileInfo(gFichierAide).isFile())
        return;
    if (Setting_Get(gSetting, QStringLiteral("QHelp"), QStringLiteral("0")) == u"0")
        MontreFvadu10();
}

int EntreeAide(const QString& langueAide)
{
    static const char* const noms[] = {"French",     "Spanish", "English", "German",
                                       "Portuguese", "Italian", "Dutch",   "Catalan"};
    for (int i = 0; i < 8; ++i)
        if (langueAide == QLatin1String(noms[i]))
            return i + 1;
    return 3;
}

void InstalleAide()
{
    gChargeAide = ChargeAide;
    gVerifieAide = VerifieAide;
    FormBase::AfficheAide = AfficheAide;
}

QString PageAide(int contexte)
{
    if (contexte > 0 && contexte != 1001) {
        const QString page =
            QFileInfo(gFichierAide).absolutePath() + u'/' + QString::number(contexte) + QStringLiteral(".html");
        if (QFileInfo(page).isFile())
            return page;
    }
    return gFichierAide;
}

namespace {
QPointer<FenetreAide> gInstance;
}

FenetreAide::FenetreAide(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FenetreAide"));
    setAttribute(Qt::WA_DeleteOnClose);
    Texte = new QTextBrowser(this);
    Texte->setObjectName(QStringLiteral("Texte"));
    Texte->setOpenLinks(false);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Texte);
    // Pages of the help stay here; web and mail links go to the desktop.
    connect(Texte, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isLocalFile() || url.isRelative())
            Texte->setSource(Texte->source().resolved(url));
        else
            ui::ShellOpen(url.toString());
    });
    ui::SetWindowSizeTw(this, 10500, 9000);
}

FenetreAide* FenetreAide::Instance()
{
    return gInstance;
}

void FenetreAide::Montre(const QString& page)
{
    setWindowTitle(gTitreAppli);
    if (QFileInfo(page).isFile())
        Texte->setSource(QUrl::fromLocalFile(page));
    else
        Texte->setPlainText(page);
    show();
    raise();
    activateWindow();
}

QString FenetreAide::PageCourante() const
{
    return Texte->source().toLocalFile();
}

void AfficheAide(int contexte)
{
    if (!gInstance)
        gInstance = new FenetreAide;
    gInstance->Montre(PageAide(contexte));
}
