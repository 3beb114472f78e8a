#pragma once
// The free notes of one wine and vintage.
#include "app/FormBase.h"
#include "ui/consult/Consultation.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class FvaduB : public FormBase {
    Q_OBJECT
public:
    explicit FvaduB(QWidget* parent = nullptr);
    // Hides the caller and shows the notes of the stock line gSolId (0: of
    // the wine of the selection ids).
    static void Ouvre(QWidget* appelant);
    void MarqueModale() { m_modaleSurFenetre = true; }

    QLabel *Label1 = nullptr, *Label2 = nullptr;
    // Why the notes cannot be changed; hidden when they can.
    QLabel* LectureSeule = nullptr;
    QPlainTextEdit* Txt = nullptr;
    QPushButton *Enre = nullptr, *Abandon = nullptr;

    void Charger_VinCourant();
    void Txt_Change();
    void Enregistrer_Notes();

    static constexpr int kLargeur = 10215;
    static constexpr int kHauteur = 5535;

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Activate() override;

private:
    consult::CleNotes m_cle;
};
