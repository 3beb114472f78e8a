/*
 * Prints the tasting sheet of an open window on one landscape page. Nothing is passed but the
 * window: captions, list choices and ticks are read from its widgets, found by object name, so
 * renaming a widget changes the printout. Feuille writes from top to bottom, each step starting
 * from the position and font the previous one left on the printer. When no colour is chosen, the
 * sheet is laid out as a form to fill in, with the nuances and row 9 written out for each kind of
 * wine.
 */
#include "tasting/Impr_Degust.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "app/MiseEnPage.h"
#include "base/Messages.h"
#include "platform/print/Printer.h"
#include "platform/vb/Error.h"
#include "tasting/Degust.h"
#include "tasting/GrilleDegust.h"

namespace {

// Row labels end at this x and the boxes start just after it.
constexpr double kFinLabel = 3300;
// Places of the second to fifth boxes of a line; the first follows the label. The last row uses
// them for its four boxes instead.
constexpr double kColonnes[4] = {5250, 7350, 9480, 11610};
const QString kTahoma = QStringLiteral("Tahoma");

// Keeps the window and the printer without owning them, so both must outlive it.
class Feuille {
public:
    Feuille(QWidget* f, print::Printer& p) : m_f(f), m_p(p) {}
    void Imprime();

private:
    QString Texte(const char* nom) const
    {
        // A label is looked for first, then a group box, since Frame1 and Frame2 carry their text
        // as a title. A name found in neither gives an empty text.
        const QString n = QLatin1String(nom);
        if (auto* l = m_f->findChild<QLabel*>(n))
            return l->text();
        if (auto* g = m_f->findChild<QGroupBox*>(n))
            return g->title();
        return {};
    }
    QString Valeur(const char* nom) const
    {
        // Empty when the list is missing or has no choice; Imprime relies on this to tell a blank
        // form from a filled sheet.
        auto* c = m_f->findChild<QComboBox*>(QLatin1String(nom));
        return c ? c->currentText().trimmed() : QString();
    }
    QAbstractButton* Marque(int n) const
    {
        return m_f->findChild<QAbstractButton*>(QStringLiteral("Check%1").arg(n));
    }
    // The box character of a mark as it stands.
    int Code(int n) const
    {
        QAbstractButton* b = Marque(n);
        if (!b)
            return 153;
        // Check boxes and options have different characters: 162 and 163 for ticked and empty
        // boxes, 152 and 153 for options. A grey check box counts as empty, as in the grid.
        if (degust::EstCaseACocher(n)) {
            auto* c = qobject_cast<QCheckBox*>(b);
            const bool coche = c ? c->checkState() == Qt::Checked : b->isChecked();
            return coche ? 162 : 163;
        }
        return b->isChecked() ? 152 : 153;
    }
    QString Legende(int n) const
    {
        QAbstractButton* b = Marque(n);
        if (!b)
            return {};
        // Nuances and row 9 keep their own name until a colour or a wine gives them a text.
        if (b->text() == b->objectName())
            return {};
        return b->text();
    }

