#pragma once
// What the movement windows share: their remembered place and the making of
// their controls in twips.
#include <QtCore/QHash>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/FormBase.h"
#include "base/Selection.h"
#include "db/access/Solde.h"

class QAction;
class QComboBox;
class QFont;
class QMenu;
class QPixmap;
class QLabel;
class QLineEdit;
class QPushButton;
class QSize;
class QPoint;
struct ControlesMouvement;

class FenetreMvt : public FormBase {
public:
    using FormBase::FormBase;

    // The background picture and its popup menu (PopMnu2, PopMnu9 by the
    // window's code), for the windows that make them.
    QLabel* Im1 = nullptr;
    QMenu* PopMnu = nullptr;
    QAction *MPINou = nullptr, *MPISup = nullptr, *MPCoul = nullptr;
    // Another picture file, no picture, the colour of the captions; each stored
    // in the settings BmpVad<code> and ColVad<code>.
    void MPINou_Click();
    void MPISup_Click();
    void MPCoul_Click();
    // The captions take the chosen colour over a picture, black without one.
    void Appliquer_CouleurTitres();

protected:
    // Makes Im1 under every control, and the menu it pops up on a right click.
    void CreeImage();
    // At load: the menu's texts, the stored picture (else the built-in one)
    // and the stored colour.
    void ChargeImage(const QPixmap& interne);
    // The captions drawn over the picture.
    virtual QList<QLabel*> TitresImage() const { return {}; }
    bool eventFilter(QObject* o, QEvent* e) override;

    // Hides the window and opens the one of that name in its place (it shows this
    // window again when it closes); nothing when the program has no such window.
    void CacheEtOuvre(const QString& nom);
    // The place is taken from the window (in normal state) and put back at activation.
    void RetientPlace();
    void RevientPlace();
    // Close request: the place taken in normal state, the geometry stored.
    void RetientEtSauve();

    QLabel* Etiquette(const char* nom, int x, int y, int w, int h = 300);
    // saisie: the list also takes typed text; principal: a field every movement needs.
    QComboBox* Liste(const char* nom, int x, int y, int w, bool saisie, bool principal);
    QLineEdit* Texte(const char* nom, int x, int y, int w);
    QPushButton* Bouton(const char* nom, int x, int y, int w);
    // The program title in red at the top right, the notice line under it.
    void Entete(QLabel*& titre, QLabel*& notice, const QFont& police);
    // At load: their texts, the notice in the window's own text section.
    void TextesEntete(QLabel* titre, QLabel* notice);
    // The tool tips of the controls from the window's own text section, when the user wants them.
    void InfoBulles(std::initializer_list<std::pair<QWidget*, const char*>> bulles);
    // First place of a window of that size: centred across, a little above the middle.
    static QPoint PlacementInitial(const QSize& ecranTw, int largeur, int hauteur);
    void PlaceAuDepart(int largeur, int hauteur);
    // At load: Im1 fills the window, every other control (but the fixes) follows
    // its size from this one up, a double click on the doubleClic controls sizes
    // the window, and the stored geometry is applied.
    void SuitLaTaille(int largeur, int hauteur, std::initializer_list<QWidget*> fixes,
                      std::initializer_list<QWidget*> doubleClic);

    // The movement date, the drinking window and the years, checked before a
    // save: the first fault is told, its box selected and focused; false then.
    struct ChampsDates {
        QLineEdit *Achat, *Apres, *Avant, *Garde, *Apo1, *Apo2;
        QString section;   // text section of the date and month messages
        int iconeDate;     // icon of the date message
        bool* suspension;  // the windows' flag that holds their typing aids off
    };
    static bool ControleDates(const ChampsDates& c);
    // The typing aid of the movement date (Achat) and the months (Apres,
    // Avant), held off while *c.suspension is set.
    void AideDates(const ChampsDates& c);
    // Today's date in the movement date box; the months' masks and no years.
    static void DateDuJour(const ChampsDates& c);
    static void VideDates(const ChampsDates& c);
    // The unit price typed in its box, within bounds; a refusal is told, the
    // box selected and focused.
    static bool PrixValide(QLineEdit* boite, double& prix);

    // The stock line the window shows, as read, and the texts its drinking
    // window's boxes were filled with from it: taken once they are filled.
    void RetientLigne(const ChampsDates& c, const Rec_Solde& lue);
    // The line as the window read it, for its save over the line stored now:
    // when another is stored now (none was read, or the line was made again),
    // the values the window read over that line's keys and balance.
    Rec_Solde LigneLue(const Rec_Solde& stockee) const;
    // lue with each value of the drinking window whose boxes the user changed
    // (the only fields of the line a movement window edits: its price and
    // place are the movement's own).
    Rec_Solde LigneSaisie(const ChampsDates& c, Rec_Solde lue) const;

    // A field every movement needs has the tool-tip background colour.
    static void Principal(QWidget* w);
    // A quantity typed and an entry chosen in each list.
    static bool SaisieComplete(const QLineEdit* quantite, std::initializer_list<const QComboBox*> listes);

    // The sheet of the stock line shown; the notes of the wine chosen, when the input is complete.
    void OuvreFicheLigne();
    void OuvreNotes(const ControlesMouvement& c);

    // Going back to the report window hands no stock line and lets its list react again.
    void MontreFenetreDessous() override;
    void resizeEvent(QResizeEvent* e) override;

    int m_haut = 0, m_gauche = 0;
    Rec_Solde m_ligneLue;
    QStringList m_textesLus;

private:
    void ImageChargee(bool chargement);
    void SauveReglage(const QString& cle, const QString& valeur);
    QString TexteImage(const char* cle) const;
    QString m_ficImage;
    int32_t m_couleurTitres = 0;
    bool m_image = false;
};

// Opens a movement window on a stock line (0 for none); the caller has hidden itself.
template <class F> F* OuvreMouvement(int32_t solIdSel, QWidget* parent)
{
    gSolIdSel = solIdSel;
    return OuvreFenetre<F>(parent);
}
