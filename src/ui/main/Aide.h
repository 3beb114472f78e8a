#pragma once
// The help: the help file of the language in effect, the addresses of the
// help archives, the offer to download a missing help file, and the help
// window that shows the pages (F1, the help command).
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QTextBrowser;

// The help file (the index page) of the language in effect.
extern QString gFichierAide;
// Addresses of the help archives, entries 1 to 8 (0 unused).
extern QString gLienAide[9];

void ChargeAide();
// Offers the download when the help file is missing and "QHelp" allows it.
void VerifieAide();
// The entry of gLienAide the offer downloads for a help language name.
int EntreeAide(const QString& langueAide);
// Wires the help into the main window's text loading and F1.
void InstalleAide();

// The page of a help context: its file when present, else the index.
QString PageAide(int contexte);
// Shows the help window (one instance, not modal) at a context's page.
void AfficheAide(int contexte);

class FenetreAide : public QWidget {
    Q_OBJECT
public:
    explicit FenetreAide(QWidget* parent = nullptr);
    QTextBrowser* Texte = nullptr;
    // The instance; nullptr while none is open.
    static FenetreAide* Instance();
    void Montre(const QString& page);
    QString PageCourante() const;
    // Keeps the window usable over a modal window (nullptr: on its own).
    void Attache(QWidget* modale);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* m_modale = nullptr;
    bool m_placee = false;
};
