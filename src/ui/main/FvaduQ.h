#pragma once
// The version check and the list of changes since the installed version.
#include <optional>

#include "app/FormBase.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class Lien;

// A version "01.02.0003" read as its three numbers; nothing when it is not one
// (fewer than three parts, a part not starting with a digit, a number too large).
struct NumeroVersion {
    int majeure = 0;
    int mineure = 0;
    int revision = 0;
    auto operator<=>(const NumeroVersion&) const = default;
};
std::optional<NumeroVersion> LitVersion(const QString& texte);
// The version running (tests pin another) and its text, "01.02.0003".
extern NumeroVersion gVersionCourante;
QString VersionCourante();

class FvaduQ : public FormBase {
    Q_OBJECT
public:
    explicit FvaduQ(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblNewVers = nullptr;
    QLabel* Label2 = nullptr;
    Lien* Label5 = nullptr;
    QPushButton* Fermer = nullptr;
    QTimer* Timer1 = nullptr;

    // Wait before the check (ms).
    static int Delai;

    void Timer1_Timer();
    void Label5_Click();
    void Fermer_Click();
    // Opens the window (not modal, code "Q").
    static void Affiche();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Activate() override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QString m_lien;
    bool m_fait = false;
};

class FvaduQ1 : public FormBase {
    Q_OBJECT
public:
    explicit FvaduQ1(QWidget* parent = nullptr);
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Selection = nullptr;
    QPushButton* Fermer = nullptr;
    QLabel* Image1 = nullptr;

    // Shows a list of changes whole or cut at the installed version's mark.
    void Montre(const QString& liste);
    void Selection_Click();
    // Reads the list and shows the window modally; raises when the list cannot be read.
    static void Affiche();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;

private:
    QString m_liste;
    QString m_courte;
};
