#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "app/about_dialog.h"
#include "app/app_view.h"
#include "app/window_placement.h"
#include "panel/ui/main_panel.h"
#include "uikit/message_boxes.h"
#include "uikit/user_preferences.h"
#include "uikit/work_progress_dialog.h"

namespace mireva::ui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("mainWindow");
    setWindowIcon(applicationIcon());
    resize(720, 450);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move(desktop.x() + desktop.width() / 2 - 360, desktop.y() + desktop.height() / 2 - 225);
    }
    view_ = new AppView(this);
    setCentralWidget(view_);
    setWindowTitle(AppView::title());
    buildMenu();
    view_->attachMenu({print_, preview_, reportFormat_, undo_, redo_, compare_});
    connect(view_, &AppView::mainPanelShown, this, &MainWindow::fitMainPanel);
    connect(view_, &AppView::titleChanged, this, [this] { setWindowTitle(view_->windowTitle()); });
    restorePlacement();
}

void MainWindow::restorePlacement() {
    // Qt brings the window back on a screen that is present, maximized when it was.
    const QByteArray saved = UserPreferences::windowGeometry();
    if (!saved.isEmpty() && restoreGeometry(saved)) userSized_ = true;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A resize from the window system (the user dragging the frame) is the user's choice.
    if (event->spontaneous() && isVisible() && !isMaximized()) userSized_ = true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Work running (an export, printing): stop it and quit, or let it go on.
    if (WorkProgressDialog* work = WorkProgressDialog::running()) {
        event->ignore();
        if (MessageBoxes::ask(this, WorkProgressDialog::stopAndQuitText(work->title()))) work->cancelAndClose(this);
        return;
    }
    // The survey shown is saved as it stands; when that cannot be done the user may stay.
    if (!view_->readyToQuit()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    UserPreferences::setWindowGeometry(saveGeometry());
}

void MainWindow::fitMainPanel() {
    if (isMaximized() || isFullScreen()) return;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    QSize needed = view_->mainPanel()->minimumUsableSize();
    if (!userSized_) {
        // Room for the preferred panel, as far as 90 % of the screen allows: the frame
        // (title bar, menu) comes on top of the view.
        const QSize frameExtra = frameGeometry().size() - view_->size();
        const QSize preferred = view_->mainPanel()->preferredSize();
        const QSize cap = available.size() * 0.9 - frameExtra;
        needed = needed.expandedTo(preferred.boundedTo(cap));
    }
    const QSize growth(std::max(0, needed.width() - view_->width()), std::max(0, needed.height() - view_->height()));
    if (growth.isNull()) return;
    const GrownFrame grown = growFrameWithin(frameGeometry(), growth, available);
    if (grown.maximize) {
        showMaximized();
        return;
    }
    resize(size() + growth);
    move(grown.frame.topLeft());
}

void MainWindow::buildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
#ifdef MIREVA_HAVE_SURVEYS
    // The surveys kept in the library: one made the worksheet again, or compared with it.
    openSurvey_ = file->addAction(QStringLiteral("測定記録を開く(&O)..."), view_, &AppView::openSurvey);
    openSurvey_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    compare_ = file->addAction(QStringLiteral("測定記録と比較(&C)..."), view_, &AppView::compareWithSurvey);
    file->addSeparator();
#endif
    print_ = file->addAction(QStringLiteral("印刷(&P)..."), view_, &AppView::print);
    print_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    preview_ = file->addAction(QStringLiteral("印刷プレビュー(&V)"), view_, &AppView::printPreview);
    file->addAction(QStringLiteral("プリンターの設定..."), view_, &AppView::printerSetup);
    file->addSeparator();
    file->addAction(QStringLiteral("アプリケーションの終了(&X)"), this, &QWidget::close);

    // Undo and redo of the worksheet edits; the view's history names and greys them.
    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    undo_ = edit->addAction(QStringLiteral("元に戻す(&U)"));
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = edit->addAction(QStringLiteral("やり直し(&R)"));
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    menuBar()
        ->addMenu(QStringLiteral("使用チャンネル/放送局名"))
        ->addAction(QStringLiteral("チャンネル/放送局名設定"), view_, &AppView::channelSettings);
    reportFormat_ = menuBar()
                        ->addMenu(QStringLiteral("印刷データの設定"))
                        ->addAction(QStringLiteral("フォーマット１"), view_, &AppView::reportDataForm);
    menuBar()
        ->addMenu(QStringLiteral("測定場所管理表の作成"))
        ->addAction(QStringLiteral("作成"), view_, &AppView::locationTableEditor);
    menuBar()
        ->addMenu(QStringLiteral("基準値の設定"))
        ->addAction(QStringLiteral("設定"), view_, &AppView::standardValues);
    menuBar()
        ->addMenu(QStringLiteral("ヘルプ(&H)"))
        ->addAction(QStringLiteral("バージョン情報(&A)..."), view_, &AppView::about);
}

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

}  // namespace mireva::ui
