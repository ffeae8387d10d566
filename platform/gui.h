// The small GTK layer under the front end's windows: a main window with a
// menu built from a table and a status bar, dialogs described as a list of
// controls addressed by their ids (so their logic runs without a display),
// the file and folder choosers and one step of the message loop.
#ifndef VORNA_PLATFORM_GUI_H
#define VORNA_PLATFORM_GUI_H

#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

// Opens the display once (X11 backend); false when there is none.
bool platformGuiAvailable();

// Menu text with '&' marking the mnemonic, as GTK wants it ('_').
std::string platformMnemonic(const char *text);

// --- main window --------------------------------------------------------

enum {
    GuiMenuPopup = 1,     // starts a pop-up menu (text is its title)
    GuiMenuEnd = 2,       // ends the current pop-up menu
    GuiMenuSeparator = 4,
    GuiMenuChecked = 8,   // a check item, marked
    GuiMenuCheckable = 16,
    GuiMenuGreyed = 32,
};

struct GuiMenuEntry {
    std::string text; // already translated, '&' marks the mnemonic
    int id;
    int flags;
};

struct GuiWindowParts {
    GtkWidget *window;
    GtkWidget *menuBar;
    GtkWidget *statusBar;
};

typedef void (*GuiCommandHandler)(int id);
typedef void (*GuiDestroyHandler)(GtkWidget *window);

// A top-level window at (x, y) with the menu, a logo area of the given size
// and a status bar. Menu commands reach onCommand from the message loop
// (never from inside the menu's own signal); onDestroy runs when the window
// goes away, whoever closed it. Nothing when there is no display.
GuiWindowParts platformCreateWindow(const char *title, int x, int y, int width, int height,
                                    const std::vector<GuiMenuEntry> &menu, GuiCommandHandler onCommand,
                                    GuiDestroyHandler onDestroy);
void platformDestroyWindow(GtkWidget *window);
// Key presses that reach the window and that nothing else took (a handler
// connected earlier, such as a pad plugin's, returned TRUE) go to onKey
// with their key value.
typedef void (*GuiKeyHandler)(unsigned keyval);
void platformOnUnclaimedKey(GtkWidget *window, GuiKeyHandler onKey);
void platformShowWindow(GtkWidget *window, int show);
void platformShowWidget(GtkWidget *widget, int show);
// Takes the menu bar out of its window's view; the handle stays valid
// (the GS plugin was given it).
void platformRemoveMenu(GtkWidget *menuBar);
void platformSetStatusText(GtkWidget *statusBar, const char *text);
std::string platformStatusText(GtkWidget *statusBar);
// Every item of a menu bar, in order: text as shown (mnemonic removed), id
// (-1 for pop-up titles and separators), flags as built.
std::vector<GuiMenuEntry> platformReadMenu(GtkWidget *menuBar);
// Activates the item with the id, as a click would.
bool platformActivateMenuItem(GtkWidget *menuBar, int id);
// Writes what the window shows to a PNG file; false on failure.
bool platformSaveScreenshot(GtkWidget *window, const char *path);

// Takes and dispatches one waiting event if there is one, then sleeps 10 ms.
void platformMessageLoopStep();
// Dispatches every waiting event without sleeping.
void platformPumpEvents();

// --- dialogs ------------------------------------------------------------

enum GuiControlKind { GuiLabel, GuiButton, GuiCheck, GuiCombo, GuiEdit, GuiGroup, GuiLogo, GuiList, GuiScroll };

// What a scroll bar reports (GuiForm::scroll): its arrows and trough pages
// (Shift or the middle button), dragging (a line per step of the slider,
// which goes back to the middle when let go), the mouse wheel anywhere in
// the window (three lines a notch) and Page Up/Down.
enum GuiScrollCode { GuiScrollLineUp, GuiScrollLineDown, GuiScrollPageUp, GuiScrollPageDown, GuiScrollOther };

