#pragma once
// Windows opened by name with the window that asks for them, over the
// program's one table of openers (app/Ouvreurs.h). A window whose opener is
// not registered is simply not offered.
#include <QtCore/QString>
#include <functional>

class QWidget;

using OuvreurFenetre = std::function<void(QWidget* appelant)>;

// Registers (or replaces) the opener of a window.
void EnregistreOuvreur(const QString& nom, OuvreurFenetre ouvreur);
// Removes it (tests).
void RetireOuvreur(const QString& nom);
bool OuvreurExiste(const QString& nom);
// Runs the opener with the calling window; false when none is registered.
// The caller gets its selection back when it comes back: at once after a
// modal window, when it is shown again after a window it hid itself for. A
// caller left hidden while no window shows is shown again.
bool OuvreFenetre(const QString& nom, QWidget* appelant);
// A window of the program is shown (a popup menu aside): the user can reach it.
bool FenetreVisible();
