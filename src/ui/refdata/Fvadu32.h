#pragma once
// The list-entry deletion: one entry of a reference list, deleted only while
// nothing in the cellar refers to it.
#include "ui/refdata/FenetreListes.h"

class QLabel;

class Fvadu32 : public FenetreListes {
    Q_OBJECT
public:
    explicit Fvadu32(QWidget* parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr;

    void Lst1_Click() override;
    void Lst2_Click() override;
    void Valider_Click() override;

    // Hides the caller and shows the window.
    static Fvadu32* Ouvre(QWidget* appelant);

protected:
    void Form_Load() override;

private:
    void CacheContexte();
    // Deletes the entry id of the kind when nothing uses it, inside the
    // caller's transaction: 1 deleted, 0 in use, -1 gone meanwhile.
    int Supprime(GenreListe g, int32_t id);
};

// The two keys of a kind's refusal (section Fvadu32), as "0644mes".
std::pair<const char*, const char*> ClesRefus(GenreListe g);
