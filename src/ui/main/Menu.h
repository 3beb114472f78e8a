#pragma once
// The pieces of the main window's menu column: transparent click areas, the
// hover frames, the strips and the pictures drawn by the program.
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

// A transparent area over a caption or a header: Click, MouseMove, DblClick.
class ZoneClic : public QWidget {
    Q_OBJECT
public:
    explicit ZoneClic(QWidget* parent);
signals:
    void clic();
    void survol();
    void doubleClic();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool m_appui = false;
};

// The frame around the item under the mouse: transparent until lit.
class CadreSurvol : public QWidget {
    Q_OBJECT
public:
    explicit CadreSurvol(QWidget* parent);
    void setAllume(bool allume);
    bool allume() const { return m_allume; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_allume = false;
};

// A panel of the column that keeps its mouse moves (they never reach the column).
class Panneau : public QWidget {
    Q_OBJECT
public:
    explicit Panneau(QWidget* parent);
    void setCouleur(const QColor& c);
    QColor couleur() const { return m_couleur; }
    // A sunken 3-D border of 2 pixels.
    void setBordure(bool b) { m_bordure = b; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool m_arrondi = false;

private:
    QColor m_couleur;
    bool m_bordure = false;
};

// A filled shape without border, a plain or a rounded rectangle; the mouse goes through it.
class Aplat : public Panneau {
    Q_OBJECT
public:
    Aplat(QWidget* parent, bool arrondie);
};

// The column itself (MnuP0): its MouseMove and DblClick.
class Colonne : public Panneau {
    Q_OBJECT
public:
    explicit Colonne(QWidget* parent);
signals:
    void survol();
    void doubleClic();

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// System colours of the column, from the nearest palette roles.
namespace couleurs {
QColor LegendeActive();    // header strips
QColor LegendeInactive();  // the bare column
QColor TexteLegende();     // group captions
QColor FaceBouton();       // closed item panels, left strips
QColor FondFenetre();      // open item panels
QColor TexteMenu();        // item captions, separators
}  // namespace couleurs

// A white double chevron, 16 x 16 on a transparent ground, pointing up or down.
QPixmap Chevron(bool haut);
// The 16 x 16 icon of a menu command, by the command's name.
QPixmap IconeCommande(const QString& nom);
