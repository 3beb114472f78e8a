#pragma once
// The grid of a tasting sheet: 64 marks in eleven rows under five headings,
// shared by the editor and the viewer. Option rows allow one mark at most,
// rows 5 and 8 are check boxes.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QWidget;
struct Rec_Deg;

namespace degust {

inline constexpr int kMarques = 64;
inline constexpr int kRangees = 11;

// Row (1 to 11) of mark n (1 to 64).
int RangeeDe(int n);
// Marks of rows 5 and 8 are check boxes; the others are options.
bool EstCaseACocher(int n);

// Effervescence tests on the stored labels (texts of 32 characters).
bool RegionEffervescente(const QString& terLib);
bool AppEffervescente(const QString& appLib, const QString& terLib);

// Colour family (1 red, 2 rosé, 3 white) of a colour label, tried in that
// order, case ignored; 0 when none matches. The words are those of "Fvadu21".
int FamilleCouleur(const QString& libelle);

// First key number of the nuance captions of a family (1 to 3).
int PremiereNuance(int famille);

}  // namespace degust

class GrilleDegust : public QObject {
public:
    // Builds the rows inside frame2; the viewer's problems heading differs.
    GrilleDegust(QGroupBox* frame2, bool editeur);

    QGroupBox* Frame2;
    // Picture1 to Picture11 at 0 to 10.
    std::array<QWidget*, degust::kRangees> Picture{};
    // Check1 to Check64 at 0 to 63.
    std::array<QAbstractButton*, degust::kMarques> Check{};
    // Label7 to Label20 at 0 to 13.
    std::array<QLabel*, 14> Label{};

    QAbstractButton* CheckN(int n) const { return Check[size_t(n - 1)]; }
    QLabel* LabelN(int n) const { return Label[size_t(n - 7)]; }

    // Texts of headings, row labels and the fixed marks, from section.
    void Legendes(const QString& section);
    // Every mark but Check5 off.
    void Init_Examens();
    // Captions of row 2 (and row 9 for family 1) by the colour's label; row 2 shown.
    void Nuances(const QString& libelle);
    // Effervescence captions in row 9, row 9 shown.
    void Effervescence();
    // Row 2 shown or hidden.
    void MontreNuances(bool visible);

    bool Marque(int n) const;
    void SetMarque(int n, bool on);
    // Marks 1 to 64 from the record, in order: the last true option of a row wins.
    void ChargeMarques(const Rec_Deg& r);
    // The record's 64 marks from the grid; nothing else of it is touched.
    void StockeMarques(Rec_Deg& r) const;
    // Every option of a row off.
    void EffaceRangee(int rangee);
    // The caption of a row (1 to 11); the marks of the record in it, by their captions.
    QString LegendeRangee(int rangee) const;
    QString MarquesDe(int rangee, const Rec_Deg& r) const;

    // Called on a click of the problems heading (the editor clears row 10).
    std::function<void()> Label19_Click;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void cree(bool editeur);
    QString m_section;
    std::array<QButtonGroup*, degust::kRangees> m_groupes{};
};
