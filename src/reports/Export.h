#pragma once
// Export of the report shown in the report window: delimited text, XML, XML
// with a style sheet, or a workbook opened with the desktop's application.
#include <QtCore/QByteArray>
#include <QtCore/QString>

class Fvadu5;
class QTreeWidget;

// The export command: asks for the file and writes it in the format gFmtExp.
void ExporterListe(Fvadu5& f);
// The XML document of the report (ISO-8859-1); nomFeuille: the style sheet it names, or none.
QByteArray TexteXml(Fvadu5& f, const QString& nomFeuille);
// The style sheet, its sizes for a screen of that many pixels wide.
QByteArray FeuilleStyle(int largeurEcranPx);
// The list as shown, in a workbook written to chemin; false with the reason.
bool ClasseurXlsx(const QTreeWidget* lv, const QString& chemin, QString& erreur);