    void Police(const QString& nom, double taille)
    {
        m_p.SetFontName(nom);
        m_p.SetFontSize(taille);
    }
    void Titre(const QString& texte)
    {
        // Leaves the size at 9 and the bold on; what follows sets its own weight.
        m_p.SetCurrentX(1350);
        Police(kTahoma, 11);
        m_p.SetFontBold(true);
        m_p.SetFontUnderline(true);
        m_p.Print(texte);
        m_p.SetFontUnderline(false);
        m_p.SetFontSize(9);
    }
    // A row label ending at x 3300, two blanks after it.
    void LabelDroit(const QString& texte, bool gras = true)
    {
        // Weight and font are set before the text is measured, because TextWidth depends on them.
        // A label 900 wide starts at 3300 - 900 = 2400.
        m_p.SetFontBold(gras);
        Police(kTahoma, 9);
        m_p.SetCurrentX(kFinLabel - m_p.TextWidth(texte));
        m_p.Print(texte + QStringLiteral("  "), print::End::Stay);
        m_p.SetFontBold(false);
    }
    // One box and its caption; x < 0 keeps the current position.
    void Case(double x, int code, const QString& legende, bool derniere)
    {
        if (x >= 0)
            m_p.SetCurrentX(x);
        // The box needs the symbol font and its caption the text font, so the font changes twice
        // for each mark. Only the last mark of a line moves to the next line.
        Police(QStringLiteral("Wingdings 2"), 12);
        m_p.Print(CaractereWingdings2(code), print::End::Stay);
        Police(kTahoma, 9);
        m_p.Print(legende, derniere ? print::End::Line : print::End::Stay);
    }
    // The boxes of marks first..last: the first where the line start left it,
    // or every one in the columns (the last row).
    void Cases(int premiere, int derniere, bool enColonnes = false)
    {
        for (int n = premiere; n <= derniere; ++n) {
            const int i = n - premiere;
            // For marks 11 to 15, 11 stays at the current position, 12 goes to 5250 and 15 to
            // 11610. In columns, 61 goes to 5250 and 64 to 11610. kColonnes has four entries, so a
            // call may cover five marks at most, or four in columns.
            const double x = enColonnes ? kColonnes[i] : i == 0 ? -1 : kColonnes[i - 1];
            Case(x, Code(n), Legende(n), n == derniere);
        }
    }
    void Rangee(const char* label, int premiere, int derniere)
    {
        LabelDroit(Texte(label));
        Cases(premiere, derniere);
    }
    void Suite(int premiere, int derniere)
    {
        // The second line of a check box row has no label: starting at the label's end with the
        // same two blanks lines its first box up with the one above.
        m_p.SetCurrentX(kFinLabel);
        m_p.Print(QStringLiteral("  "), print::End::Stay);
        m_p.SetFontBold(false);
        Cases(premiere, derniere);
    }
    // Five empty boxes with the texts of the caption keys.
    void CasesVides(int premiereCle)
    {
        // Keys go up in steps of two, as in the grid: 1834 prints the captions 1834 to 1842, each
        // with an empty option box.
        for (int i = 0; i < 5; ++i)
            Case(i == 0 ? -1 : kColonnes[i - 1], 153, Lang(premiereCle + 2 * i), i == 4);
    }
    static QString Lang(int numero)
    {
        return Lire_Lang(QStringLiteral("FVadu21%1lab").arg(numero, 4, 10, QLatin1Char('0')));
    }
    // A heading and its three rows of marks premiere.., the last of check boxes on two lines.
    void Examen(const char* titre, const char* l1, const char* l2, const char* l3, int premiere)
    {
        Titre(Texte(titre));
        const char* labels[] = {l1, l2, l3};
        // With premiere 11 the three rows are 11 to 15, 16 to 20 and 21 to 25, then Suite prints
        // 26 to 30. The grid's numbering must keep these twenty marks in sequence.
        for (int i = 0; i < 3; ++i) {
            Rangee(labels[i], premiere + 5 * i, premiere + 5 * i + 4);
            Espace(180);
        }
        Suite(premiere + 15, premiere + 19);
    }
    // Relative to the current height, so it is called once the previous line has ended.
    void Espace(double dy) { m_p.SetCurrentY(m_p.CurrentY() + dy); }
    void NuancesVierges();
    void Rangee9Vierge();

