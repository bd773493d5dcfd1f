// The program's main window: the menu bar and the view. 720 × 450 pixels, centred on
// the screen, titled with the program's name and version, the first time; afterwards
// where the user left it (kept in the program's preferences). It grows when the main panel is shown in it without room for
// the panel.
#pragma once

#include <QMainWindow>

class QAction;

namespace mireva::ui {

class AppView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    AppView* view() const { return view_; }
    QAction* printAction() const { return print_; }
    QAction* previewAction() const { return preview_; }
    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }
    // "測定記録を開く(&O)..." and "測定記録と比較(&C)..." (none in a build without the library).
    QAction* openSurveyAction() const { return openSurvey_; }
    QAction* compareAction() const { return compare_; }

    // Brings the window to the front (a later start asked for it).
    void bringToFront();
    // Grows the window so that the main panel has its usable size, within the screen;
    // maximized when the screen is smaller than that. Unless the user chose the
    // window's size (now or in an earlier run), it grows further, within 90 % of the
    // screen, towards the panel's preferred size: 20 grid rows and the channel columns
    // of the widest band tab.
    void fitMainPanel();
    // Whether the user gave the window its size: a placement kept from an earlier run,
    // or a resize by hand.
    bool userSized() const { return userSized_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restorePlacement();

    void buildMenu();

    AppView* view_ = nullptr;
    QAction* print_ = nullptr;
    QAction* preview_ = nullptr;
    QAction* reportFormat_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* openSurvey_ = nullptr;
    QAction* compare_ = nullptr;
    bool userSized_ = false;
};

}  // namespace mireva::ui
