#pragma once
// Windows opened by name with the window that asks for them, over the
// program's one table of openers (app/Ouvreurs.h). A window whose opener is
// not registered is simply not offered.
#include <QtCore/QString>
#include <functional>
#include <memory>

class QObject;
class QWidget;

using OuvreurFenetre = std::function<void(QWidget* appelant)>;

// Registers (or replaces) the opener of a window.
void EnregistreOuvreur(const QString& nom, OuvreurFenetre ouvreur);
// Removes it (tests).
void RetireOuvreur(const QString& nom);
bool OuvreurExiste(const QString& nom);
// While one lives, a window that gives way to the one it opens stays shown
// (and drawn while the server is waited for) until a window of the program
// shows, and is hidden then. An opening that fails, or shows no window,
// leaves it to the user.
class CedeALOuverture {
public:
    explicit CedeALOuverture(QWidget* appelant);
    ~CedeALOuverture();
    CedeALOuverture(const CedeALOuverture&) = delete;
    CedeALOuverture& operator=(const CedeALOuverture&) = delete;

private:
    std::unique_ptr<QObject> m_guet;
};

// Runs an opening of the user's (a command of the main window, a window opened
// from another) as one operation (OuvertureGardee, with garde): a busy cellar,
// wherever its reading meets it, ends it after its one wait, and the user,
// told who holds what it waited for, may try again; false once he gives up.
// Whatever fails, the windows it left loaded are closed and the window stack
// is as before it; an error other than a busy cellar is raised then.
bool OuvertureEnUneAttente(const std::function<void()>& ouvre, bool garde = true);
// Runs the opener with the calling window, as OuvertureEnUneAttente does;
// false when none is registered, or the user gave up on a busy cellar.
// cede: the caller gives way to the window (CedeALOuverture). The caller
// gets its selection back when it comes back: at once after a modal window,
// when it is shown again after a window it gave way to. A caller left
// hidden while no window shows is shown again.
bool OuvreFenetre(const QString& nom, QWidget* appelant, bool cede = false);
// A window of the program is shown (a popup menu aside): the user can reach it.
bool FenetreVisible();