    QWidget* m_f;
    print::Printer& m_p;
};

void Feuille::NuancesVierges()
{
    const QString label = Texte("Label9");
    m_p.SetFontBold(true);
    Police(kTahoma, 9);
    m_p.SetCurrentX(kFinLabel - m_p.TextWidth(label));
    m_p.Print(label);
    m_p.SetFontBold(false);
    // Each pair is a colour word and the first of its five nuances. The nuance keys are those
    // PremiereNuance gives for the same colours, so both must change together.
    const int lignes[3][2] = {{1276, 1834}, {1278, 1814}, {1280, 1824}};
    for (const auto& l : lignes) {
        LabelDroit(Lang(l[0]) + DeuxPoints(), false);
        CasesVides(l[1]);
    }
}

void Feuille::Rangee9Vierge()
{
    // Each line gives the kind of wine, the row's label and the first of its five captions. The
    // first and last lines use the same label and caption keys as Nuances and Effervescence in the
    // grid.
    const int lignes[3][3] = {{1276, 1796, 1884}, {1278, 1798, 1894}, {1954, 1800, 1904}};
    for (const auto& l : lignes) {
        m_p.SetCurrentX(1350);
        Police(kTahoma, 9);
        m_p.SetFontBold(false);
        m_p.Print(u'(' + Lang(l[0]) + u')', print::End::Stay);
        LabelDroit(Lang(l[1]), false);
        CasesVides(l[2]);
    }
}

void Feuille::Imprime()
{
    // The colour alone decides: with a country and an appellation chosen but no colour, the
    // nuances and row 9 are still printed as a form.
    const bool vierge = Valeur("LCou").isEmpty();
    m_p.SetOrientation(print::vbPRORLandscape);
    m_p.SetCurrentY(150);

    const QString titre = Texte("Label1");
    Police(kTahoma, 22);
    m_p.SetFontBold(true);
    const double largeur = static_cast<long>(m_p.Width());
    // Centred, then moved 900 to the left: on a width of 16000, a title 4000 wide starts at 6000 -
    // 900 = 5100.
    m_p.SetCurrentX((largeur - m_p.TextWidth(titre)) / 2 - 900);
    m_p.Print(titre);

    m_p.SetFontBold(false);
    m_p.SetFontSize(9);
    m_p.SetCurrentX(1050);
    m_p.SetCurrentY(m_p.CurrentY() + 180);
    m_p.Print(Texte("Frame1") + DeuxPoints() + u' ');

    m_p.SetCurrentX(1350);
    m_p.SetCurrentY(m_p.CurrentY() + 180);
    m_p.SetFontSize(11);
    const struct {
        const char* label;
        const char* liste;
        // Where the next label starts when this list has no choice, which leaves room to write by
        // hand. After a printed value the next label simply follows the text. The value -1 marks
        // the last pair.
        double suivant;
    } paires[] = {{"Label21", "LPays", 3240}, {"Label2", "LTer", 5730},  {"Label4", "LApp", 8880},
                  {"Label5", "LCru", 12600},  {"Label3", "LCou", 14240}, {"Label6", "LMil", -1}};
    for (const auto& p : paires) {
        const bool derniere = p.suivant < 0;
        m_p.Print(Texte(p.label) + DeuxPoints() + u' ', print::End::Stay);
        const QString v = Valeur(p.liste);
        if (!v.isEmpty()) {
            m_p.SetFontBold(true);
            m_p.Print(v + QStringLiteral("   "), derniere ? print::End::Line : print::End::Stay);
            m_p.SetFontBold(false);
        } else if (derniere) {
            // Ends the line when the last list is empty, as the label before it was printed
            // without a line end.
            m_p.Print();
        } else {
            m_p.SetCurrentX(p.suivant);
        }
    }

    m_p.SetCurrentX(1050);
    m_p.SetCurrentY(m_p.CurrentY() + 270);
    m_p.SetFontSize(9);
    m_p.Print(Texte("Frame2") + DeuxPoints() + u' ');

    Espace(270);
    Titre(Texte("Label7"));
    Rangee("Label8", 1, 4);
    Espace(180);
    if (vierge)
        NuancesVierges();
    else
        Rangee("Label9", 6, 10);
    Espace(360);
    Examen("Label10", "Label11", "Label12", "Label13", 11);
    Espace(360);
    Examen("Label14", "Label15", "Label16", "Label17", 31);
    Espace(180);
    if (vierge)
        Rangee9Vierge();
    else
        Rangee("Label18", 51, 55);

    Espace(360);
    // This heading starts at the left margin instead of ending at 3300, so LabelDroit is not used;
    // the position is then set by hand to line the first box up with the other rows.
    m_p.SetCurrentX(1350);
    Police(kTahoma, 9);
    m_p.SetFontBold(true);
    m_p.Print(Texte("Label19"), print::End::Stay);
    m_p.SetCurrentX(kFinLabel);
    m_p.Print(QStringLiteral("  "), print::End::Stay);
    m_p.SetFontBold(false);
    Cases(56, 60);

    Espace(360);
    // Same look as Titre, but the boxes must stay on the heading's line, which Titre would not
    // allow.
    m_p.SetCurrentX(1350);
    Police(kTahoma, 11);
    m_p.SetFontBold(true);
    m_p.SetFontUnderline(true);
    m_p.Print(Texte("Label20"), print::End::Stay);
    m_p.SetFontUnderline(false);
    Cases(61, 64, true);

    m_p.EndDoc();
}

}  // namespace

void Impr_Degust(QWidget* fenetre)
{
    if (!ImprimantePrete(fenetre))
        return;
    print::Printer& p = print::CurrentPrinter();
    // Nothing half-printed goes out, and the printer is left as it is found.
    const MiseEnPageGardee miseEnPage(p);
    // The guard is declared outside the try block, so AbandonImpression runs before the guard is
    // destroyed.
    try {
        Feuille(fenetre, p).Imprime();
    } catch (const std::exception& e) {
        AbandonImpression(e);
    }
}
