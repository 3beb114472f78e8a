#pragma once
// A cellar on a server: its host (or socket folder), port, database, user and
// password, the encryption of the connection, a try of the login, and the
// address the program opens.
#include <optional>

#include "app/FormBase.h"
#include "base/AdresseCave.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FvaduSrv : public FormBase {
    Q_OBJECT
public:
    explicit FvaduSrv(QWidget* parent = nullptr);

    QLabel* LHote = nullptr;
    QLineEdit* Hote = nullptr;
    QLabel* LPort = nullptr;
    QLineEdit* Port = nullptr;
    QLabel* LBase = nullptr;
    QLineEdit* Base = nullptr;
    QLabel* LUtil = nullptr;
    QLineEdit* Utilisateur = nullptr;
    QLabel* LMdp = nullptr;
    QLineEdit* MotDePasse = nullptr;
    QCheckBox* Retenir = nullptr;
    QGroupBox* CadreTls = nullptr;
    QLabel* LSsl = nullptr;
    QComboBox* Ssl = nullptr;
    QLabel* LCa = nullptr;
    QLineEdit* Ca = nullptr;
    QPushButton* ChoixCa = nullptr;
    QLabel* LAdresse = nullptr;
    QLineEdit* Adresse = nullptr;
    QLabel* Resultat = nullptr;
    QPushButton* Tester = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Annuler = nullptr;

    // The fields of an address (a file path leaves them empty).
    void Remplit(const QString& adresse);
    // The address of the fields; nullopt with the sentence of what is missing
    // or wrong, and the field to type it in.
    std::optional<adodb::ServerAddress> AdresseSaisie(QString* refus = nullptr, QWidget** champ = nullptr) const;

    void Hote_Change();
    void Ssl_Click();
    void ChoixCa_Click();
    void Tester_Click();
    void OK_Click();
    void Annuler_Click();

    // The address chosen by OK; "" after Cancel.
    QString adresse() const { return m_adresse; }
    // Shows the window modally over the fields of `initiale`: the address chosen, "" on cancel.
    static QString Demande(const QString& initiale);

protected:
    void Form_Load() override;

private:
    void creeControles();
    void MontreAdresse();
    void Ssl_Choisit(const QString& mode);
    QString m_adresse;
    // The user chose the encryption himself: a change of host keeps it.
    bool m_sslChoisi = false;
};
