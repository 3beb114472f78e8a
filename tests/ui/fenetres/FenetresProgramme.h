#pragma once
// The windows of the program, each with its opener, over the sample cellar:
// what tests of every window walk through.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

#include "DbSupport.h"
#include "platform/ui/Modal.h"

class AvisChangements;
class Fvadu1;
class QWidget;

namespace fenetres {

struct Fenetre {
    const char* nom;  // the window's object name
    // Runs its opener as the program does (with the main window as caller
    // where the program has one).
    std::function<void(QWidget* principale)> ouvre;
    bool modale;  // shown through the modal runner
    int aide;     // the help context F1 asks for (0: the index)
    bool echap;   // Escape closes it (it has a cancel or close button)
    // The modals the opener shows before the window, and those it shows
    // after it (in the script, around the window's own entry).
    std::function<void(ui::ModalScript&)> avant = {};
    std::function<void(ui::ModalScript&)> apres = {};
};

// Every window of the program.
const std::vector<Fenetre>& Toutes();
const Fenetre& Une(const char* nom);
// The windows that say when another user changed the cellar (AvisChangements).
const std::vector<const char*>& AvecAvis();

// The sample cellar opened with its current owner, every opener wired, the
// main window shown, F1 recorded and racks in use.
class Programme : public testsupport::BaseTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The language of the texts: "French", "English", "Spanish".
    void Langue(const char* langue);
    // The window opens as the first time: no size or place kept.
    static void OublieGeometrie(const QString& nom);
    // Opens the window and hands it to controle while it is open (inside the
    // modal runner for a modal one); closes what is left open afterwards.
    void Ouvre(const Fenetre& w, const std::function<void(QWidget*)>& controle);
    // Each window that says when another user changed the cellar, in French
    // then Spanish, opened, shown and active: controle gets it and its notice
    // (not shown yet).
    void ChaqueFenetreAvecAvis(const std::function<void(QWidget*, AvisChangements*)>& controle);
    std::unique_ptr<Fvadu1> principale;
    // The help contexts F1 asked for.
    QList<int> demandes;
    std::function<QRect(const QWidget*)> zoneEcran;
};

}  // namespace fenetres
