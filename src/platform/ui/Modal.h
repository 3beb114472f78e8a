#pragma once
// Every modal interaction of the program goes through here: message boxes,
// input boxes, common dialogs and modal windows. A test installs a script of
// expected modals with their answers; an unexpected modal then fails the test
// through the failure handler instead of blocking.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <deque>
#include <functional>
#include <optional>

#include <QtGui/QColor>
#include <QtGui/QFont>

class QWidget;

class QMimeData;

namespace ui {

// Message-box style values and results of the original run time.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};
enum MsgResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

enum class ModalKind { Message, Input, OpenFile, SaveFile, Window, Color, Font };

// What was shown, as a script sees it.
struct ModalCall {
    ModalKind kind = ModalKind::Message;
    QString text;  // message or prompt; window name for windows
    QString title;
    int style = 0;  // message-box style
    QString defaultText;
    QString filter;  // file dialogs
    QWidget* window = nullptr;
};

// A scripted answer: a result code (messages), a text (input, file dialogs:
// empty means cancel), or an action on the window shown (windows).
struct ModalAnswer {
    ModalKind kind = ModalKind::Message;
    QString expect;  // message: a part of the text; window: its object name; empty: anything
    int result = vbOK;
    QString text;
    std::function<void(QWidget*)> act;
    std::function<void(const ModalCall&)> check;
};

// Message box of the platform: returns one of MsgResult. The box is wide
// enough for its title whole (TitleWidth), within the screen.
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = {});
// The width a window of that font needs for the title whole as a desktop
// draws it: in a bolder, larger face, beside its icon and buttons.
int TitleWidth(const QFont& font, const QString& title);
// Input box: the typed text, or "" on cancel.
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});
// Open and save dialogs: the chosen path, or "" on cancel.
QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter);
QString GetSaveFileName(const QString& title, const QString& dir, const QString& filter);
// Cancel of a common dialog, as the original reports it.
inline constexpr long ErrDialogCancel = 32755;
// Colour dialog: the chosen colour, invalid on cancel.
QColor ChooseColor(const QColor& initial);
// Font dialog over the scalable fonts: the chosen font, nullopt on cancel.
std::optional<QFont> ChooseFont(const QFont& initial);
// Shows w modally and returns when it is hidden or destroyed. A window
// without a parent is made transient for its owner meanwhile, so it stays above it.
void ShowModal(QWidget* w);
// The window w opens over: its parent's window, else the active window of
// the program; nullptr when there is none.
QWidget* Proprietaire(const QWidget* w);

// Scripted answers, consumed in order.
class ModalScript {
public:
    ModalScript();
    ~ModalScript();  // reports answers left unused
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& message(int result = vbOK, const QString& textPart = {},
                         std::function<void(const ModalCall&)> check = {});
    ModalScript& input(const QString& answer, const QString& promptPart = {});
    ModalScript& openFile(const QString& path);
    ModalScript& saveFile(const QString& path);
    ModalScript& window(const QString& name, std::function<void(QWidget*)> act);
    // The colour (an empty name cancels) and the font (QFont::toString, empty cancels).
    ModalScript& color(const QString& name);
    ModalScript& font(const QString& description);

    // Every modal shown while the script was installed, in order.
    const std::vector<ModalCall>& shown() const { return m_shown; }
    bool done() const { return m_answers.empty(); }

private:
    friend struct ScriptAccess;
    std::deque<ModalAnswer> m_answers;
    std::vector<ModalCall> m_shown;
    ModalScript* m_previous = nullptr;
};

// Called on an unexpected or mismatched modal while a script is installed
// (tests make it a test failure); default: a message on standard error.
void setFailureHandler(std::function<void(const QString&)> handler);

// Asked before every modal: a non-empty answer says why no modal may open
// now (a database transaction is open: its locks would stay held while the
// user reads). The modal is shown all the same and the failure handler told.
void setModalGuard(std::function<QString()> guard);

// Sounds the system beep; counted for tests.
void Beep();
int beepCount();

// Clipboard, as plain text.
void ClipboardClear();
void ClipboardSetText(const QString& text);
QString ClipboardText();
// The plain text a paste takes from data: its text, else the text of its HTML.
QString PlainTextOf(const QMimeData* data);

// Screen's mouse pointer, with the original's values (0 default, 11 hourglass).
void SetMousePointer(int pointer);
int MousePointer();

// Size of the screen in twips.
int ScreenWidthTwips();
int ScreenHeightTwips();

}  // namespace ui
