#pragma once
// Plan of one rack: its bottles by the colour of their wine, the cells of the
// line consulted by the opener in blue, and bottles moved by dragging them.
#include <QtCore/QStringList>
#include <functional>
#include <memory>

#include "racks/pickers/FenetreCasier.h"
#include "racks/plans/Deplacement.h"

// The position list of the window that opens a plan ("B, 7" …): read to
// draw those cells blue, rewritten one entry per move.
class ListePositions {
public:
    virtual ~ListePositions() = default;
    virtual QStringList Positions() const = 0;
    virtual void SetPositions(const QStringList& positions) = 0;
};

// A position list held in a QStringList.
class ListePositionsTexte : public ListePositions {
public:
    explicit ListePositionsTexte(QStringList& l) : m_l(l) {}
    QStringList Positions() const override { return m_l; }
    void SetPositions(const QStringList& positions) override { m_l = positions; }

private:
    QStringList& m_l;
};

class FvaduZ1 : public FenetreCasier {
    Q_OBJECT
public:
    explicit FvaduZ1(ListePositions* liste = nullptr, QWidget* parent = nullptr);
    // Shows the plan of the rack gRng staged in gFicRngmnt (modal).
    static void Affiche(ListePositions* liste = nullptr, QWidget* parent = nullptr);
    // Stages the rack of that name, then shows its plan; false when no such rack.
    static bool AfficheCasier(const QString& nom, ListePositions* liste = nullptr, QWidget* parent = nullptr);
    // The position list of the window whose code is on top of the window
    // stack: a wine sheet ("4", "41"), the report window ("5") or the cellar
    // book ("M"); none for any other opener.
    static std::unique_ptr<ListePositions> ListeOuvreur();
    // The position texts of a window of a library above this one (the
    // report window): that window says where they are; nullptr otherwise.
    static std::function<QStringList*(FormBase*)> PositionsTexte;
    // Shows the plan of gRng with the list of the window on top of the stack.
    static void AfficheDepuisPile(QWidget* parent = nullptr);

    QPushButton* Fermer() const { return Annul; }

    void Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw) override;
    void Picture1_MouseMove(Qt::MouseButtons boutons, QPoint tw);
    void Picture1_MouseUp(Qt::MouseButton bouton, QPoint tw);
    // Moves the bottle of the source cell to the target cell; false when refused.
    bool Deplacer_Bouteille(int ligneCible, int caseCible);
    bool enGlissement() const { return m_glissement.actif(); }

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void ChargeOccupation() override;
    bool RelitCasier() override;

private:
    void Rafraichir_Listes(int ligneDe, int caseDe, int ligneVers, int caseVers);
    void MajCompte();
    ListePositions* m_liste;
    Glissement m_glissement{{Picture1}};
    int m_ligneDe = 0, m_caseDe = 0;
    bool m_cibleOk = false;
    int m_ligneVers = 0, m_caseVers = 0;
};
