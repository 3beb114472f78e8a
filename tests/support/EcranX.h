#pragma once
// A display of a test's own for the program run as a user runs it: Xvfb with
// or without a window manager, keys and the focus through xdotool.
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>

#include <functional>

namespace testsupport {

// Waits for a state, fois tenths of a second at most; tells whether it came.
bool AttendEtat(const std::function<bool()>& etat, int fois = 200);

class EcranX {
public:
    ~EcranX() { Arrete(); }
    // Why the display cannot be had here (Xvfb, xdotool or the window
    // manager missing), empty when it can.
    static QString Manque(const QString& gestionnaire);
    // Starts Xvfb (its screen memory in fbdir when given) and the window
    // manager (none when empty); env then names its display. False on failure.
    bool Demarre(const QString& gestionnaire, const QString& fbdir = {});
    // The program started on that display with env (set the X platform there),
    // its errors written with the test's. False when it did not start.
    bool LanceProgramme(const QString& exe, const QStringList& args = {});
    // The program, the window manager and the display stopped.
    void Arrete();
    QProcessEnvironment env;
    QProcess programme;

    QString Xdotool(const QStringList& args) const;
    // The title of the window holding the X input focus.
    QString Focus() const;
    // Waits until the window whose title holds texte has the keyboard.
    bool FocusSur(const QString& texte, int fois = 200) const;
    // Keys pressed one after the other, as a user types them.
    void Touches(const QStringList& touches) const;

private:
    QProcess m_xvfb, m_wm;
};

}  // namespace testsupport
