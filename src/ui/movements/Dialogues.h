#pragma once
// The small dialogs of the movement windows: short code, container volume,
// new price and storage place, on one frame.
#include <QtCore/QRect>
#include <QtCore/QSize>

#include "app/FormBase.h"
#include "db/access/Solde.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Design size (also the minimum), ratios when maximised, geometry keys.
struct CadreDialogue {
    const char* nom;   // window name, also the text section
    const char* cles;  // prefix of the geometry keys
    const char* pile;  // window-stack code, "" for none
    int hauteur, largeur;
    double rapport1, rapport2;
    bool plancher;  // top and left below 1 become 0, sizes below the design size are raised
    int aide;       // help context
};

// Help contexts of the movement windows and their dialogs.
inline constexpr int kAideFvadu2 = 1310, kAideFvaduL = 1311, kAideFvaduL1 = 1312, kAideFvaduB1 = 1313,
                     kAideFvaduW3 = 1314, kAideFvadu9 = 1315, kAideFvadu31 = 1316;

class DialogueMvt : public FormBase {
    Q_OBJECT
public:
    DialogueMvt(const CadreDialogue& cadre, QWidget* parent);
    const CadreDialogue& cadre() const { return m_cadre; }
    // The maximised place on a screen (twips): full width when the screen is
    // tall enough, else full height.
    static QRect Maximisee(const CadreDialogue& c, const QSize& ecranTw);
    // Geometry read back: a stored top of -300 gives 0 where the frame has a floor.
    static QRect GeometrieLue(const CadreDialogue& c, int haut, int gauche, int largeur, int hauteur);

protected:
    // Texts and captions of the dialog.
    virtual void Textes() = 0;
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Activate() override;
    void changeEvent(QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    QString cle(const char* suffixe) const;

    CadreDialogue m_cadre;
    int m_haut = 0, m_gauche = 0;
    bool m_redimOK = false;
};

// A dialog asking one value of a new list entry: Enter answers, Escape, the
// close box and Abandon give the new entry up.
class DialogueValeur : public DialogueMvt {
    Q_OBJECT
public:
    QLabel* Label1;
    QLineEdit* Saisie;
    QPushButton *Enre, *Abandon;
    bool repondu() const { return m_repondu; }

protected:
    DialogueValeur(const CadreDialogue& cadre, const char* nomSaisie, QWidget* parent);
    void TextesValeur(const QString& section, const QString& libelle);
    bool m_repondu = false;
};

class FvaduL : public DialogueValeur {
    Q_OBJECT
public:
    explicit FvaduL(QWidget* parent = nullptr);
    QLineEdit* Lab;

protected:
    void Textes() override;
    void Form_Unload() override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

class FvaduL1 : public DialogueValeur {
    Q_OBJECT
public:
    explicit FvaduL1(QWidget* parent = nullptr);
    QLineEdit* Vol;

protected:
    void Textes() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
};

class FvaduB1 : public DialogueMvt {
    Q_OBJECT
public:
    explicit FvaduB1(QWidget* parent = nullptr);
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QLineEdit* Text1;
    QPushButton *Enre, *Abandon;
    void Enregistrer_Prix();
    void Text1_Change();

protected:
    void Textes() override;

private:
    Rec_Solde m_lue;  // the line as shown
};

class FvaduW3 : public DialogueMvt {
    Q_OBJECT
public:
    explicit FvaduW3(QWidget* parent = nullptr);
    QLabel *Label1, *Label2;
    QLineEdit* Rng;
    QPushButton *Valider, *Fermer;
    void Enregistrer_Empl();

protected:
    void Textes() override;
    void Form_Activate() override {}

private:
    Rec_Solde m_lue;  // the line as shown
};

// Short code of a new entry: gLibSaisie in, gCodeAbrege out. Modal; false
// when the user gave the new entry up.
bool OuvrirFvaduL();
// Volume of a new container: gLibContenant in, gVolContenant out. Modal;
// false when the user gave the new container up.
bool OuvrirFvaduL1();
// New price of the stock line gSolId, and storage place of gSolde: shown
// modeless after the report window hid itself; they delete themselves.
FvaduB1* Ouvrir_FvaduB1(QWidget* parent = nullptr);
FvaduW3* Ouvrir_FvaduW3(QWidget* parent = nullptr);
// The sign of a currency code: € $ £, else the code.
QString SigneDevise(const QString& code);
