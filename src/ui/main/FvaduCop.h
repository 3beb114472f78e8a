#pragma once
// A copy of the open cellar to a server or to a file: where from and where
// to, the first administrator of a cellar made on a server, the progress and
// the outcome. The open cellar stays open and as it was.
#include "app/FormBase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class FvaduCop : public FormBase {
    Q_OBJECT
public:
    // de: the cellar open in the program; vers: a server address or a new file.
    FvaduCop(const QString& de, const QString& vers, QWidget* parent = nullptr);

    QLabel* LSource = nullptr;
    QLineEdit* Source = nullptr;
    QLabel* LCible = nullptr;
    QLineEdit* Cible = nullptr;
    QGroupBox* CadreAdmin = nullptr;
    QLabel* LAdmin = nullptr;
    QLineEdit* Admin = nullptr;
    QLabel* LMdp = nullptr;
    QLineEdit* MotDePasse = nullptr;
    QLabel* LMdp2 = nullptr;
    QLineEdit* Confirme = nullptr;
    QProgressBar* Progress = nullptr;
    QLabel* Etat = nullptr;
    QPushButton* Copier = nullptr;
    QPushButton* Annuler = nullptr;

    void Copier_Click();
    void Annuler_Click();

    // Whether the copy was made.
    bool faite() const { return m_faite; }
    // Shows the window modally: true once the copy is made.
    static bool Affiche(const QString& de, const QString& vers);

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;

private:
    void creeControles();
    QString m_de;
    QString m_vers;
    bool m_serveur;
    int m_hauteur = 0;  // twips
    bool m_enCours = false;
    bool m_faite = false;
};
