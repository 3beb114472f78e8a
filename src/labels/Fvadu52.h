#pragma once
// The entry lines whose neck collars are to be printed, picked one by one in
// the report window.
#include <QtCore/QPointer>
#include <vector>

#include "app/FormBase.h"
#include "labels/Collerettes.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

#include "reports/EtatsGlobaux.h"

class Fvadu52 : public FormBase {
    Q_OBJECT
public:
    explicit Fvadu52(QWidget* parent = nullptr);

    QTableWidget* Flex1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel *Picture1 = nullptr, *Picture2 = nullptr, *FormName = nullptr;
    QPushButton *Rajout = nullptr, *SelTout = nullptr, *DSelTout = nullptr, *Impr = nullptr,
                *Abandon = nullptr;

    // Adds the entry gSolIdSel (nothing when 0; a message when already there).
    void Ajouter_Collerette();
    void Flex1_DblClick(int ligne, int colonne);
    void Rajout_Click();
    void SelTout_Click();
    void DSelTout_Click();
    void Impr_Click();
    QString Titre_Collerettes();

    // The grid's lines as the printing reads them.
    std::vector<LigneCollerette> Lignes() const;
    bool Marquee(int ligne) const;

    // Hides the report window and shows the collar window (loading it when it
    // is not loaded); with gSolIdSel set, its entry is added on activation.
    static Fvadu52* Ouvre(QWidget* appelant);
    // The loaded window, nullptr when none.
    static Fvadu52* Instance();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Marque(int ligne, bool oui);
    std::vector<int32_t> m_ids{0};  // entry of each grid line, element 0 unused
    QPointer<QWidget> m_appelant;
};

// The two mark pictures: a ticked box and an empty one.
QPixmap ImageMarque(bool marquee);
