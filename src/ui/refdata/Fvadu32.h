#pragma once
// The list-entry deletion: one entry of a reference list, deleted only while
// nothing in the cellar refers to it.
#include "app/FormBase.h"
#include "ui/refdata/ListesRef.h"

class QLabel;
class QListWidget;
class QPushButton;

class Fvadu32 : public FormBase {
    Q_OBJECT
public:
    explicit Fvadu32(QWidget* parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Etiquette1 = nullptr, *Etiquette2 = nullptr;
    QListWidget *Lst1 = nullptr, *Lst2 = nullptr, *Lst3 = nullptr;
    QPushButton *Valider = nullptr, *Fermer = nullptr;

    void Lst1_Click();
    void Lst2_Click();
    void Valider_Click();
    GenreListe genre() const { return m_genre; }

    // Hides the caller and shows the window.
    static Fvadu32* Ouvre(QWidget* appelant);

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;

private:
    void CacheContexte();
    // Deletes the entry id of the kind when nothing uses it, in one
    // transaction: 1 deleted, 0 in use, -1 gone meanwhile.
    int Supprime(GenreListe g, int32_t id);
    GenreListe m_genre = GenreListe::Aucun;
};

// The two keys of a kind's refusal (section Fvadu32), as "0644mes".
std::pair<const char*, const char*> ClesRefus(GenreListe g);
