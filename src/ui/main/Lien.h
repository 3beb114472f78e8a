#pragma once
// A link label: blue, a hand cursor, underlined while the mouse is over it,
// Click on a press.
#include <QtWidgets/QLabel>

class Lien : public QLabel {
    Q_OBJECT
public:
    explicit Lien(QWidget* parent, const QString& nom);
    void souligne(bool oui);
    // Takes the width of its text, around the same centre.
    void ajusteAuTexte();
    bool estSouligne() const { return font().underline(); }
signals:
    void Click();
    void Survol();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};
