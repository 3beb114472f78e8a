#pragma once
// What the list-entry editor and the list-entry deletion share: the kind
// list, the entries of the chosen kind with their ids in a hidden list at the
// same rows, the validate and close buttons, and the way back to no kind chosen.
#include "ui/refdata/FenetreRef.h"
#include "ui/refdata/ListesRef.h"

class QLabel;
class QListWidget;
class QPushButton;

class FenetreListes : public FenetreRef {
    Q_OBJECT
public:
    ~FenetreListes() override;

    QLabel *Etiquette1 = nullptr, *Etiquette2 = nullptr;
    QListWidget *Lst1 = nullptr, *Lst2 = nullptr, *Lst3 = nullptr;
    QPushButton *Valider = nullptr, *Fermer = nullptr;

    virtual void Lst1_Click() = 0;
    virtual void Lst2_Click() = 0;
    virtual void Valider_Click() = 0;
    GenreListe genre() const { return m_genre; }

protected:
    using FenetreRef::FenetreRef;
    // The text of a key of the window's section.
    QString texte(const char* cle) const;
    // The window's title label, centred, in large red bold italics.
    QLabel* Titre(const char* nom, int gauche, int haut, int largeur, int hauteur);
    // The hidden list of the entries' ids.
    void CreeListeIds();
    // The caption and the texts and tips of the lists and buttons, from the window's section.
    void TextesListes();
    // The lists' and the buttons' handlers and keys, once the controls exist.
    void Relie();
    // Sizes the window as it loads (captions widened to their text); a
    // double-click on the title gives the base size.
    void DimensionneListes(QWidget* titre);
    // The kinds of the window's section listed, none chosen, no entries.
    void ListeGenres();
    // The kind of the kind list's row taken, its former entries emptied.
    void LitGenre();
    // The entry lists emptied without running their handler.
    void VideEntrees();
    // The chosen entry's row and id; false when none is chosen.
    bool EntreeChoisie(int& ligne, int32_t& id) const;
    // After a change: the base marked changed, no kind chosen, the focus on the kind list.
    void Recommence();

    GenreListe m_genre = GenreListe::Aucun;
};
