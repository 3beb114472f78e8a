#pragma once
// The list-entry editor: a reference list, one of its entries, and its new
// label (with a wine's short code, title, article, comment and flag).
#include "app/FormBase.h"
#include "ui/refdata/ListesRef.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

#include "pairing/richtext/msEditor.h"

class Fvadu3 : public FormBase {
    Q_OBJECT
public:
    explicit Fvadu3(QWidget* parent = nullptr);

    QLabel *Label12 = nullptr, *Etiquette1 = nullptr, *Etiquette2 = nullptr, *Etiquette3 = nullptr,
           *Etiquette4 = nullptr, *Etiquette6 = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label6 = nullptr,
           *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr;
    QListWidget *Lst1 = nullptr, *Lst2 = nullptr, *Lst3 = nullptr;
    QComboBox *LTit = nullptr, *NArt = nullptr;
    QLineEdit *NLib = nullptr, *LAbr = nullptr, *Comm1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton *Valider = nullptr, *Fermer = nullptr;

    void Lst1_Click();
    void Lst2_Click();
    void NLib_GotFocus();
    void Valider_Click();
    GenreListe genre() const { return m_genre; }

    // Hides the caller and shows the window, new-label field shown when gModeLib is "M".
    static Fvadu3* Ouvre(QWidget* appelant);

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Reinitialise();
    void CacheChamps();
    bool EcritVin();
    QString m_libChoisi;  // the chosen entry's label, trimmed
    GenreListe m_genre = GenreListe::Aucun;
};
