#pragma once
// One rack drawn as rows of discs, with its labels, and the cell under the
// pointer found from an unsmoothed image of the same drawing in exact colours.
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

#include "racks/layout/RngEntete.h"

struct Rec_Rng;

// Cell colours of the rack windows (0x00BBGGRR).
namespace couleur {
inline constexpr int32_t Vert = 0x00FF00;
inline constexpr int32_t Bleu = 0xFF0000;
inline constexpr int32_t Rouge = 0x0000FF;
inline constexpr int32_t Jaune = 0x00FFFF;
inline constexpr int32_t Magenta = 0xFF00FF;
inline constexpr int32_t Gris = 0x808080;
inline constexpr int32_t Blanc = 0xFFFFFF;
inline constexpr int32_t Cyan = 0xFFFF00;
inline constexpr int32_t Fond = 0xC0C0C0;
inline constexpr int32_t FondAssistant = 0xF0F0F0;
inline constexpr int32_t Brun = 0x004080;
inline constexpr int32_t VertFonce = 0x008000;
}  // namespace couleur

QColor CouleurBgr(int32_t bgr);
int32_t BgrCouleur(QRgb rgb);
// The darker shade of an inner disc; other colours keep their own.
int32_t Ombre(int32_t c);

struct Rec_InfoCase {
    int32_t Sol_Id = 0;
    QString NomVin;
};

// Per-cell information of the rack window loaded last.
class InfoCases {
public:
    void Redimensionne(int nbLig, int nbCol);
    Rec_InfoCase& at(int ligne, int indexCase);
    const Rec_InfoCase& at(int ligne, int indexCase) const;
    int nbLig() const { return m_nbLig; }
    int nbCol() const { return m_nbCol; }

private:
    int m_nbLig = 0;
    int m_nbCol = 0;
    std::vector<Rec_InfoCase> m_cases;
};
extern InfoCases gInfoCases;

// Colour of a wine category label (its 32 characters): the words of the
// language section (red, white, rosé), else grey.
int32_t CouleurCategorie(const QString& catLib, const QString& section = QStringLiteral("FvaduZ"));
// Colours the occupied cells of rack rng in lignes and fills info.
void Charger_Occupation(const Rec_Rng& rng, std::vector<Rec_RngLigne>& lignes, InfoCases& info,
                        const QString& section = QStringLiteral("FvaduZ"), bool avecSolId = false);
void Charger_Occupation(const Rec_Rng& rng, std::vector<Rec_RngLigne>& lignes, InfoCases& info,
                        const std::function<int32_t(const QString&)>& couleurDe, bool avecSolId);
// The plans' rule: the legend words of the section (and two more per colour)
// at any of their compared lengths.
int32_t CouleurCategoriePlan(const QString& catLib, const QString& section = QStringLiteral("FvaduZ1"));
// On gRng, gRngLignes and gInfoCases.
void Charger_Occupation();

// Picture size of a rack in twips (width, height), as computed at load.
QSize TailleImageCasier(const Rec_RngEntete& e, const std::vector<Rec_RngLigne>& lignes);

class CasierVue : public QWidget {
    Q_OBJECT
public:
    enum class Mode {
        Casier,      // stored rack: present cells, bands, frame
        Assistant2,  // wizard step 2: every cell, absent ones black
        Apercu,      // wizard step 3: red, green and cyan cells only
    };
    // Margins around the picture for the labels (twips).
    static constexpr int kMargeGauche = 450;
    static constexpr int kMargeHaut = 300;

    CasierVue(Rec_RngEntete& entete, std::vector<Rec_RngLigne>& lignes, QWidget* parent = nullptr);

