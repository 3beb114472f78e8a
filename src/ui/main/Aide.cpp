/*
 * Finds the help page of a context and shows it in a single window that stays usable over modal
 * dialogs. InstalleAide puts these functions into gChargeAide, gVerifieAide and
 * FormBase::AfficheAide. ChargeAide must have set gFichierAide before a page is looked up, since
 * PageAide searches that file's folder. AfficheAide then creates the window if there is none, ties
 * it to the active modal window and loads the page.
 */
#include "ui/main/Aide.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include "base/Aides.h"
#include "app/FormBase.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/access/Setting.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Twips.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu10.h"

QString gFichierAide;
QString gLienAide[9];

void ChargeAide()
{
    // Put back after Lire_Lang, so that the caller still finds its own section in strFormTrt.
    const QString section = strFormTrt;
    gFichierAide = gRepAppli + Lire_Lang(QStringLiteral("Lang0356fic")).trimmed();
    strFormTrt = section;
    // Entries 1 to 8 come from resources 321 to 328; EntreeAide returns an index in the same
    // range.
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
    // A missing QHelp setting reads as "0" and so makes the offer; any other value silences it.
    if (Setting_Get(gSetting, QStringLiteral("QHelp"), QStringLiteral("0")) == u"0")
        MontreFvadu10();
}

int EntreeAide(const QString& langueAide)
{
    // The order is that of gLienAide: "German", at index 3, gives entry 4, read from resource 324.
    // A name not listed, or written in another case, falls to 3, English.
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
    const QString fichier = FichierAide(contexte);
    if (!fichier.isEmpty()) {
        const QString page = QFileInfo(gFichierAide).absolutePath() + u'/' + fichier;
        if (QFileInfo(page).isFile())
            return page;
    }
    // Returned even when the index itself is missing: Montre checks for that and shows a message
    // instead.
    return gFichierAide;
}

namespace {
// WA_DeleteOnClose destroys the window when it closes; the QPointer then turns null by itself and
// the next AfficheAide builds a new window.
QPointer<FenetreAide> gInstance;
}

FenetreAide::FenetreAide(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FenetreAide"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its main window, whether the help is open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    Texte = new QTextBrowser(this);
    Texte->setObjectName(QStringLiteral("Texte"));
    Texte->setOpenLinks(false);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Texte);
    // Pages of the help stay here; web and mail links go to the desktop.
    connect(Texte, &QTextBrowser::sourceChanged, this, [this] {
        const QString titre = Texte->documentTitle();
        setWindowTitle(TitreFenetre(titre.isEmpty() ? NomFenetre(QStringLiteral("Fvadu10")) : titre));
    });
    connect(Texte, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // A relative link is resolved against the page shown: "b.htm" on "/aide/a.htm" opens
        // "/aide/b.htm".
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
    if (QFileInfo(page).isFile()) {
        Texte->setSource(QUrl::fromLocalFile(page));
    } else {
        // No help installed: say so, and where it is looked for.
        const QString section = strFormTrt;
        Texte->setSource(QUrl());
        Texte->setPlainText(Lire_Lang(QStringLiteral("Fvadu100460mes")) + u' ' +
                            Lire_Lang(QStringLiteral("Fvadu100462mes")) + QStringLiteral("\n\n") + page);
        strFormTrt = section;
        setWindowTitle(TitreFenetre(NomFenetre(QStringLiteral("Fvadu10"))));
    }
    if (!m_placee) {
        // The first time: centred on the screen of the window asking, whole on it.
        m_placee = true;
        const QWidget* demandeur = QApplication::activeWindow();
        const QScreen* ecran = demandeur ? demandeur->screen() : QGuiApplication::primaryScreen();
        if (ecran) {
            const QRect zone = ecran->availableGeometry();
            // A 700 by 600 window on a 640 by 480 area becomes 600 by 420 and is placed 20 and 30
            // from its corner. The move needs the size set here.
            resize(std::min(width(), zone.width() - 40), std::min(height(), zone.height() - 60));
            move(zone.x() + (zone.width() - width()) / 2, zone.y() + (zone.height() - height()) / 2);
        }
    }
    show();
    raise();
    activateWindow();
}

void FenetreAide::Attache(QWidget* modale)
{
    if (modale == this || modale == m_modale)
        return;
    // setParent hides a window and may lose its position, so both are noted first and given back
    // at the end.
    const bool visible = isVisible();
    const QPoint place = pos();
    if (m_modale)
        m_modale->removeEventFilter(this);
    m_modale = modale;
    // A window of a modal window is not blocked by it.
    setParent(modale, windowFlags() | Qt::Window);
    if (modale)
        modale->installEventFilter(this);
    move(place);
    if (visible)
        show();
}

bool FenetreAide::eventFilter(QObject* o, QEvent* e)
{
    // A minimised window gets a Hide event too but still counts as visible, so only a real hide
    // passes.
    if (o == m_modale && e->type() == QEvent::Hide && !m_modale->isVisible()) {
        // The modal window goes: the help stays open, over the window below when it is modal too.
        QWidget* dessous = m_modale->parentWidget() ? m_modale->parentWidget()->window() : nullptr;
        Attache(dessous && dessous->isModal() && dessous->isVisible() ? dessous : nullptr);
    }
    return QWidget::eventFilter(o, e);
}

void FenetreAide::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

QString FenetreAide::PageCourante() const
{
    return Texte->source().toLocalFile();
}

void AfficheAide(int contexte)
{
    if (!gInstance)
        gInstance = new FenetreAide;
    // Done before Montre: outside the active modal window, the help would get no input.
    gInstance->Attache(QApplication::activeModalWidget());
    gInstance->Montre(PageAide(contexte));
}