struct GuiComboItem {
    std::string text;
    std::string data; // the list owns it; gone when the list is cleared
};

struct GuiControl {
    int id;
    GuiControlKind kind;
    int row; // controls of one row sit side by side
    std::string text;
    int checked;
    std::vector<GuiComboItem> items;
    int selected; // -1: none
    size_t maxLength; // edit boxes: 0 = no limit
    int enabled;
    GtkWidget *widget;
    // Lists: the number of lines shown (items holds their texts, selected
    // the marked one); labels with ids markerLeft + i and markerRight + i
    // (row -1, placed by the list) stand beside line i.
    int lines;
    int markerLeft, markerRight;
    int page; // forms with pages: the page the control is on
    int readOnly; // edit boxes: shown, not typed into
    int widthChars; // edit boxes: at least this many characters shown whole
};

struct GuiForm;
typedef void (*GuiFormCommand)(GuiForm *form, int id);
typedef void (*GuiFormScroll)(GuiForm *form, int id, int code);
typedef void (*GuiFormPage)(GuiForm *form, int page);

struct GuiForm {
    std::string title;
    std::vector<GuiControl> controls;
    GuiFormCommand command; // button presses, by control id; 2 on a window close
    void *user;
    int result;
    int ended;
    GtkWidget *window; // while shown
    GuiFormScroll scroll;  // scroll bars, by control id
    GuiFormCommand edited; // an edit box's text changed under the user
    // Pages: a notebook with these titles; pageShown[i] once page i has
    // been shown, when pageShow is told.
    std::vector<std::string> pages;
    std::vector<int> pageShown;
    GuiFormPage pageShow;
    int monospace; // lists and edits in a fixed-width font
    int x, y, width, height; // placement when width > 0
    int refreshing;
    // Dialog keys. Return presses the default button (0: the one with id 1,
    // -1: none) unless the focus is on another push button; Esc sends
    // escapeCommand to command (0: 2, as Cancel; -1: nothing).
    int defaultButton;
    int escapeCommand;
    GuiFormPage shown; // once the window is up (page is 0)
};

GuiControl *guiFormAdd(GuiForm *form, int id, GuiControlKind kind, int row, const char *text);
// The control with the id, or null.
GuiControl *guiFormControl(GuiForm *form, int id);
// Ends the modal run with the result.
void guiFormEnd(GuiForm *form, int result);
// Runs the form as a modal dialog over owner until guiFormEnd; returns its
// result. Without a display it returns -1 at once.
int guiFormRun(GuiForm *form, GtkWidget *owner);
// A hook stands in for the user of every modal form (tests that run
// without windows, display or not): it answers with the form's result.
// hook = nullptr removes it.
typedef int (*GuiFormHook)(GuiForm *form, void *user);
void platformSetFormHook(GuiFormHook hook, void *user);
// Shows changed control states (texts, lists) in the widgets.
void guiFormRefresh(GuiForm *form);
// Shows the form as a modeless window beside a modal owner (its own
// window group, so the owner's grab does not block it); null without a
// display. guiFormClose takes it down.
GtkWidget *guiFormOpen(GuiForm *form, GtkWidget *owner);
void guiFormClose(GuiForm *form);
// Moves the shown form beside the shown anchor, at the anchor's top: to its
// right, else to its left; when neither fits the screen, the anchor moves
// over to make room.
void guiFormPlaceBeside(GuiForm *form, GuiForm *anchor);

// --- choosers -----------------------------------------------------------

// Fills out with the chosen path and returns true; false when cancelled.
// A hook stands in for the choosers in tests (hook = nullptr removes it).
typedef bool (*GuiChooserHook)(bool folder, const char *title, std::string *out, void *user);
void platformSetChooserHook(GuiChooserHook hook, void *user);
bool platformChooseFolder(GtkWidget *owner, const char *title, std::string *out);
// One filter of the given name that shows every file.
bool platformChooseFile(GtkWidget *owner, const char *title, const char *filterName, std::string *out);

#endif
