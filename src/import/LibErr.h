#pragma once
// The import's correction window: a value for an empty mandatory field of the
// line in hand, or the abandon of the line.
#include "app/FormBase.h"
#include "import/Import.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class LibErr : public FormBase {
    Q_OBJECT
public:
    explicit LibErr(const QString& libelle, QWidget* parent = nullptr);

    QLabel *lblTit = nullptr, *lblenCrs = nullptr, *lblEnr = nullptr, *Label1 = nullptr;
    QLineEdit* txtLib = nullptr;
    QCheckBox* chkTout = nullptr;  // the answer serves every line with this field empty
    QPushButton *btnEnr = nullptr, *btnAbd = nullptr, *btnArret = nullptr;

    void btnEnr_Click();
    void btnAbd_Click();
    void btnArret_Click();

    // Shows the window modally; false when the line is abandoned (the close box too).
    static bool Demande(const QString& libelle, QString& valeur);
    // The same, with the choices of a line in hand: every line, or stop here.
    static ReponseImport Question(const QString& libelle);

protected:
    void Form_Load() override;

private:
    QString m_libelle;
    ReponseImport m_reponse;
};

// The choice of the owner or of the currency of an import.
class ChoixImport : public FormBase {
    Q_OBJECT
public:
    enum Genre { Proprietaire, Monnaie };
    explicit ChoixImport(Genre genre, QWidget* parent = nullptr);

    QLabel *lblTit = nullptr, *lblChoix = nullptr;
    class QComboBox* cbb = nullptr;
    QPushButton* btnVal = nullptr;
    std::vector<int32_t> ids;  // id of each entry of the list

    void btnVal_Click();
    int32_t choisi() const { return m_choisi; }

    // The id chosen, 0 when the window was closed without a choice; the
    // entry of id `propose` chosen when it opens (none for 0).
    static int32_t Choisit(Genre genre, QWidget* parent, int32_t propose = 0);

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    Genre m_genre;
    int32_t m_propose = 0;
    int32_t m_choisi = 0;
};
