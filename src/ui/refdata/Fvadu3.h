#pragma once
// The list-entry editor: a reference list, one of its entries, and its new
// label (with a wine's short code, title, article, comment and flag).
#include "db/access/Cru.h"
#include "ui/refdata/FenetreListes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

#include "pairing/richtext/msEditor.h"

class Fvadu3 : public FenetreListes {
    Q_OBJECT
public:
    explicit Fvadu3(QWidget* parent = nullptr);

    QLabel *Label12 = nullptr, *Etiquette3 = nullptr, *Etiquette4 = nullptr, *Etiquette6 = nullptr,
           *Label1 = nullptr, *Label2 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr,
           *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr;
    QComboBox *LTit = nullptr, *NArt = nullptr;
    QLineEdit *NLib = nullptr, *LAbr = nullptr, *Comm1 = nullptr;
    QCheckBox* Check1 = nullptr;

    void Lst1_Click() override;
    void Lst2_Click() override;
    void NLib_GotFocus();
    void Valider_Click() override;

    // Hides the caller and shows the window, new-label field shown when gModeLib is "M".
    static Fvadu3* Ouvre(QWidget* appelant);

protected:
    void Form_Load() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Reinitialise();
    void CacheChamps();
    bool EcritVin();
    QString m_libChoisi;  // the chosen entry's label, trimmed
    QString m_abrLu;      // and its short code, as shown
    Rec_Cru m_vinLu;      // the wine chosen, as read
};
