#pragma once
// A progress bar drawn from two small strips: a bar strip stretched to the
// filled length (optionally tinted by a colour mask) and a border strip that
// frames the control, with a shadowed caption over it. Taller than wide, the
// control lies vertically and fills from the bottom. Its thickness is always
// the border strip's height.
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cstdint>

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    // Thickness of the control in pixels (the border strip's height).
    static constexpr int kEpaisseur = 31;
    static inline const QColor kBorderColorDefaut{0x1D, 0x1D, 0x1D};
    static inline const QColor kForeColorDefaut{0xC0, 0xFF, 0xFF};

    explicit ProgressBar(QWidget* parent = nullptr);

    // 0 caption at the left, 1 at the right, any other value centred.
    int Alignment() const { return m_Alignment; }
    void SetAlignment(int v);
    // 0 the bar's own blue; 1 red, 2 yellow, 3 green, 4 cyan, 5 blue, 6 magenta.
    int BarColor() const { return m_BarColor; }
    void SetBarColor(int v);
    QColor BorderColor() const { return m_BorderColor; }
    void SetBorderColor(const QColor& c);
    // False: a plain rectangle in BorderColor is drawn over the border's outer ring.
    bool BorderDefault() const { return m_BorderDefault; }
    void SetBorderDefault(bool v);
    QString Caption() const { return m_Caption; }
    void SetCaption(const QString& s);
    bool Enabled() const { return !testAttribute(Qt::WA_Disabled); }
    void SetEnabled(bool v);
    QFont Font() const { return font(); }
    void SetFont(const QFont& f);
    QColor ForeColor() const { return m_ForeColor; }
    void SetForeColor(const QColor& c);
    // 0 horizontal, any other value vertical; a change turns the control.
    int Orientation() const { return m_Orientation; }
    void SetOrientation(int v);
    // The filled percentage, kept within 0 to 100.
    int16_t Value() const { return m_Value; }
    void SetValue(int v);

    // Empties the bar and its caption, also while disabled, without Change.
    void Clear();
    // Redraws the bar.
    void Paint();

    // What the control shows, in its own orientation.
    const QImage& Image() const { return m_Affiche; }

signals:
    // Value changed (not by Clear).
    void Change();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void MasqueCouleur();
    void DessineCadre();
    void PivoteImage(const QImage& p);
    void Oriente();
    void Redessine();

    int m_Alignment = 2;
    int m_BarColor = 0;
    QColor m_BorderColor = kBorderColorDefaut;
    bool m_BorderDefault = true;
    QString m_Caption;
    QColor m_ForeColor = kForeColorDefaut;
    int m_Orientation = 0;
    int16_t m_Value = 0;

    bool m_Effacement = false;  // set while Clear runs
    bool m_Occupe = false;      // resize handling in progress
    double m_Unite = 0;         // pixels per percent

    QImage m_Buffer;   // the two bar columns in use
    QImage m_Vide;     // the work surface's empty bar, horizontal
    QImage m_Affiche;  // what the control shows
    int m_W = 0;       // work surface, always horizontal
    int m_H = kEpaisseur;
};
