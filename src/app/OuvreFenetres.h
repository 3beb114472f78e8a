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
bool OuvreFenetre(const QString& nom, QWidget* appelant);
