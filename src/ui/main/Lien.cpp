#include "ui/main/Lien.h"

#include <QtGui/QMouseEvent>

Lien::Lien(QWidget* parent, const QString& nom) : QLabel(parent)
{
    setObjectName(nom);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
}

void Lien::souligne(bool oui)
{
    QFont f = font();
    if (f.underline() == oui)
        return;
    f.setUnderline(oui);
    setFont(f);
}

void Lien::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && isEnabled())
        emit Click();
}

void Lien::mouseMoveEvent(QMouseEvent* e)
{
    if (!isEnabled()) {
        QLabel::mouseMoveEvent(e);
        return;
    }
    souligne(true);
    emit Survol();
    // Kept here: passed on, the window's background would take the underline off again.
    e->accept();
}
