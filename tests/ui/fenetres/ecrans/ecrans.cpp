// Pictures of the windows for a visual check, taken only when VADU_SHOTS names
// a folder and a display is available (run under Xvfb with a window manager).
#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

#include "../../../racks/CaveTest.h"
#include "../FenetresProgramme.h"
#include "app/FormBase.h"
#include "racks/plans/FvaduZ2.h"
#include "racks/wizard/Assistant.h"
#include "reports/Fvadu5.h"
#include "ui/main/Fvadu1.h"

namespace {

void Attend()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

class Ecrans : public fenetres::Programme {
protected:
    void Photo(const QString& nom)
    {
        Attend();
        const QString dossier = QString::fromLocal8Bit(qgetenv("VADU_SHOTS"));
        const QSize ecran = QGuiApplication::primaryScreen()->size();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dossier).filePath(
            QStringLiteral("%1-%2x%3-%4.png").arg(langue).arg(ecran.width()).arg(ecran.height()).arg(nom)));
    }
    // Opens a window of the table (with another opener when given) and takes its picture.
    void Fenetre(const char* nom, std::function<void(QWidget*)> ouvre = {},
                 std::function<void(ui::ModalScript&)> avant = {},
                 const std::function<void(QWidget*)>& ensuite = {}, const QString& photo = {})
    {
        fenetres::Fenetre w = fenetres::Une(nom);
        if (ouvre)
            w.ouvre = std::move(ouvre);
        if (avant)
            w.avant = std::move(avant);
        OublieGeometrie(QLatin1String(nom));
        Ouvre(w, [&](QWidget* f) {
            f->show();
            f->raise();
            f->activateWindow();
            Photo(photo.isEmpty() ? QLatin1String(nom) : photo);
            if (ensuite)
                ensuite(f);
        });
    }
    QString langue;
};

TEST_F(Ecrans, Screenshots)
{
    if (qgetenv("VADU_SHOTS").isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "pictures only under a display";
    langue = QString::fromLocal8Bit(qgetenv("VADU_SHOTS_LANG"));
    if (langue.isEmpty())
        langue = QStringLiteral("French");
    Langue(qPrintable(langue));
    FormBase::ZoneEcran = [](const QWidget*) {
        return QGuiApplication::primaryScreen()->availableGeometry();
    };
    racktest::AjouteCasier(QStringLiteral("Grand casier"), 32, 40);
    racktest::AjouteCasier(QStringLiteral("Casier voisin"), 20, 30);
    racktest::AjouteCasier(QStringLiteral("Autre casier"), 20, 30);
    racktest::AjouteCasier(QStringLiteral("Petit casier"), 12, 16);

    // The main window, its entry group open.
    Fenetre("Fvadu1", [](QWidget* p) {
        auto* f = static_cast<Fvadu1*>(p);
        f->ChargeTextesMenu();
        f->BasculeGroupe(2);
    });
    for (const char* nom :
         {"Fvadu4", "Fvadu41", "Fvadu40", "FInvt01", "FvaduM", "FvaduB", "FvaduC", "FvaduCQ", "FvaduZ",
          "FvaduW1", "FvaduW2", "Fvadu21", "FAMV03", "FAMV04", "FvaduT", "BteAvert"})
        Fenetre(nom);
    // The report window's first opening, then its row popup and change menu.
    Fenetre("Fvadu5", {}, {}, [this](QWidget* f) {
        auto* r = static_cast<Fvadu5*>(f);
        r->PopMnu->popup(r->mapToGlobal(QPoint(r->width() / 3, r->height() / 3)));
        Photo(QStringLiteral("Fvadu5-popup"));
        r->PopMnu->close();
    });
    // Steps 2 and 3 of the wizard and the two-rack window on large racks.
    Fenetre("FvaduX", [](QWidget* p) { Assistant_ModifieCasier(QStringLiteral("Grand casier"), p); });
    Fenetre("FvaduY", [](QWidget* p) { Assistant_ModifieCasier(QStringLiteral("Grand casier"), p); });
    // Two racks side by side where the screen holds them.
    const bool large = QGuiApplication::primaryScreen()->size().width() >= 1280;
    Fenetre("FvaduZ2", [large](QWidget*) {
        FvaduZ2::Affiche(QLatin1String(large ? "Casier voisin" : "Petit casier"),
                         QStringLiteral("Petit casier"));
    });
    Fenetre(
        "FvaduZ2",
        [](QWidget*) { FvaduZ2::Affiche(QStringLiteral("Casier voisin"), QStringLiteral("Autre casier")); },
        [](ui::ModalScript& s) { s.message(); }, {}, QStringLiteral("FvaduZ2-one-rack"));
}

}  // namespace