    void setMode(Mode m) { m_mode = m; }
    Mode mode() const { return m_mode; }
    // Text measured to centre the first column label ("A" or "AInt").
    void setReferenceColonne(const QString& t) { m_refColonne = t; }
    // Cells drawn again as a disc of the colour given (0: none) over their own.
    void setSurCouleur(std::function<int32_t(int ligne, int indexCase)> f) { m_surCouleur = std::move(f); }
    // White is a cell colour here (exit and removal pickers).
    void setAccepteBlanc(bool b) { m_accepteBlanc = b; }
    // Step 3 fills every present cell green (a rack being changed).
    void setApercuVert(bool b) { m_apercuVert = b; }
    void setTexteLibre(const QString& t) { m_texteLibre = t; }
    void setInfo(const InfoCases* info) { m_info = info; }
    // The plans move bottles by dragging: from the keyboard, Space or Enter
    // takes the bottle of the focus cell and puts it down on another (in
    // this picture or another one of the window), Escape puts it back.
    // Otherwise Space clicks the focus cell and Backspace or Delete gives it
    // back (a right click), Enter and Escape staying the window's.
    void setGlisser(bool b) { m_glisser = b; }
    // The cell the keyboard is on (the first present one until moved).
    int ligneFocus() const { return m_focusLigne; }
    int caseFocus() const { return m_focusCase; }
    void setCaseFocus(int ligne, int indexCase);
    // Refuses redrawing while false (the plans during their load).
    void setDessinAutorise(bool b) { m_dessinAutorise = b; }

    // Sizes the picture from the layout (at load, after reading it).
    void CalculeTaille();
    QSize tailleImage() const { return m_taille; }
    // Redraws the hit image and repaints; returns the present cells counted.
    int Dessiner_Casier();
    int nbPresentes() const { return m_nbPresentes; }

    // Hit test at a point of the picture (twips). Sets the hit cell and the
    // position text; returns whether the point is on a cell.
    bool Trouver_Case(int xTw, int yTw);
    QString position() const { return m_position; }
    QString infoBulle() const { return m_infoBulle; }
    int ligneTouchee() const { return m_ligne; }
    int caseTouchee() const { return m_case; }
    // Colour of the hit image at a point of the picture (twips).
    int32_t CouleurA(int xTw, int yTw) const;
    // Centre of a cell in the picture (twips).
    QPoint CentreCase(int ligne, int indexCase) const;
    // Widget pixel of a point of the picture (twips), and back.
    QPoint PixelDe(QPoint tw) const;
    QPoint TwipsDe(QPoint px) const;
    const QImage& imageTouches() const { return m_image; }

    // Background of the picture: silver, or light grey in the wizard.
    int32_t fond() const { return m_mode == Mode::Casier ? couleur::Fond : couleur::FondAssistant; }
    int pas() const { return 300 - chevauchement() / 2; }
    int chevauchement() const { return m_entete.Quinconce == 1 ? 30 : 0; }
    // Column label of row 0's cell c, as drawn.
    QString LibColonne(int c) const;

    QSize sizeHint() const override;

signals:
    // Pointer pressed, moved or released over the picture (twips of the picture).
    void sourisPressee(Qt::MouseButton bouton, QPoint tw);
    void sourisDeplacee(Qt::MouseButtons boutons, QPoint tw);
    void sourisRelachee(Qt::MouseButton bouton, QPoint tw);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Whether a cell is drawn (and so can be pointed at).
    bool presente(int ligne, int indexCase) const;
    // The focus cell on a present one (the first when it is not).
    void recaleFocus();
    // The nearest present cell from the focus cell in a direction.
    void deplaceFocus(int dLigne, int dCase);
    // Draws the picture in twips; labels when avecTextes (screen only).
    int dessine(QPainter& p, bool avecTextes);
    bool estCouleurCase(int32_t c) const;

    Rec_RngEntete& m_entete;
    std::vector<Rec_RngLigne>& m_lignes;
    Mode m_mode = Mode::Casier;
    QString m_refColonne = QStringLiteral("A");
    std::function<int32_t(int, int)> m_surCouleur;
    bool m_accepteBlanc = false;
    bool m_apercuVert = false;
    bool m_dessinAutorise = true;
    bool m_enDessin = false;
    QString m_texteLibre;
    const InfoCases* m_info = nullptr;
    QSize m_taille{300, 300};
    QImage m_image;
    int m_nbPresentes = 0;
    QString m_position;
    QString m_infoBulle;
    int m_ligne = 0;
    int m_case = 0;
    bool m_glisser = false;
    int m_focusLigne = -1;
    int m_focusCase = -1;
};
