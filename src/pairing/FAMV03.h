#pragma once
// The recipe editor: the recipe of one dish in the rich-text editor, stored
// back into the dish on validation.
#include <QtCore/QByteArray>

#include "db/access/Met.h"
#include "pairing/FenetreAccord.h"

class QLabel;
class QPushButton;
class msEditor;

class FAMV03 : public FenetreAccord {
    Q_OBJECT
public:
    static constexpr int kLargeur = 10290;
    static constexpr int kHauteur = 6045;

    explicit FAMV03(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    msEditor* msEditor1 = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandon = nullptr;
    QLabel* FormName = nullptr;

    void Stocker_Recette();

protected:
    void Form_Load() override;
    void Form_Unload() override;

private:
    Rec_Met m_lue;       // the dish as read when the window opened, its recipe as stored then
    QByteArray m_rtfLu;  // the editor's text as loaded then
};
