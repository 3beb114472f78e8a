#pragma once
// Texts shown by the program are shown as written, never read as rich text:
// a name such as "<img src=...>" must not become a picture. Every label is
// plain text (the program has no rich label of its own), and a tool tip that
// Qt would take for rich text is shown as the words it holds.
#include <QtCore/QString>

class QWidget;

namespace ui {

// Installs the rule on the application once; later calls do nothing.
void InstallPlainText();
// Makes every label of the window plain text now.
void MakeLabelsPlain(QWidget* window);
// The tool tip Qt is given for a text: the text itself when Qt would show it
// plainly, otherwise the same words escaped.
QString PlainToolTip(const QString& text);

}  // namespace ui
