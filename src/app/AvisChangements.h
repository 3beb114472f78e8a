#pragma once
// The notice a window that shows the cellar's rows puts above them when
// another user changed a table it reads: a line of text and a button that
// reads the rows again. Nothing is read again until the user asks; the notice
// goes when he does, or with its window. The cellar's connection is listened
// to while a window with a notice is open, and no more once the last closes.
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QFrame>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

class AvisChangements : public QFrame {
    Q_OBJECT
public:
    // tables: those the window's rows come from (names in any case);
    // rafraichir: reads them again. Placed at the top of fenetre (in its
    // layout when it has one), hidden until a change is told. In a window
    // without a layout it takes its own room: while shown, the window's
    // controls sit below it and the window is that much taller.
    AvisChangements(QWidget* fenetre, const QStringList& tables, std::function<void()> rafraichir);
    ~AvisChangements() override;

    QLabel* Texte = nullptr;
    QPushButton* Rafraichir = nullptr;

    // The notice hidden, then the window's rows read again; shown again when
    // they could not be. Another user holding the tables they come from is
    // waited for once, then the user is asked whether to try again.
    void Rafraichir_Click();

    // Tables changed by another user, as the cellar's connection tells them:
    // every notice of a window reading one of them is shown. None: the
    // connection was lost, every notice is shown and says so. Kept while a
    // modal is open, told once it closes.
    static void Changees(const QStringList& tables);

    // Reads a cascade of lists again: remplirPremiere fills the first anew
    // (the lists below emptied), then each list's former choice (its row, in
    // a list of rows) is chosen again, its handler filling the next, down to
    // the first one gone.
    static void RelitCascade(const QList<QComboBox*>& listes, const std::function<void()>& remplirPremiere);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    static void Montre();
    // The families of the window's tables and its rows read again.
    void Relit();
    void place();
    void reserve(int hauteur, bool tailleFenetre);
    QStringList m_tables;
    std::function<void()> m_rafraichir;
    bool m_superpose = false;  // placed by hand at the top of a window without a layout
    int m_bande = 0;           // how far the window's controls are moved down for it
    // Where the user was before he went to the button: he goes back there.
    QPointer<QWidget> m_retour;
};
